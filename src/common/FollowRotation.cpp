/*
 * Copies the local rotation of a chosen object onto this one each frame, once the hub found in
 * Awake reports gameStart. SwitchCam only swaps the followed object; the next Update applies its
 * rotation.
 */
#include "common/FollowRotation.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "common/MissionHub.h"

namespace kestrel {

void FollowRotation::Reflect(TypeInfo<FollowRotation>& t) {
    t.field("FollowCams", &FollowRotation::FollowCams).doc("one per gun index");
    t.field("followObject", &FollowRotation::followObject);
    t.invokable("SwitchCam", &FollowRotation::SwitchCam);
}

void FollowRotation::Awake() {
    m = world().FindObjectOfType<MissionHub>();
}

void FollowRotation::Update() {
    MissionHub* manager = m.get();
    GameObject* target = followObject.get();
    // Until the mission runs, or with no target, the object keeps its last rotation.
    if (!manager || !manager->gameStart || !target) return;
    transform().SetLocalRotation(target->transform().localRotation());
}

void FollowRotation::SwitchCam(int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= FollowCams.size()) return;
    followObject = FollowCams[static_cast<size_t>(i)];
}

} // namespace kestrel
