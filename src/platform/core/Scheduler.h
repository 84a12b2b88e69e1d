#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/FlatMap.h"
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
    /// The world calls this for every component it deletes: that owner's calls are dropped unrun.
    void Forget(const Component& owner);
    size_t pending() const { return pending_; }
    /// Room to count calls for objects in slots below `slots`; the world keeps it as large as its
    /// object table, so a call for an object in a new slot never grows the count list.
    void ReserveSlots(size_t slots) {
        if (callsBySlot_.capacity() < slots) callsBySlot_.reserve(slots);
    }

private:
    struct Entry {
        double due;
        uint64_t seq;
        const MethodInfo* method;
        /// Safe to call while the owner is not forgotten, which is checked by slot and generation
        /// (unique over the world's life) without reaching into the object table.
        Component* owner;
        uint32_t ownerSlot;
        uint32_t ownerGeneration;
        float repeat;
        bool cancelled;
    };
    static constexpr double kBucketSeconds = 1.0 / 64.0;
    static constexpr int64_t kBuckets = 4096;
    static constexpr size_t kWarmBuckets = 64;
    /// Room a bucket is given with its first call, so a bucket only grows for a crowd of calls.
    static constexpr size_t kBucketRoom = 32;
    /// Owners deleted with calls still due at once (bullets gone before their timed call).
    static constexpr size_t kGoneRoom = 64;
    static int64_t TickOf(double t);
    static uint64_t KeyOf(uint32_t slot, uint32_t generation) { return uint64_t(slot) << 32 | generation; }
    static bool Owns(const Entry& e, const Component& owner);
    bool HasCalls(const Component& owner) const;
    bool Gone(const Entry& e) const;
    /// Books a call leaving the scheduler for good (run once, cancelled, or its owner gone).
    void Drop(const Entry& e);
    void Insert(const Entry& e);
    template <class F> void ForEach(F&& f) const;

    std::vector<std::vector<Entry>> wheel_;
    std::vector<Entry> far_; ///< due beyond the wheel; moved in as time comes near
    int64_t farFirstTick_ = INT64_MAX; ///< no call in far_ is due before this tick
    std::vector<Entry> due_;
    /// Storage of drained buckets, handed to the next bucket that fills.
    std::vector<std::vector<Entry>> spare_;
    /// Calls held per live owner, by object slot; a forgotten owner's count moves to gone_.
    std::vector<uint32_t> callsBySlot_;
    /// Calls still held for deleted owners (slot and generation), dropped as they come up.
    /// A flat map: a bullet destroyed before its timed call is one entry, and entries come and go
    /// every few frames without allocating.
    FlatMap<uint64_t, uint32_t> gone_;
    int64_t currentTick_ = 0;
    uint64_t nextSeq_ = 0;
    size_t pending_ = 0;
};

} // namespace kestrel
