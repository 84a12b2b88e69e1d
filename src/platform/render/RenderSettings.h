#pragma once
// The scene's light and air: ambient colour, fog and sky. One per scene; game code edits its fields
// (night missions dim the ambient and swap the sky, missions switch fog off).
#include "platform/core/Component.h"
#include "platform/render/Lighting.h"

namespace kestrel {

template <class T> class TypeInfo;

/// A sky as data: what maps store as their day sky and night sky.
struct SkyMaterial {
    SkyMode mode = SkyMode::Gradient;
    Color zenith{0.28f, 0.45f, 0.72f, 1.0f};
    Color horizon{0.70f, 0.78f, 0.85f, 1.0f};
    Color ground{0.33f, 0.32f, 0.30f, 1.0f};
    float stars = 0.0f;    ///< 0..1
    float exposure = 1.0f;

    SkySettings ToSettings() const { return {mode, zenith, horizon, ground, stars, exposure}; }
    static SkyMaterial Day() { return {}; }
    static SkyMaterial Night();
    static void Reflect(TypeInfo<SkyMaterial>& t);
};

class RenderSettings final : public Component {
public:
    Color ambientColor{0.35f, 0.37f, 0.42f, 1.0f};
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor{0.5f, 0.55f, 0.6f, 1.0f};
    float fogStartDistance = 10.0f; ///< metres
    float fogEndDistance = 60.0f;   ///< metres
    float fogDensity = 0.02f;       ///< per metre
    SkyMaterial skybox;

    Environment ToEnvironment() const;
    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeInfo<RenderSettings>& t);
};

} // namespace kestrel
