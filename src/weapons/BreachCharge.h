#pragma once
// A door or wall charge, stuck to the surface it was placed on (and carried along when that surface
// moves, as a door does). Its owner detonates it and decides what happens to hostiles and traps;
// every peer shows the blast, breaks the walls and removes the doors in reach, and pushes loose bodies
// away from the placer's side. Every sphere of the blast is centred behind the charge (its forward
// axis points out of the surface), so it reaches into the room beyond.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/PrefabRef.h"
#include "platform/core/Ref.h"

namespace kestrel {

class AudioSource;
class Collider;
class MeshRenderer;
class MissionHub;
template <class T> class TypeInfo;
namespace net {
class NetworkView;
}

class BreachCharge final : public Component {
public:
    /// Metres: walls, decoys and doors broken, and bodies pushed.
    float radius = 3.0f;
    /// Outward and upward speed given to pushed bodies, metres per second.
    float power = 8.0f;
    float up_power = 2.0f;
    /// Metres: hostiles killed.
    float kill_radius = 2.5f;
    /// Metres: hostiles stunned for 3 s, traps set off.
    float concuss_radius = 5.0f;
    /// Metres: hostiles that hear it.
    float sound_radius = 30.0f;
    /// The charge's visible mesh, hidden once it goes off.
    Ref<MeshRenderer> meshrend;
    /// The blast's effect, built where the charge was.
    PrefabRef explosionFX;
    Ref<AudioSource> audio;
    Ref<net::NetworkView> pv;
    Ref<MissionHub> manager;

    /// Owner only: sends the blast to every peer and hurts, kills or stuns the hostiles in reach.
    void Explode();
    /// Every peer: the effect, the shake, broken walls, removed doors; then the push and the removal.
    void ExplodeRPC();
    /// Every peer, 0.2 s after the blast: loose bodies in reach fly away from the placer's side.
    void ForceExplosion();
    /// 0.5 s after the blast: the owner removes the charge on every peer.
    void Destroynow();

    /// Centre of a blast sphere `distance` metres behind the charge.
    Vec3 Behind(float distance) const;

    /// Room for what one blast reaches, set aside while the map loads.
    void Prewarm();

    void Awake() override;
    static void Reflect(TypeInfo<BreachCharge>& t);

private:
    bool IsMine() const;
    /// The colliders within `r` metres of `centre`, kept in `found_` so the calls made on them may
    /// query physics again.
    void Gather(const Vec3& centre, float r);

    std::vector<Collider*> found_;
    /// What this blast already reached: a body with several colliders is hit once.
    std::vector<const Object*> reached_;
    bool exploded_ = false;
};

} // namespace kestrel
