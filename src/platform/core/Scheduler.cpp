#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace kestrel {

void InvokeScheduler::Push(Entry e) {
    heap_.push_back(std::move(e));
    std::push_heap(heap_.begin(), heap_.end(), Later);
}

void InvokeScheduler::Add(Component& owner, const MethodInfo& method, double due, float repeat) {
    Push(Entry{due, nextSeq_++, repeat, false, Ref<Component>(&owner), &owner, &method});
}

void InvokeScheduler::Cancel(Component& owner, std::string_view method) {
    for (Entry& e : heap_)
        if (!e.cancelled && e.ownerPtr == &owner && e.owner.get() == &owner &&
            (method.empty() || e.method->name == method))
            e.cancelled = true;
}

bool InvokeScheduler::Has(const Component& owner, std::string_view method) const {
    for (const Entry& e : heap_)
        if (!e.cancelled && e.ownerPtr == &owner && e.owner.get() == &owner &&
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
        Entry e = std::move(heap_.back());
        heap_.pop_back();
        if (e.cancelled) continue;
        if (e.seq >= seqLimit) {
            // Made during this run: it waits for the next frame, so a call that re-invokes itself
            // with no delay cannot loop forever.
            deferred_.push_back(std::move(e));
            continue;
        }
        Component* c = e.owner.get();
        if (!c) continue;
        if (e.repeat > 0.0f) {
            // Re-arm before the call so that CancelInvoke inside the method cancels the next one.
            Entry next = e;
            next.due = e.due + e.repeat;
            next.seq = nextSeq_++;
            Push(next);
        }
        e.method->invoke(c, {});
    }
    for (Entry& e : deferred_) Push(std::move(e));
    deferred_.clear();
}

} // namespace kestrel
