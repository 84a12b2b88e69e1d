/*
 * Passes a mission type to the first component declaring CompleteMission on an active object,
 * searching the world anew on each call.
 */
#include "ai/DailyMissions.h"

#include "platform/core/TypeInfo.h"
#include "platform/core/World.h"

namespace kestrel {

void CompleteDailyMission(World& world, int32_t type) {
    Component* tracker = nullptr;
    world.VisitObjects([&](GameObject& go) {
        // Later visits return at once, so the first match stands.
        if (tracker || !go.activeInHierarchy()) return;
        for (const auto& c : go.components())
            if (c->type().FindMethod("CompleteMission")) {
                tracker = c.get();
                return;
            }
    });
    if (tracker) tracker->CallMethod("CompleteMission", {Value(type)});
}

} // namespace kestrel
