/*
 * Registers the full-screen effect settings with the reflection layer, one function per settings
 * struct. Where a default is passed, it repeats the member's initialiser in PostProfile.h, so the
 * two have to change together or the registered default would disagree with a freshly constructed
 * struct. The registrations nest: PostEffects exposes its profile, and the profile exposes a name
 * and the effect structs, which list their own fields.
 */
#include "platform/render/PostEffects.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void ColorGradingSettings::Reflect(TypeInfo<ColorGradingSettings>& t) {
    t.field("enabled", &ColorGradingSettings::enabled, false);
    t.field("exposure", &ColorGradingSettings::exposure, 0.0f).doc("stops");
    t.field("contrast", &ColorGradingSettings::contrast, 0.0f).doc("-100..100");
    t.field("saturation", &ColorGradingSettings::saturation, 0.0f).doc("-100..100");
    t.field("filter", &ColorGradingSettings::filter, Color::White());
    t.field("lift", &ColorGradingSettings::lift, Color::Clear());
}

void VignetteSettings::Reflect(TypeInfo<VignetteSettings>& t) {
    t.field("enabled", &VignetteSettings::enabled, false);
    t.field("color", &VignetteSettings::color, Color::Black());
    t.field("intensity", &VignetteSettings::intensity, 0.35f);
    t.field("smoothness", &VignetteSettings::smoothness, 0.4f);
    t.field("center", &VignetteSettings::center, Vec2{0.5f, 0.5f});
}

void BloomSettings::Reflect(TypeInfo<BloomSettings>& t) {
    t.field("enabled", &BloomSettings::enabled, false);
    t.field("threshold", &BloomSettings::threshold, 0.8f);
    t.field("intensity", &BloomSettings::intensity, 0.6f);
    t.field("tint", &BloomSettings::tint, Color::White());
}

void LensDistortionSettings::Reflect(TypeInfo<LensDistortionSettings>& t) {
    t.field("enabled", &LensDistortionSettings::enabled, false);
    // DistortUv enforces this range itself, clamping to -100..100 and multiplying by 0.01: 50
    // becomes a strength of 0.5, and 250 counts as 100.
    t.field("intensity", &LensDistortionSettings::intensity, 0.0f).doc("-100..100");
    // DistortUv clamps both multipliers to 0..1, so the default of 1 is already the full effect on
    // its axis.
    t.field("xMultiplier", &LensDistortionSettings::xMultiplier, 1.0f);
    t.field("yMultiplier", &LensDistortionSettings::yMultiplier, 1.0f);
    t.field("center", &LensDistortionSettings::center, Vec2{0.5f, 0.5f});
    // DistortUv divides by this value and uses 0.01 for anything smaller, so a stored zero does
    // not divide by zero.
    t.field("scale", &LensDistortionSettings::scale, 1.0f);
}

void GlitchSettings::Reflect(TypeInfo<GlitchSettings>& t) {
    t.field("enabled", &GlitchSettings::enabled, false);
    t.field("scanLineJitter", &GlitchSettings::scanLineJitter, 0.0f);
    t.field("verticalJump", &GlitchSettings::verticalJump, 0.0f);
    t.field("horizontalShake", &GlitchSettings::horizontalShake, 0.0f);
    t.field("colorDrift", &GlitchSettings::colorDrift, 0.0f);
}

void BlurSettings::Reflect(TypeInfo<BlurSettings>& t) {
    t.field("enabled", &BlurSettings::enabled, false);
    t.field("radius", &BlurSettings::radius, 2.0f).doc("pixels");
}

void PostProfile::Reflect(TypeInfo<PostProfile>& t) {
    // No default is passed for the name or the nested settings; the effect fields carry theirs in
    // the registrations above.
    t.field("name", &PostProfile::name);
    t.field("colorGrading", &PostProfile::colorGrading);
    t.field("vignette", &PostProfile::vignette);
    t.field("bloom", &PostProfile::bloom);
    t.field("lensDistortion", &PostProfile::lensDistortion);
    t.field("glitch", &PostProfile::glitch);
    t.field("blur", &PostProfile::blur);
}

void PostEffects::Reflect(TypeInfo<PostEffects>& t) { t.field("profile", &PostEffects::profile); }

} // namespace kestrel
