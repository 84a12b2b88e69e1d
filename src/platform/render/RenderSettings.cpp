/*
 * Copies the scene's ambient, fog and sky fields into an Environment and tells the RenderService
 * which component currently supplies them. Enabling a component makes it the active one, and
 * disabling withdraws it. Fields edited later take effect at the next ToEnvironment call, since
 * nothing is cached here.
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

// Takes the values from SkySettings::NightSky, so the night look is defined in one place. The
// braces fill SkyMaterial by position, so their order must match its field declarations.
SkyMaterial SkyMaterial::Night() {
    SkySettings n = SkySettings::NightSky();
    return {n.mode, n.zenith, n.horizon, n.ground, n.starDensity, n.exposure};
}

void SkyMaterial::Reflect(TypeInfo<SkyMaterial>& t) {
    t.field("mode", &SkyMaterial::mode, SkyMode::Gradient);
    t.field("zenith", &SkyMaterial::zenith, Color{0.28f, 0.45f, 0.72f, 1.0f});
    t.field("horizon", &SkyMaterial::horizon, Color{0.70f, 0.78f, 0.85f, 1.0f});
    t.field("ground", &SkyMaterial::ground, Color{0.33f, 0.32f, 0.30f, 1.0f});
    t.field("stars", &SkyMaterial::stars, 0.0f).doc("0..1");
    t.field("exposure", &SkyMaterial::exposure, 1.0f);
}

// The defaults repeat the member initialisers in the header; change both together.
void RenderSettings::Reflect(TypeInfo<RenderSettings>& t) {
    t.field("ambientColor", &RenderSettings::ambientColor, Color{0.35f, 0.37f, 0.42f, 1.0f});
    t.field("fog", &RenderSettings::fog, false);
    t.field("fogMode", &RenderSettings::fogMode, FogMode::Linear);
    t.field("fogColor", &RenderSettings::fogColor, Color{0.5f, 0.55f, 0.6f, 1.0f});
    t.field("fogStartDistance", &RenderSettings::fogStartDistance, 10.0f).doc("metres");
    t.field("fogEndDistance", &RenderSettings::fogEndDistance, 60.0f).doc("metres");
    t.field("fogDensity", &RenderSettings::fogDensity, 0.02f).doc("per metre");
    t.field("skybox", &RenderSettings::skybox);
}

Environment RenderSettings::ToEnvironment() const {
    Environment e;
    e.ambient = ambientColor;
    e.sky = skybox.ToSettings();
    // Switching fog off leaves fogMode untouched, so switching it on again restores the chosen
    // curve.
    e.fog.mode = fog ? fogMode : FogMode::Off;
    e.fog.color = fogColor;
    e.fog.start = fogStartDistance;
    e.fog.end = fogEndDistance;
    e.fog.density = fogDensity;
    return e;
}

void RenderSettings::OnEnable() {
    if (RenderService* s = world().GetService<RenderService>()) s->SetActiveSettings(this);
}

void RenderSettings::OnDisable() {
    // The service holds a raw pointer, so it must be cleared here. The comparison protects a
    // successor: if A is enabled, then B, disabling A leaves B active.
    if (RenderService* s = world().GetService<RenderService>(); s && s->activeSettings() == this) s->SetActiveSettings(nullptr);
}

} // namespace kestrel
