/*
 * Mirrors the object in x once, then turns it towards the object tagged MainCamera each frame,
 * searching by tag only while it holds none.
 */
#include "common/LookAtCamera.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void LookAtCamera::Reflect(TypeInfo<LookAtCamera>& t) {
    (void)t;
}

void LookAtCamera::Awake() {
    transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
}

void LookAtCamera::Update() {
    if (!camera_.get()) camera_ = world().FindWithTag("MainCamera");
    if (GameObject* cam = camera_.get()) transform().LookAt(cam->transform().position());
}

} // namespace kestrel
