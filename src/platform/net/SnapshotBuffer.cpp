/*
 * Smooths remote motion by showing it slightly late: Push keeps snapshots sorted by sender time,
 * and Sample blends the two around a moment delayMs_ in the past. Both rely on offsetMs_, the
 * estimated difference between the local and the sender's clock.
 */
#include "platform/net/SnapshotBuffer.h"

#include <algorithm>
#include <iterator>

#include "platform/math/MathUtil.h"

namespace kestrel::net {

void SnapshotBuffer::Push(const Sync& snapshot, uint64_t localNowMs) {
    int64_t offset = static_cast<int64_t>(localNowMs) - static_cast<int64_t>(snapshot.timeMs);
    // The smallest offset belongs to the least delayed message. Sent at 1000 and received at 5040
    // gives 4040; a later 1100 received at 5190 gives 4090 and is ignored.
    if (!haveOffset_ || offset < offsetMs_) {
        offsetMs_ = offset;
        haveOffset_ = true;
    }
    auto at = std::lower_bound(snapshots_.begin(), snapshots_.end(), snapshot.timeMs,
                               [](const Sync& s, uint32_t t) { return s.timeMs < t; });
    if (at != snapshots_.end() && at->timeMs == snapshot.timeMs) return;
    // A snapshot older than everything kept after the buffer is full would never be shown.
    if (at == snapshots_.begin() && snapshots_.size() >= capacity_) return;
    if (snapshots_.capacity() < capacity_ + 1) {
        // The whole room at the first snapshot: the list never grows after that.
        const auto index = at - snapshots_.begin();
        // Reserving invalidates iterators, so the position is kept as an index. The extra slot is
        // for the insert that comes before trimming.
        snapshots_.reserve(capacity_ + 1);
        at = snapshots_.begin() + index;
    }
    snapshots_.insert(at, snapshot);
    if (snapshots_.size() > capacity_)
        snapshots_.erase(snapshots_.begin(), snapshots_.begin() + std::ptrdiff_t(snapshots_.size() - capacity_));
}

bool SnapshotBuffer::Sample(uint64_t localNowMs, SyncSample& out) const {
    if (snapshots_.empty()) return false;
    // With local time 5200, offset 4040 and delay 100 the target is 1060; between snapshots at
    // 1000 and 1100 that gives t = 0.6.
    double target = static_cast<double>(static_cast<int64_t>(localNowMs) - offsetMs_) - delayMs_;
    auto later = std::upper_bound(snapshots_.begin(), snapshots_.end(), target,
                                  [](double t, const Sync& s) { return t < static_cast<double>(s.timeMs); });
    // Outside the kept range a and b become the same snapshot, so the pose holds at the oldest or
    // newest instead of being extrapolated.
    const Sync* a = later == snapshots_.begin() ? &snapshots_.front() : &*std::prev(later);
    const Sync* b = later == snapshots_.end() ? &snapshots_.back() : &*later;
    if (later == snapshots_.begin()) b = a;
    float t = 0.0f;
    // Also keeps the division from being by zero when a and b are the same.
    if (b->timeMs > a->timeMs)
        t = Clamp01(static_cast<float>((target - a->timeMs) / static_cast<double>(b->timeMs - a->timeMs)));
    out.position = Vec3::Lerp(a->position, b->position, t);
    out.rotation = Quat::Slerp(a->rotation, b->rotation, t);
    // Starting from a decides which parameters appear: one found only in b is left out until b
    // becomes a.
    out.params = a->params;
    // Continuous parameters blend; the rest (booleans, integers, triggers) switch at the newer snapshot.
    for (SyncParam& p : out.params) {
        auto other = std::find_if(b->params.begin(), b->params.end(),
                                  [&](const SyncParam& q) { return q.name == p.name; });
        if (other == b->params.end()) continue;
        const float* fa = std::get_if<float>(&p.value);
        const float* fb = std::get_if<float>(&other->value);
        if (fa && fb) p.value = Lerp(*fa, *fb, t);
        else if (t >= 1.0f) p.value = other->value;
    }
    return true;
}

} // namespace kestrel::net
