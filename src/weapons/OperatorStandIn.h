#pragma once
// Stand-in for the local operator (`Player`) as the bullets and radius effects see it: damage,
// the two flashes and the riot-shield hit, each counted so tests and the debug console can read them.
// The real operator's methods carry the same names.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

class OperatorStandIn final : public Component {
public:
    int32_t health = 100;
    /// Blows taken and their sum.
    int32_t hits = 0;
    int32_t damageTaken = 0;
    int32_t flashes = 0;
    int32_t unconditionalFlashes = 0;
    /// Seconds of the last flash of either kind.
    float lastFlashTime = 0.0f;
    int32_t riotShieldHits = 0;

    void TakeDamage(int32_t damage) {
        ++hits;
        damageTaken += damage;
        health -= damage;
    }
    /// Blinds only when the operator looks at the flash (the real check lives with the operator).
    void GetFlashed(float time) {
        ++flashes;
        lastFlashTime = time;
    }
    void GetFlashedUnconditionally(float time) {
        ++unconditionalFlashes;
        lastFlashTime = time;
    }
    void RiotShieldHit() { ++riotShieldHits; }

    static void Reflect(TypeInfo<OperatorStandIn>& t);
};

} // namespace kestrel
