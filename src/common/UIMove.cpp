/*
 * Bobs an element by adding a sine offset to the local position taken in Awake.
 */
#include "common/UIMove.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void UIMove::Reflect(TypeInfo<UIMove>& t) {
    t.field("YMove", &UIMove::YMove).doc("height of the bob either way");
    t.field("Speed", &UIMove::Speed).doc("radians per second");
}

void UIMove::Awake() {
    pos = transform().localPosition();
}

void UIMove::Update() {
    angle += world().time().deltaTime() * Speed;
    // Set from the rest position, not the current one, so rounding never builds up into drift.
    transform().SetLocalPosition(pos + Vec3{0.0f, std::sin(angle) * YMove, 0.0f});
}

} // namespace kestrel
