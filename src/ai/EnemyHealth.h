#pragma once
// A hostile's hit points. Damage is applied on the peer whose weapon hit and relayed to the others, so
// every peer runs the death itself and keeps its own counts; the dead body turns into a ragdoll.
#include <vector>

#include "common/Mortal.h"
#include "platform/core/PrefabRef.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Animator;
class CapsuleCollider;
class EnemyAI;
namespace net {
class NetworkView;
}
template <class T> class TypeInfo;

class EnemyHealth final : public Component, public Mortal {
public:
    /// Hit points left; may go below zero.
    float Health = 100.0f;
    /// Set once, when the hostile dies.
    bool Dead = false;
    bool IsDead() const override { return Dead; }
    /// Takes every hit and never dies.
    bool Invincible = false;
    /// Death spawns `RagdollTemplate` and hides the living body; otherwise the body stays, frozen.
    bool DisableRBs = true;
    /// The living body's bones, in the order of the ragdoll's `RagdollColliders`.
    std::vector<Ref<GameObject>> ragdollCollider;
    /// The body's animator, switched off at death.
    Ref<Animator> anim;
    /// The ragdoll built (locally, not over the network) at death.
    PrefabRef RagdollTemplate;
    /// When set, the ragdoll is placed under it.
    Ref<GameObject> ParentObject;
    /// The hostile's capsule, found on creation; switched off at death.
    Ref<CapsuleCollider> cc;
    /// Found on creation.
    Ref<net::NetworkView> pv;
    /// The hostile's behaviour.
    Ref<EnemyAI> enemyAI;
    /// Arrested: a later death is not counted again.
    bool handCuffed = false;

    /// Every hit enters here, on the hitting peer: relayed to the others, then applied.
    void GetDamage(float dmg);
    /// A hit made on another peer.
    void GetDamageRPC(float dmg);
    /// Runs the death once health is gone.
    void UpdateHealth();
    /// Host only: removes the hostile's networked object on every peer.
    void BodyGone();

    void Awake() override;
    static void Reflect(TypeInfo<EnemyHealth>& t);

private:
    void Apply(float dmg);

    /// A lethal hit on a surrendered hostile has been counted; later hits at zero health add nothing.
    bool surrenderedKillCounted_ = false;
};

} // namespace kestrel
