/*
 * Start reads the effects setting once and Update then drives the lens and glitch values in the
 * post-effect profiles every frame. At 0 the glitch is disabled and Update does nothing, so a
 * setting changed later has no effect on a running instance. A missing profile store counts as 0.
 */
#include "weapons/FXController.h"

#include <algorithm>

#include "common/ProfileKeys.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/PostEffects.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "player/Player.h"
#include "weapons/GunScript.h"

namespace kestrel {

namespace {
constexpr float kLensIntensity = 50.0f;
constexpr float kLensAxisMultiplier = 0.8f;
constexpr float kGlitchMin = 0.15f, kGlitchMax = 0.6f;
} // namespace

void FXController::Reflect(TypeInfo<FXController>& t) {
    t.field("post", &FXController::post);
    t.field("lens", &FXController::lens);
    t.field("glitch", &FXController::glitch);
    t.field("glitchValue", &FXController::glitchValue).doc("glitch strength at start");
    t.field("decreaseRateGlitch", &FXController::decreaseRateGlitch).doc("strength lost per second");
    t.field("player", &FXController::player);
}

PostEffects* FXController::Glitch() const {
    // Both references may be empty, so callers must check the result for null.
    if (PostEffects* g = glitch.get()) return g;
    return post.get();
}

void FXController::Start() {
    auto* store = world().GetService<ProfileStoreService>();
    fx = store ? store->store().GetInt(profile_keys::Effects, 0) : 0;
    if (fx == 0) {
        if (PostEffects* g = Glitch()) g->profile.glitch.enabled = false;
        return;
    }
    if (fx == 1)
        if (PostEffects* volume = post.get()) {
            lens.enabled = true;
            lens.xMultiplier = kLensAxisMultiplier;
            lens.yMultiplier = kLensAxisMultiplier;
            // The settings are copied into the profile whole, which is why Update writes the
            // intensity to the profile and not to the member.
            volume->profile.lensDistortion = lens;
        }
}

void FXController::Update() {
    if (fx == 0) return;
    if (PostEffects* volume = post.get()) volume->profile.lensDistortion.intensity = kLensIntensity;
    Player* op = player.get();
    GunScript* gun = op ? DrawnGun(*op) : nullptr;
    // Having no player or no drawn gun counts as quiet. This code only lowers the strength, so a
    // flare has to be written to glitchValue from outside; at the default rate it takes 0.9
    // seconds to fall from 0.6 to 0.15.
    if (!gun || !gun->IsShooting) glitchValue -= world().time().deltaTime() * decreaseRateGlitch;
    glitchValue = std::clamp(glitchValue, kGlitchMin, kGlitchMax);
    if (PostEffects* g = Glitch()) {
        g->profile.glitch.scanLineJitter = glitchValue;
        g->profile.glitch.colorDrift = glitchValue / 3.0f;
    }
}

} // namespace kestrel
