#include "platform/core/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace kestrel {

InvokeScheduler::InvokeScheduler() : wheel_(kBuckets) {}

int64_t InvokeScheduler::TickOf(double t) { return static_cast<int64_t>(std::floor(t * (1.0 / kBucketSeconds))); }

void InvokeScheduler::Insert(Entry e) {
    int64_t tick = std::max(TickOf(e.due), currentTick_);
    ++pending_;
    if (tick - currentTick_ >= kBuckets) far_.push_back(std::move(e));
    else wheel_[static_cast<size_t>(tick % kBuckets)].push_back(std::move(e));
}

void InvokeScheduler::Add(Component& owner, const MethodInfo& method, double due, float repeat) {
    Insert(Entry{due, nextSeq_++, repeat, false, Ref<Component>(&owner), &owner, &method});
}

template <class F> void InvokeScheduler::ForEach(F&& f) const {
    for (const auto& bucket : wheel_)
        for (const Entry& e : bucket) f(e);
    for (const Entry& e : far_) f(e);
}

void InvokeScheduler::Cancel(Component& owner, std::string_view method) {
    auto cancel = [&](std::vector<Entry>& list) {
        for (Entry& e : list)
            if (!e.cancelled && e.ownerPtr == &owner && e.owner.get() == &owner &&
                (method.empty() || e.method->name == method))
                e.cancelled = true;
    };
    for (auto& bucket : wheel_) cancel(bucket);
    cancel(far_);
}

bool InvokeScheduler::Has(const Component& owner, std::string_view method) const {
    bool found = false;
    ForEach([&](const Entry& e) {
        if (!found && !e.cancelled && e.ownerPtr == &owner && e.owner.get() == &owner &&
            (method.empty() || e.method->name == method))
            found = true;
    });
    return found;
}

void InvokeScheduler::Run(double now) {
    // Frame times are floats summed into a double; a call due "at 0.1 s" must not slip a frame because
    // five 0.02 f steps add up to 0.0999999.
    now += kTimeTolerance;
    const int64_t nowTick = TickOf(now);
    const uint64_t seqLimit = nextSeq_;

    // Gather what is due, bucket by bucket; the current bucket keeps its not-yet-due calls.
    for (int64_t tick = currentTick_; tick <= nowTick && tick < currentTick_ + kBuckets; ++tick) {
        auto& bucket = wheel_[static_cast<size_t>(tick % kBuckets)];
        size_t keep = 0;
        for (size_t i = 0; i < bucket.size(); ++i) {
            Entry& e = bucket[i];
            if (e.cancelled) {
                --pending_;
                continue;
            }
            if (e.due <= now && e.seq < seqLimit) {
                due_.push_back(std::move(e));
                --pending_;
            } else {
                bucket[keep++] = std::move(e);
            }
        }
        bucket.resize(keep);
    }
    // A long pause (time scale 0 then a jump) may skip whole turns of the wheel; what is left in
    // skipped buckets is re-filed from the new position.
    int64_t oldTick = currentTick_;
    currentTick_ = nowTick;
    if (nowTick - oldTick >= kBuckets) {
        std::vector<Entry> all;
        for (auto& bucket : wheel_) {
            for (Entry& e : bucket) all.push_back(std::move(e));
            bucket.clear();
        }
        pending_ -= all.size();
        for (Entry& e : all) Insert(std::move(e));
    }
    if (!far_.empty()) {
        std::vector<Entry> keep;
        for (Entry& e : far_) {
            if (TickOf(e.due) - currentTick_ < kBuckets) {
                --pending_;
                Insert(std::move(e));
            } else {
                keep.push_back(std::move(e));
            }
        }
        far_.swap(keep);
    }

    for (Entry& e : due_) {
        Component* c = e.owner.get();
        if (!c) continue;
        const MethodInfo* method = e.method;
        if (e.repeat > 0.0f) {
            // Re-armed before the call so that CancelInvoke inside the method cancels the next one.
            Entry next = e;
            next.due = e.due + e.repeat;
            next.seq = nextSeq_++;
            Insert(std::move(next));
        }
        method->invoke(c, {});
    }
    due_.clear();
}

} // namespace kestrel
