/*
 * Turns its object toward a target that a delayed call by name looks up once; while the reference
 * is empty, Update leaves the rotation alone.
 */
#include "common/NameTag.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void NameTag::Reflect(TypeInfo<NameTag>& t) {
    t.invokable("FindPlayer", &NameTag::FindPlayer);
}

void NameTag::Start() {
    Invoke("FindPlayer", 1.0f);
}

void NameTag::FindPlayer() {
    player = world().FindWithTag("MainCamera");
}

void NameTag::Update() {
    if (GameObject* target = player.get()) transform().LookAt(target->transform().position());
}

} // namespace kestrel
