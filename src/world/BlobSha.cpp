/*
 * Holds a shadow at its placed height while copying the followed object's x and z; with nothing to
 * follow it stays where it last was.
 */
#include "world/BlobSha.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void BlobSha::Reflect(TypeInfo<BlobSha>& t) {
    t.field("followObject", &BlobSha::followObject);
    t.field("yPos", &BlobSha::yPos).doc("metres; set from the shadow's own height at creation");
}

void BlobSha::Awake() { yPos = transform().position().y; }

void BlobSha::Update() {
    const GameObject* follow = followObject.get();
    if (!follow) return;
    const Vec3 p = follow->transform().position();
    transform().SetPosition({p.x, yPos, p.z});
}

} // namespace kestrel
