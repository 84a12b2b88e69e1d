#pragma once
// A counting stand-in for a hostile's brain (`EnemyAI`) as noise reaches it: the two look requests,
// with the last point and time asked for. The radius effects call the real brain first and this one
// only on objects without it, so the tests of their reach and timing need no full hostile.
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace kestrel {

template <class T> class TypeInfo;

class HostileStandIn final : public Component {
public:
    int32_t looks = 0;
    int32_t lookArounds = 0;
    /// Point of the last look request, world metres, and its seconds.
    Vec3 lookTarget;
    float lookTime = 0.0f;

    void LookAt(const Vec3& pos, float time) {
        ++looks;
        lookTarget = pos;
        lookTime = time;
    }
    /// Looks at `pos` for `LookTime` seconds, then looks around.
    void LookAt_LookAround(const Vec3& pos, int32_t LookTime) {
        ++lookArounds;
        lookTarget = pos;
        lookTime = static_cast<float>(LookTime);
    }

    static void Reflect(TypeInfo<HostileStandIn>& t);
};

} // namespace kestrel
