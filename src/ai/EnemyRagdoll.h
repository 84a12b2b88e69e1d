#pragma once
// The body a dead hostile (or a downed teammate) leaves behind: its bones start in the living body's
// last pose, show the weapon of its kind and its mask, lie free for a few seconds and then freeze.
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Collider;
class Joint;
class Rigidbody;
template <class T> class TypeInfo;

class EnemyRagdoll final : public Component {
public:
    /// The bones, matching the living body's bone list one to one.
    std::vector<Ref<GameObject>> RagdollColliders;
    /// Face masks, by the hostile's mask index.
    std::vector<Ref<GameObject>> Masks;
    /// Weapons, by kind index (0 shotgun, 1 SMG, 2 melee, 3 shield carrier, 4 AMG).
    std::vector<Ref<GameObject>> Guns;
    /// Shown with the shield carrier's weapon.
    Ref<GameObject> Shield;
    std::vector<Ref<Rigidbody>> rbs;
    std::vector<Ref<Collider>> colliders;
    std::vector<Ref<Joint>> cj;

    /// Poses a hostile's body: at `pos`, bones where the living ones were; the weapon of `charIndex`
    /// unless the hostile was arrested (it dropped it), and the mask it wore.
    void Die(const std::vector<Ref<GameObject>>& colliderPositions, int32_t charIndex, int32_t maskIndex,
             GameObject& pos, bool surrenderedHandcuff);
    /// Poses a teammate's body; it stays until the teammate is revived. The AI teammate's death will call it.
    void AllyDie(const std::vector<Ref<GameObject>>& colliderPositions, GameObject& pos);
    /// The body lies still from now on and no longer blocks shots.
    void DisableRB();
    void DestroyNow();

    static void Reflect(TypeInfo<EnemyRagdoll>& t);

private:
    void Pose(const std::vector<Ref<GameObject>>& colliderPositions, GameObject& pos);
};

} // namespace kestrel
