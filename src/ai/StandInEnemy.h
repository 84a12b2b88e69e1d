#pragma once
// Stand-in for a hostile until the enemy issues bring `EnemyAI` and `EnemyHealth`: the few members
// the detectors read (dead or alive, the head object that is the eye point, the melee kind).
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

class StandInEnemy final : public Component {
public:
    /// Set once when the hostile dies.
    bool Dead = false;
    /// The head object: the eye point of sight lines.
    Ref<GameObject> head;
    /// Melee hostiles look from their own position 0.2 m up instead of from the head.
    bool IsMelee = false;

    static void Reflect(TypeInfo<StandInEnemy>& t);
};

} // namespace kestrel
