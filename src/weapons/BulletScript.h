#pragma once
// The bullet hostiles and the AI teammate fire: a network-spawned object that runs on every peer and
// damages the operator of the peer it hits there. Only the host removes it, so a copy elsewhere may
// check for hits a little longer than the host's.
#include "platform/core/Component.h"
#include "platform/core/LayerMask.h"

namespace kestrel {

template <class T> class TypeInfo;

class BulletScript final : public Component {
public:
    /// Fired by the AI teammate: it never hurts players (its hits on hostiles are the teammate's own).
    bool AllyBullet = false;
    /// Seconds until the host removes it.
    float destroyAfter = 3.0f;
    /// Tenths of metres per second.
    float speed = 10.0f;
    /// Health a player loses to it.
    int32_t damage = 10;
    /// What its hit ray meets.
    LayerMask layerCollision = LayerMask::Everything();
    /// It has hurt a player; one bullet hurts once, then flies on.
    bool HasHitTarget = false;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    static void Reflect(TypeInfo<BulletScript>& t);

    /// The end of its life: the host removes it on every peer.
    void DestroyAfter();
    /// Casts 2 m along its path, from half a metre behind it, and applies what it meets.
    void HitCheck();
};

} // namespace kestrel
