#include "mission/OutOfBoundTrigger.h"

#include "common/MissionOperator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/physics/Collider.h"

namespace kestrel {

void OutOfBoundTrigger::Reflect(TypeInfo<OutOfBoundTrigger>&) {}

void OutOfBoundTrigger::OnTriggerEnter(Collider& col) {
    // The operator component lives only on its owner's peer, so whoever carries one is the local player.
    if (auto* player = col.gameObject().GetComponent<MissionOperator>()) player->DieOutOfBounds();
}

} // namespace kestrel
