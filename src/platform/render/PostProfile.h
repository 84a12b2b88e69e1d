#pragma once
// Full-screen effect settings. A camera points at one profile; game code swaps the whole profile
// (day, night vision, thermal, body camera) or edits fields of the active one between frames.
#include <string>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"

namespace kestrel {

template <class T> class TypeInfo;

struct ColorGradingSettings {
    bool enabled = false;
    float exposure = 0.0f;     ///< stops
    float contrast = 0.0f;     ///< -100..100
    float saturation = 0.0f;   ///< -100..100
    Color filter = Color::White(); ///< multiplies the image
    Color lift = Color::Clear();   ///< added to the image (rgb)
    static void Reflect(TypeInfo<ColorGradingSettings>& t);
};

struct VignetteSettings {
    bool enabled = false;
    Color color = Color::Black();
    float intensity = 0.35f;   ///< 0..1
    float smoothness = 0.4f;   ///< 0..1
    Vec2 center{0.5f, 0.5f};
    static void Reflect(TypeInfo<VignetteSettings>& t);
};

struct BloomSettings {
    bool enabled = false;
    float threshold = 0.8f;    ///< brightness where blooming starts, 0..1
    float intensity = 0.6f;
    Color tint = Color::White();
    static void Reflect(TypeInfo<BloomSettings>& t);
};

struct LensDistortionSettings {
    bool enabled = false;
    float intensity = 0.0f;    ///< -100..100; positive bulges (barrel), negative pinches
    float xMultiplier = 1.0f;  ///< 0..1
    float yMultiplier = 1.0f;  ///< 0..1
    Vec2 center{0.5f, 0.5f};
    float scale = 1.0f;        ///< zooms to hide the edges the distortion pulls in
    static void Reflect(TypeInfo<LensDistortionSettings>& t);
};

/// Analogue-style screen glitch: rows jitter sideways, the picture rolls and colours drift apart.
struct GlitchSettings {
    bool enabled = false;
    float scanLineJitter = 0.0f;  ///< 0..1
    float verticalJump = 0.0f;    ///< 0..1
    float horizontalShake = 0.0f; ///< 0..1
    float colorDrift = 0.0f;      ///< 0..1
    static void Reflect(TypeInfo<GlitchSettings>& t);
};

struct BlurSettings {
    bool enabled = false;
    float radius = 2.0f;       ///< pixels at the render resolution
    static void Reflect(TypeInfo<BlurSettings>& t);
};

struct PostProfile {
    std::string name;
    ColorGradingSettings colorGrading;
    VignetteSettings vignette;
    BloomSettings bloom;
    LensDistortionSettings lensDistortion;
    GlitchSettings glitch;
    BlurSettings blur;

    bool AnyEnabled() const {
        return colorGrading.enabled || vignette.enabled || bloom.enabled || lensDistortion.enabled ||
               glitch.enabled || blur.enabled;
    }
    static void Reflect(TypeInfo<PostProfile>& t);
};

/// The source point a lens-distorted picture shows at normalised screen point `uv` (0..1, origin
/// bottom-left). The GL pass uses the same formula; game code uses it to keep markers on the picture.
Vec2 DistortUv(const LensDistortionSettings& s, Vec2 uv);

} // namespace kestrel
