#pragma once
// Stand-in for a shooting-range decoy (`EnemyDecoy`): remembers where it was last shot from.
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace kestrel {

template <class T> class TypeInfo;

class DecoyStandIn final : public Component {
public:
    int32_t shots = 0;
    /// World metres.
    Vec3 lastShotFrom;

    void GetShotFrom(const Vec3& shotFrom) {
        ++shots;
        lastShotFrom = shotFrom;
    }

    static void Reflect(TypeInfo<DecoyStandIn>& t);
};

} // namespace kestrel
