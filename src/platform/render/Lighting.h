#pragma once
// Lights and the environment (ambient, sky, fog) of a frame.
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace kestrel {

enum class LightType : uint8_t { Directional, Point, Spot };

struct LightDesc {
    LightType type = LightType::Point;
    Vec3 position;                ///< world, metres (point and spot)
    Vec3 direction{0, -1, 0};     ///< world, unit: where the light shines (directional and spot)
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;          ///< metres; no light beyond it (point and spot)
    float spotAngle = 30.0f;      ///< full cone angle, degrees
    bool shadows = false;         ///< only the first directional light with shadows casts them
    float shadowStrength = 1.0f;  ///< 0..1
};

enum class FogMode : uint8_t { Off, Linear, Exponential, ExponentialSquared };

struct FogSettings {
    FogMode mode = FogMode::Off;
    Color color{0.5f, 0.55f, 0.6f, 1.0f};
    float start = 10.0f;   ///< metres (linear)
    float end = 60.0f;     ///< metres (linear)
    float density = 0.02f; ///< per metre (exponential)
};

enum class SkyMode : uint8_t {
    Gradient, ///< ground, horizon and zenith colours
    Night,    ///< dark gradient with stars
};

/// A sky is a small value rather than a cube map: greybox maps want a readable horizon, not a photo.
struct SkySettings {
    SkyMode mode = SkyMode::Gradient;
    Color zenith{0.28f, 0.45f, 0.72f, 1.0f};
    Color horizon{0.70f, 0.78f, 0.85f, 1.0f};
    Color ground{0.33f, 0.32f, 0.30f, 1.0f};
    float starDensity = 0.0f; ///< 0..1; the night sky defaults it up
    float exposure = 1.0f;

    static SkySettings Day() { return {}; }
    static SkySettings NightSky() {
        SkySettings s;
        s.mode = SkyMode::Night;
        s.zenith = {0.005f, 0.008f, 0.025f, 1};
        s.horizon = {0.03f, 0.045f, 0.09f, 1};
        s.ground = {0.02f, 0.02f, 0.025f, 1};
        s.starDensity = 0.6f;
        return s;
    }
};

struct Environment {
    Color ambient{0.35f, 0.37f, 0.42f, 1.0f}; ///< added to every lit surface
    SkySettings sky;
    FogSettings fog;
};

} // namespace kestrel
