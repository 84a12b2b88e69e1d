#pragma once
// A practice target that tips over when shot and stands up again when the tutorial clears it.
#include "common/PopUpTarget.h"
#include "platform/core/Component.h"
#include "platform/math/Vec3.h"

namespace kestrel {

template <class T> class TypeInfo;

class EnemyDecoy final : public Component, public PopUpTarget {
public:
    /// Down, or going down.
    bool Shot = false;
    /// Progress of the fall: 0 up, 1 down.
    float t = 0.0f;
    /// Degrees of tilt about the local x axis.
    float rotation = 0.0f;

    /// A bullet or a charge's blast reached it from `shotFrom`: it falls, and nearby hostiles turn there.
    void GetShotFrom(const Vec3& shotFrom);

    bool IsDown() const override { return Shot; }
    void SetDown(bool down) override { Shot = down; }

    void Update() override;
    static void Reflect(TypeInfo<EnemyDecoy>& t);
};

} // namespace kestrel
