/*
 * Exposes a patrol node's links and occupancy by name, hides its marker on creation, and lets
 * Finish switch the node off.
 */
#include "ai/NodeMovement.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"

namespace kestrel {

void NodeMovement::Reflect(TypeInfo<NodeMovement>& t) {
    t.field("nodesCanGoTo", &NodeMovement::nodesCanGoTo);
    t.field("excludeNodes", &NodeMovement::excludeNodes);
    t.field("CannotBeOccupied", &NodeMovement::CannotBeOccupied);
    t.field("NodeOccupied", &NodeMovement::NodeOccupied);
    t.field("occpuant", &NodeMovement::occpuant);
    t.field("rend", &NodeMovement::rend);
    t.invokable("Finish", &NodeMovement::Finish);
}

void NodeMovement::Awake() {
    if (GameObject* marker = rend.get()) marker->SetActive(false);
}

// Links and occupancy stay as they are, so other nodes still list this one.
void NodeMovement::Finish() { gameObject().SetActive(false); }

} // namespace kestrel
