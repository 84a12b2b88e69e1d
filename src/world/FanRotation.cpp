/*
 * Turns a blade by a fixed step each frame: at 10 degrees, 60 frames add up to 600.
 */
#include "world/FanRotation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {

void FanRotation::Reflect(TypeInfo<FanRotation>& t) {
    t.field("spinSpeed", &FanRotation::spinSpeed).doc("degrees a frame");
}

void FanRotation::Update() { transform().Rotate(Vec3::Up(), spinSpeed, Space::Self); }

} // namespace kestrel
