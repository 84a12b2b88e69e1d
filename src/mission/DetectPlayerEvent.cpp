#include "mission/DetectPlayerEvent.h"

#include "common/MissionOperator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/physics/Collider.h"

namespace kestrel {

void DetectPlayerEvent::Reflect(TypeInfo<DetectPlayerEvent>& t) {
    t.field("Triggered", &DetectPlayerEvent::Triggered).doc("the local operator has entered the volume");
}

void DetectPlayerEvent::Start() { Triggered = false; }

void DetectPlayerEvent::OnTriggerEnter(Collider& col) {
    // Only the owner's peer carries the operator component, so an avatar of another peer never counts.
    GameObject& go = col.gameObject();
    if (go.CompareTag("Player") && go.GetComponent<MissionOperator>()) Triggered = true;
}

} // namespace kestrel
