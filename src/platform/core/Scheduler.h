#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"

namespace kestrel {

class Component;
struct MethodInfo;

/// Delayed calls by method name. A heap of small keys ordered by due time, then by the order the calls
/// were made, so simultaneous calls run in a fixed order; the calls themselves live in a pool.
/// Pending calls cost nothing per frame.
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
    struct Key {
        double due;
        uint64_t seq;
        uint32_t entry;
    };
    struct Entry {
        float repeat = 0.0f;
        bool cancelled = false;
        bool live = false;
        Ref<Component> owner;
        const Component* ownerPtr = nullptr;
        const MethodInfo* method = nullptr;
    };
    static bool Later(const Key& a, const Key& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
    void Push(double due, uint32_t entry);
    void Free(uint32_t entry);

    std::vector<Key> heap_;
    std::vector<Key> deferred_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    uint64_t nextSeq_ = 0;
};

} // namespace kestrel
