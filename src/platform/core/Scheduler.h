#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"

namespace kestrel {

class Component;
struct MethodInfo;

/// Delayed calls by method name. A heap ordered by due time, then by the order the calls were made,
/// so simultaneous calls run in a fixed order. Pending calls cost nothing per frame.
class InvokeScheduler {
public:
    /// Seconds by which a due time may be missed through rounding and still count as reached.
    static constexpr double kTimeTolerance = 1e-5;
    void Add(Component& owner, const MethodInfo& method, double due, float repeat);
    /// Cancels the owner's calls to `method`, or all of its calls when `method` is empty.
    void Cancel(Component& owner, std::string_view method);
    bool Has(const Component& owner, std::string_view method) const;
    /// Runs every call due at `now`. Calls added while running wait for the next Run.
    void Run(double now);
    size_t pending() const { return heap_.size(); }

private:
    struct Entry {
        double due;
        uint64_t seq;
        float repeat;
        bool cancelled;
        Ref<Component> owner;
        const Component* ownerPtr;
        const MethodInfo* method;
    };
    static bool Later(const Entry& a, const Entry& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
    void Push(Entry e);
    std::vector<Entry> heap_;
    std::vector<Entry> deferred_;
    uint64_t nextSeq_ = 0;
};

} // namespace kestrel
