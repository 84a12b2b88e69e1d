#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"

namespace kestrel {

class Component;
struct MethodInfo;

/// Delayed calls by method name, on a timing wheel: buckets of 1/64 s covering the next 64 s, and a
/// list beyond that. Adding a call and running a due one cost the same however many are pending, and
/// pending calls cost nothing per frame. Calls due in one frame run bucket by bucket, and within a
/// bucket in the order they were made, so the order is the same on every run.
class InvokeScheduler {
public:
    /// Seconds by which a due time may be missed through rounding and still count as reached.
    static constexpr double kTimeTolerance = 1e-5;

    InvokeScheduler();
    void Add(Component& owner, const MethodInfo& method, double due, float repeat);
    /// Cancels the owner's calls to `method`, or all of its calls when `method` is empty.
    void Cancel(Component& owner, std::string_view method);
    bool Has(const Component& owner, std::string_view method) const;
    /// Runs every call due at `now`. Calls added while running wait for the next Run.
    void Run(double now);
    size_t pending() const { return pending_; }

private:
    struct Entry {
        double due;
        uint64_t seq;
        float repeat;
        bool cancelled;
        Ref<Component> owner; ///< a destroyed owner's calls are dropped when they come due
        const Component* ownerPtr;
        const MethodInfo* method;
    };
    static constexpr double kBucketSeconds = 1.0 / 64.0;
    static constexpr int64_t kBuckets = 4096;
    static int64_t TickOf(double t);
    void Insert(Entry e);
    template <class F> void ForEach(F&& f) const;

    std::vector<std::vector<Entry>> wheel_;
    std::vector<Entry> far_; ///< due beyond the wheel; moved in as time comes near
    std::vector<Entry> due_;
    int64_t currentTick_ = 0;
    uint64_t nextSeq_ = 0;
    size_t pending_ = 0;
};

} // namespace kestrel
