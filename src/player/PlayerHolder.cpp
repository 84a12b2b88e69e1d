/*
 * On start, hangs its own transform under the mission controller's GlobalParent, and stays where
 * it is when no controller or holder exists.
 */
#include "player/PlayerHolder.h"

#include "common/MissionHub.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void PlayerHolder::Reflect(TypeInfo<PlayerHolder>&) {}

void PlayerHolder::Start() {
    const MissionHub* m = world().FindObjectOfType<MissionHub>();
    GameObject* parent = m ? m->GlobalParent.get() : nullptr;
    if (parent) transform().SetParent(&parent->transform(), true);
}

} // namespace kestrel
