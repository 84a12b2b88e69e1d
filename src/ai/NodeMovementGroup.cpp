/*
 * Builds the links that patrolling hostiles draw from. Link gathers the nodes below this object
 * and tests each pair with a line one metre above them; linked_ keeps Start from repeating a Link
 * already made.
 */
#include "ai/NodeMovementGroup.h"

#include <algorithm>
#include <vector>

#include "ai/NodeMovement.h"
#include "common/MissionHub.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"

namespace kestrel {

void NodeMovementGroup::Reflect(TypeInfo<NodeMovementGroup>& t) {
    t.field("doorwallfloorglass", &NodeMovementGroup::doorwallfloorglass);
    t.invokable("Link", &NodeMovementGroup::Link);
}

// Start rather than Awake: the walls of the same scene must be in the physics world for the casts.
void NodeMovementGroup::Start() {
    m = world().FindObjectOfType<MissionHub>();
    if (!linked_) Link();
}

void NodeMovementGroup::Link() {
    linked_ = true;
    std::vector<NodeMovement*> nodes;
    gameObject().GetComponentsInChildren(nodes);
    PhysicsService* physics = PhysicsService::Of(world());
    const Vec3 up{0, 1, 0};
    for (NodeMovement* a : nodes) {
        std::vector<Ref<NodeMovement>> links;
        const Vec3 to = a->transform().position() + up;
        for (NodeMovement* b : nodes) {
            // Exclusion works one way: if A excludes B, B may still link to A. A node also links
            // to itself unless excluded or blocked.
            bool excluded = std::find(a->excludeNodes.begin(), a->excludeNodes.end(), b) != a->excludeNodes.end();
            if (excluded) continue;
            // Without a physics service, exclusion alone decides the links.
            if (physics && physics->Linecast(b->transform().position() + up, to, doorwallfloorglass)) continue;
            links.emplace_back(b);
        }
        // Replaces the old list, so linking again leaves no duplicates.
        a->nodesCanGoTo = std::move(links);
    }
}

} // namespace kestrel
