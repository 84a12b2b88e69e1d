/*
 * Turns the scene's ambient, fog and sky fields into the Environment a frame carries, and exposes
 * them to scene data. An enabled component makes itself the service's active settings, and
 * BuildFrame calls ToEnvironment on it for each frame, so edited fields show in the next frame
 * without any notification.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderService.h"

KESTREL_ENUM(kestrel::FogMode, {"Off", kestrel::FogMode::Off}, {"Linear", kestrel::FogMode::Linear},
             {"Exponential", kestrel::FogMode::Exponential},
             {"ExponentialSquared", kestrel::FogMode::ExponentialSquared})
KESTREL_ENUM(kestrel::SkyMode, {"Gradient", kestrel::SkyMode::Gradient}, {"Night", kestrel::SkyMode::Night})

namespace kestrel {

SkyMaterial SkyMaterial::Night() {
    SkySettings n = SkySettings::NightSky();
    // The values are matched by position, so their order must follow SkyMaterial's field
    // declarations.
    return {n.mode, n.zenith, n.horizon, n.ground, n.starDensity, n.exposure};
}

void SkyMaterial::Reflect(TypeInfo<SkyMaterial>& t) {
    t.field("mode", &SkyMaterial::mode);
    t.field("zenith", &SkyMaterial::zenith);
    t.field("horizon", &SkyMaterial::horizon);
    t.field("ground", &SkyMaterial::ground);
    t.field("stars", &SkyMaterial::stars).doc("0..1");
    t.field("exposure", &SkyMaterial::exposure);
}

void RenderSettings::Reflect(TypeInfo<RenderSettings>& t) {
    t.field("ambientColor", &RenderSettings::ambientColor);
    t.field("fog", &RenderSettings::fog);
    t.field("fogMode", &RenderSettings::fogMode);
    t.field("fogColor", &RenderSettings::fogColor);
    t.field("fogStartDistance", &RenderSettings::fogStartDistance).doc("metres");
    t.field("fogEndDistance", &RenderSettings::fogEndDistance).doc("metres");
    t.field("fogDensity", &RenderSettings::fogDensity).doc("per metre");
    t.field("skybox", &RenderSettings::skybox);
}

Environment RenderSettings::ToEnvironment() const {
    Environment e;
    e.ambient = ambientColor;
    e.sky = skybox.ToSettings();
    // The fog switch wins over the mode: with fog false and Linear chosen, the result is Off,
    // though distances and density are still copied.
    e.fog.mode = fog ? fogMode : FogMode::Off;
    e.fog.color = fogColor;
    e.fog.start = fogStartDistance;
    e.fog.end = fogEndDistance;
    e.fog.density = fogDensity;
    return e;
}

// The last component enabled wins. Without a service nothing happens here; RenderService::Attach
// picks the component up later.
void RenderSettings::OnEnable() {
    if (RenderService* s = world().GetService<RenderService>()) s->SetActiveSettings(this);
}

void RenderSettings::OnDisable() {
    // Clears only its own claim: if A and then B were enabled, disabling A leaves B active.
    if (RenderService* s = world().GetService<RenderService>(); s && s->activeSettings() == this) s->SetActiveSettings(nullptr);
}

} // namespace kestrel
