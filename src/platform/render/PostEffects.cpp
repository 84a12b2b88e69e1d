/*
 * Registers the post-processing settings with the reflection system, each field under a string
 * name paired with its member pointer. The structure nests: PostEffects exposes one profile, the
 * profile exposes its effect blocks, and each block lists its own values. A new member stays
 * unregistered until it gets a line here.
 */
#include "platform/render/PostEffects.h"

#include "platform/core/Reflect.h"

namespace kestrel {

// The ranges and units given to doc are descriptive text; nothing here clamps a value to them.
void ColorGradingSettings::Reflect(TypeInfo<ColorGradingSettings>& t) {
    t.field("enabled", &ColorGradingSettings::enabled);
    t.field("exposure", &ColorGradingSettings::exposure).doc("stops");
    t.field("contrast", &ColorGradingSettings::contrast).doc("-100..100");
    t.field("saturation", &ColorGradingSettings::saturation).doc("-100..100");
    t.field("filter", &ColorGradingSettings::filter);
    t.field("lift", &ColorGradingSettings::lift);
}

void VignetteSettings::Reflect(TypeInfo<VignetteSettings>& t) {
    t.field("enabled", &VignetteSettings::enabled);
    t.field("color", &VignetteSettings::color);
    t.field("intensity", &VignetteSettings::intensity);
    t.field("smoothness", &VignetteSettings::smoothness);
    t.field("center", &VignetteSettings::center);
}

void BloomSettings::Reflect(TypeInfo<BloomSettings>& t) {
    t.field("enabled", &BloomSettings::enabled);
    t.field("threshold", &BloomSettings::threshold);
    t.field("intensity", &BloomSettings::intensity);
    t.field("tint", &BloomSettings::tint);
}

// The names are separate strings, so renaming a member in C++ leaves its registered name as it
// was.
void LensDistortionSettings::Reflect(TypeInfo<LensDistortionSettings>& t) {
    t.field("enabled", &LensDistortionSettings::enabled);
    t.field("intensity", &LensDistortionSettings::intensity).doc("-100..100");
    t.field("xMultiplier", &LensDistortionSettings::xMultiplier);
    t.field("yMultiplier", &LensDistortionSettings::yMultiplier);
    t.field("center", &LensDistortionSettings::center);
    t.field("scale", &LensDistortionSettings::scale);
}

void GlitchSettings::Reflect(TypeInfo<GlitchSettings>& t) {
    t.field("enabled", &GlitchSettings::enabled);
    t.field("scanLineJitter", &GlitchSettings::scanLineJitter);
    t.field("verticalJump", &GlitchSettings::verticalJump);
    t.field("horizontalShake", &GlitchSettings::horizontalShake);
    t.field("colorDrift", &GlitchSettings::colorDrift);
}

void BlurSettings::Reflect(TypeInfo<BlurSettings>& t) {
    t.field("enabled", &BlurSettings::enabled);
    t.field("radius", &BlurSettings::radius).doc("pixels");
}

// PostProfile::AnyEnabled tests the same six effect blocks by hand, so a new effect has to be
// added both there and here.
void PostProfile::Reflect(TypeInfo<PostProfile>& t) {
    t.field("name", &PostProfile::name);
    t.field("colorGrading", &PostProfile::colorGrading);
    t.field("vignette", &PostProfile::vignette);
    t.field("bloom", &PostProfile::bloom);
    t.field("lensDistortion", &PostProfile::lensDistortion);
    t.field("glitch", &PostProfile::glitch);
    t.field("blur", &PostProfile::blur);
}

// The profile is held by value, so each component edits its own copy and assigning a new one
// replaces every effect together.
void PostEffects::Reflect(TypeInfo<PostEffects>& t) { t.field("profile", &PostEffects::profile); }

} // namespace kestrel
