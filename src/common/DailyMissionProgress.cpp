#include "common/DailyMissionProgress.h"

#include "common/ReflectedCalls.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace kestrel {

void CompleteDailyMission(World& world, DailyMissionType type) {
    // The tracker is kept inactive between menus at times; it still counts.
    Component* tracker = nullptr;
    world.VisitObjects([&](GameObject& go) {
        if (!tracker) tracker = FindDeclaring(go, "CompleteMission");
    });
    if (tracker) tracker->CallMethod("CompleteMission", {Value(static_cast<int32_t>(type))});
}

} // namespace kestrel
