#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/TypeInfo.h"

namespace kestrel {

InvokeScheduler::InvokeScheduler() : wheel_(kBuckets) {
    // Some bucket memory up front, so the first seconds of play do not grow a bucket per new call time.
    spare_.reserve(kBuckets);
    spare_.resize(kWarmBuckets);
    for (auto& bucket : spare_) bucket.reserve(kBucketRoom);
    gone_.reserve(kGoneRoom);
    due_.reserve(128); // the calls falling due in one frame of a busy fight
}

int64_t InvokeScheduler::TickOf(double t) {
    // Truncation rather than std::floor (a library call here): the clock starts at 0, so a tick
    // below 0 would be filed at the current one anyway. An endless delay gets a tick never reached
    // instead of overflowing the conversion.
    constexpr double kNever = 1e15; // ticks: some 500,000 years
    const double scaled = t * (1.0 / kBucketSeconds);
    if (!(scaled > 0.0)) return 0;
    return scaled < kNever ? static_cast<int64_t>(scaled) : static_cast<int64_t>(kNever);
}

void InvokeScheduler::Insert(const Entry& e) {
    int64_t tick = std::max(TickOf(e.due), currentTick_);
    ++pending_;
    if (tick - currentTick_ >= kBuckets) {
        farFirstTick_ = std::min(farFirstTick_, tick);
        far_.push_back(e);
        return;
    }
    auto& bucket = wheel_[static_cast<size_t>(tick % kBuckets)];
    if (bucket.capacity() == 0) {
        // A bucket gets its first call: give it the memory of one drained earlier (warm, already
        // grown) rather than growing fresh memory for every bucket the clock reaches. Without one, it
        // gets its full room at once; drained, that room goes to the spares and is never grown again.
        if (!spare_.empty()) {
            bucket.swap(spare_.back());
            spare_.pop_back();
        } else {
            bucket.reserve(kBucketRoom);
        }
    }
    bucket.push_back(e);
}

void InvokeScheduler::Add(Component& owner, const MethodInfo& method, double due, float repeat) {
    const uint32_t slot = owner.slot();
    if (callsBySlot_.size() <= slot) callsBySlot_.resize(slot + 1, 0);
    ++callsBySlot_[slot];
    Insert(Entry{due, nextSeq_++, &method, &owner, slot, owner.generation(), repeat, false});
}

void InvokeScheduler::Forget(const Component& owner) {
    if (!HasCalls(owner)) return;
    const uint32_t slot = owner.slot();
    // The slot is free for a new object from now on; the gone owner's calls are counted apart.
    gone_[KeyOf(slot, owner.generation())] = callsBySlot_[slot];
    callsBySlot_[slot] = 0;
}

bool InvokeScheduler::Gone(const Entry& e) const {
    return !gone_.empty() && gone_.count(KeyOf(e.ownerSlot, e.ownerGeneration)) != 0;
}

void InvokeScheduler::Drop(const Entry& e) {
    if (!gone_.empty()) {
        auto it = gone_.find(KeyOf(e.ownerSlot, e.ownerGeneration));
        if (it != gone_.end()) {
            if (--it->second == 0) gone_.erase(it);
            return;
        }
    }
    --callsBySlot_[e.ownerSlot];
}

bool InvokeScheduler::Owns(const Entry& e, const Component& owner) {
    return e.ownerSlot == owner.slot() && e.ownerGeneration == owner.generation();
}

template <class F> void InvokeScheduler::ForEach(F&& f) const {
    for (const auto& bucket : wheel_)
        for (const Entry& e : bucket) f(e);
    for (const Entry& e : far_) f(e);
}

bool InvokeScheduler::HasCalls(const Component& owner) const {
    const uint32_t slot = owner.slot();
    return slot < callsBySlot_.size() && callsBySlot_[slot] != 0;
}

void InvokeScheduler::Cancel(Component& owner, std::string_view method) {
    if (!HasCalls(owner)) return;
    auto cancel = [&](std::vector<Entry>& list) {
        for (Entry& e : list)
            if (!e.cancelled && Owns(e, owner) && (method.empty() || e.method->name == method)) e.cancelled = true;
    };
    for (auto& bucket : wheel_) cancel(bucket);
    cancel(far_);
}

bool InvokeScheduler::Has(const Component& owner, std::string_view method) const {
    // An owner without calls (most) is answered without looking through the wheel.
    if (!HasCalls(owner)) return false;
    bool found = false;
    ForEach([&](const Entry& e) {
        if (!found && !e.cancelled && Owns(e, owner) && (method.empty() || e.method->name == method))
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
                Drop(e);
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
        if (keep == 0 && bucket.capacity() != 0) {
            spare_.emplace_back();
            spare_.back().swap(bucket);
        }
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
    // Calls beyond the wheel move in as the clock nears them; until the first can, none is looked at.
    if (!far_.empty() && farFirstTick_ - currentTick_ < kBuckets) {
        size_t keep = 0;
        farFirstTick_ = INT64_MAX;
        for (size_t i = 0; i < far_.size(); ++i) {
            Entry& e = far_[i];
            const int64_t tick = TickOf(e.due);
            if (tick - currentTick_ < kBuckets) {
                --pending_;
                Insert(std::move(e));
            } else {
                farFirstTick_ = std::min(farFirstTick_, tick);
                if (keep != i) far_[keep] = std::move(e);
                ++keep;
            }
        }
        far_.resize(keep);
    }

    for (Entry& e : due_) {
        if (Gone(e)) {
            Drop(e);
            continue;
        }
        if (e.repeat > 0.0f) {
            // Re-armed before the call so that CancelInvoke inside the method cancels the next one.
            e.due += e.repeat;
            e.seq = nextSeq_++;
            Insert(e);
        } else {
            Drop(e);
        }
        e.method->invoke(e.owner, {});
    }
    due_.clear();
}

} // namespace kestrel
