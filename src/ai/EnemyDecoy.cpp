#include "ai/EnemyDecoy.h"

#include <algorithm>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "common/ReflectedCalls.h"

namespace kestrel {

namespace {
/// Of the fall per second: a third of a second down or up.
constexpr float kFallRate = 3.0f;
/// Metres of the alert a hit raises.
constexpr float kAlertRadius = 10.0f;
} // namespace

void EnemyDecoy::Reflect(TypeInfo<EnemyDecoy>& t) {
    t.field("Shot", &EnemyDecoy::Shot);
    t.field("t", &EnemyDecoy::t).doc("0 up, 1 down");
    t.field("rotation", &EnemyDecoy::rotation).doc("degrees about local x");
}

void EnemyDecoy::Update() {
    const float step = kFallRate * world().time().deltaTime();
    t = std::clamp(Shot ? t + step : t - step, 0.0f, 1.0f);
    rotation = 90.0f * t;
    transform().SetLocalEulerAngles({rotation, 0.0f, 0.0f});
}

void EnemyDecoy::GetShotFrom(const Vec3& shotFrom) {
    Shot = true;
    // The radius effects live with the operator's layer, above the hostiles: reached by name.
    if (Component* sound = FindDeclaring(gameObject(), "SoundAlertPosition"))
        sound->CallMethod("SoundAlertPosition", {Value(kAlertRadius), Value(shotFrom)});
}

} // namespace kestrel
