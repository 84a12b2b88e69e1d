#pragma once
// Receiving side of transform and animator sync: snapshots are replayed a little in the past
// (`delayMs`) so there are usually two to interpolate between, which hides jitter and loss.
#include <cstdint>
#include <vector>

#include "platform/net/Protocol.h"

namespace kestrel::net {

struct SyncSample {
    Vec3 position;
    Quat rotation;
    std::vector<SyncParam> params;
};

class SnapshotBuffer {
public:
    explicit SnapshotBuffer(uint32_t delayMs = 100, std::size_t capacity = 32)
        : delayMs_(delayMs), capacity_(capacity) {}

    /// Empties it for a new stream with this delay, keeping its room.
    void Reset(uint32_t delayMs) {
        delayMs_ = delayMs;
        snapshots_.clear();
        offsetMs_ = 0;
        haveOffset_ = false;
    }
    /// Adds a snapshot received at the local time `localNowMs`. Stale or repeated ones are ignored.
    void Push(const Sync& snapshot, uint64_t localNowMs);
    /// The state to show at `localNowMs`: interpolated between the snapshots around it, held at the
    /// newest one when the stream stalls. False until the first snapshot arrives.
    bool Sample(uint64_t localNowMs, SyncSample& out) const;
    std::size_t size() const { return snapshots_.size(); }

private:
    uint32_t delayMs_;
    std::size_t capacity_;
    /// Ascending sender time. A list, not a deque: an object that is only ever sent from (a gadget's
    /// owner copy) builds no room for receiving.
    std::vector<Sync> snapshots_;
    int64_t offsetMs_ = 0;        // local minus sender clock, from the fastest snapshot seen
    bool haveOffset_ = false;
};

/// Sending side: true `rateHz` times a second on average, whatever the frame length.
class SyncRate {
public:
    explicit SyncRate(float rateHz = 10.0f) : intervalMs_(rateHz > 0 ? 1000.0 / rateHz : 0.0) {}
    bool Due(uint64_t nowMs) {
        double now = static_cast<double>(nowMs);
        if (started_ && now - nextMs_ < 0.0) return false;
        // Keep the schedule (frames rarely land on it) unless we fell a whole interval behind.
        nextMs_ = started_ && now - nextMs_ < intervalMs_ ? nextMs_ + intervalMs_ : now + intervalMs_;
        started_ = true;
        return true;
    }

private:
    double intervalMs_;
    double nextMs_ = 0.0;
    bool started_ = false;
};

} // namespace kestrel::net
