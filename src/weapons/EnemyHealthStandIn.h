#pragma once
// Stand-in for a hostile's health (`EnemyHealth`) as the gun's hit ray sees it: the damage calls,
// counted and summed. The real component carries the same method.
#include "platform/core/Component.h"

namespace kestrel {

template <class T> class TypeInfo;

class EnemyHealthStandIn final : public Component {
public:
    int32_t hits = 0;
    float damageTaken = 0.0f;
    /// Damage of the last hit.
    float lastDamage = 0.0f;

    void GetDamage(float damage) {
        ++hits;
        damageTaken += damage;
        lastDamage = damage;
    }

    static void Reflect(TypeInfo<EnemyHealthStandIn>& t);
};

} // namespace kestrel
