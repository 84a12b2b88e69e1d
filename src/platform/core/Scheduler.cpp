#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace kestrel {

void InvokeScheduler::Push(double due, uint32_t entry) {
    heap_.push_back(Key{due, nextSeq_++, entry});
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void InvokeScheduler::Free(uint32_t entry) {
    entries_[entry] = Entry{};
    free_.push_back(entry);
}

void InvokeScheduler::Add(Component& owner, const MethodInfo& method, double due, float repeat) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[index];
    e.repeat = repeat;
    e.cancelled = false;
    e.live = true;
    e.owner.Reset(&owner);
    e.ownerPtr = &owner;
    e.method = &method;
    Push(due, index);
}

void InvokeScheduler::Cancel(Component& owner, std::string_view method) {
    for (Entry& e : entries_)
        if (e.live && !e.cancelled && e.ownerPtr == &owner && e.owner.get() == &owner &&
            (method.empty() || e.method->name == method))
            e.cancelled = true;
}

bool InvokeScheduler::Has(const Component& owner, std::string_view method) const {
    for (const Entry& e : entries_)
        if (e.live && !e.cancelled && e.ownerPtr == &owner && e.owner.get() == &owner &&
            (method.empty() || e.method->name == method))
            return true;
    return false;
}

void InvokeScheduler::Run(double now) {
    // Frame times are floats summed into a double; a call due "at 0.1 s" must not slip a frame because
    // five 0.02 f steps add up to 0.0999999.
    now += kTimeTolerance;
    const uint64_t seqLimit = nextSeq_;
    while (!heap_.empty() && heap_.front().due <= now) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        Key k = heap_.back();
        heap_.pop_back();
        Entry& e = entries_[k.entry];
        if (e.cancelled) {
            Free(k.entry);
            continue;
        }
        if (k.seq >= seqLimit) {
            // Made during this run: it waits for the next frame, so a call that re-invokes itself
            // with no delay cannot loop forever.
            deferred_.push_back(k);
            continue;
        }
        Component* c = e.owner.get();
        if (!c) {
            Free(k.entry);
            continue;
        }
        const MethodInfo* method = e.method;
        if (e.repeat > 0.0f) {
            // Re-armed before the call so that CancelInvoke inside the method cancels the next one.
            Push(k.due + e.repeat, k.entry);
        } else {
            Free(k.entry);
        }
        method->invoke(c, {});
    }
    for (const Key& k : deferred_) {
        heap_.push_back(k);
        std::push_heap(heap_.begin(), heap_.end(), Later);
    }
    deferred_.clear();
}

} // namespace kestrel
