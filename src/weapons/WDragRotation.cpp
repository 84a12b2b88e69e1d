/*
 * Makes the object it sits on lag behind the look input and the operator's movement. Start stores
 * the rest position, and each Update eases the local position toward that rest position minus the
 * current offsets. The target is built from the stored position, so offsets don't add up and the
 * object returns once input stops.
 */
#include "weapons/WDragRotation.h"

#include <algorithm>

#include "common/ProfileKeys.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "player/FirstPersonBody.h"

namespace kestrel {

void WDragRotation::Reflect(TypeInfo<WDragRotation>& t) {
    t.field("mouseamount", &WDragRotation::mouseamount).doc("metres per unit of look axis");
    t.field("amount", &WDragRotation::amount).doc("metres per m/s sideways and up");
    t.field("amountZ", &WDragRotation::amountZ).doc("metres per m/s forward");
    t.field("Smooth", &WDragRotation::Smooth).doc("fraction of the way per second");
    t.field("BodyCamVignette", &WDragRotation::BodyCamVignette);
}

// The operator the gun hangs under: with several players in the room, the first body in the world may
// be another player's copy, switched off here.
FirstPersonBody* WDragRotation::FindBody() const {
    if (auto* own = GetComponentInParent<FirstPersonBody>()) return own;
    return world().FindObjectOfType<FirstPersonBody>();
}

void WDragRotation::Start() {
    def = transform().localPosition();
    fpscontroller = FindBody();
    auto* store = world().GetService<ProfileStoreService>();
    // Without a store, or with nothing saved, the value is 0 and an object marked BodyCamVignette
    // is switched off.
    const int32_t effects = store ? store->store().GetInt(profile_keys::Effects, 0) : 0;
    if (effects == 0 && BodyCamVignette) gameObject().SetActive(false);
}

void WDragRotation::Update() {
    // Searches again while no body is known, so one that appears after Start is still picked up.
    if (!fpscontroller.get()) fpscontroller = FindBody();
    FirstPersonBody* body = fpscontroller.get();
    if (!body) return;
    const InputState& input = world().input();
    const float mx = input.GetAxis("Mouse X") * mouseamount;
    const float my = input.GetAxis("Mouse Y") * mouseamount;
    const Vec3 v = body->relativeMovementUpdate;
    Vec3 target{def.x - mx, def.y - my, def.z};
    // The vignette follows the look input alone, not the movement.
    if (!BodyCamVignette) {
        target.x -= v.x * amount;
        target.y -= v.y * amount;
        target.z -= v.z * amountZ;
    }
    // The clamp matters because LerpUnclamped would overshoot: with Smooth at 5, a 0.3 s frame
    // gives 1.5, cut to 1.
    const float t = std::clamp(world().time().deltaTime() * Smooth, 0.0f, 1.0f);
    transform().SetLocalPosition(Vec3::LerpUnclamped(transform().localPosition(), target, t));
}

} // namespace kestrel
