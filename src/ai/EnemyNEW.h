#pragma once
// A minimal hostile that only watches and turns: once a head has stayed in its detector's sight for a
// fifth of a second it turns (about the vertical only) toward it. The host decides; it never runs the
// detector's cast itself, so with nobody casting it sees nothing.
#include "platform/core/GameObject.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"

namespace kestrel {

class DetectObsParent;
template <class T> class TypeInfo;

class EnemyNEW final : public Component {
public:
    Ref<DetectObsParent> PlayerDetect;
    /// What blocks its sight line.
    LayerMask WallFloorMask;
    /// Seconds the head has been in sight.
    float SeeTimer = 0.0f;
    bool SeePlayer = false;
    /// Fraction of the remaining turn per second.
    float RotateSpeed = 5.0f;

    void Update() override;
    static void Reflect(TypeInfo<EnemyNEW>& t);
};

} // namespace kestrel
