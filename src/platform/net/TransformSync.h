#pragma once
// Keeps a spawned object's pose and animator parameters alike on every peer: the peer that acts for
// the object sends snapshots at `send_rate`; the others show them a little in the past, interpolated.
#include <vector>

#include "platform/core/World.h"
#include "platform/net/SnapshotBuffer.h"

namespace kestrel::net {

class NetworkView;

class TransformSync : public Component {
public:
    /// Snapshots per second sent by the owner.
    float send_rate = 10.0f;
    /// How far in the past other peers show the object, in seconds; hides jitter and a lost snapshot.
    float interpolation_delay = 0.1f;

    static void Reflect(TypeInfo<TransformSync>& t);

    /// Set by the owner (the animator does it each frame); sent with the pose.
    void SetParameter(const std::string& name, const Value& value);
    /// The parameter as last set (owner) or as interpolated from the owner's snapshots (others).
    const Value* Parameter(const std::string& name) const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend class RoomService;
    /// Owner side: a snapshot when one is due.
    bool TakeSnapshot(uint64_t nowMs, Sync& out);
    void Receive(const Sync& snapshot, uint64_t localNowMs);

    NetworkView* view_ = nullptr;
    std::vector<SyncParam> params_;
    SyncRate rate_;
    SnapshotBuffer buffer_;
    bool configured_ = false;
};

} // namespace kestrel::net
