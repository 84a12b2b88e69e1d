#pragma once
#include "platform/render/Lighting.h"
#include "platform/render/RenderComponent.h"

namespace kestrel {

template <class T> class TypeInfo;

enum class LightShadows : uint8_t { None, Hard, Soft };

/// A light on a game object: it shines along the object's forward (+z) for directional and spot types.
class Light final : public RenderComponent {
public:
    LightType type = LightType::Point;
    Color color = Color::White();
    float intensity = 1.0f;
    float range = 10.0f;       ///< metres
    float spotAngle = 30.0f;   ///< full cone, degrees
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f; ///< 0..1

    void Collect(RenderContext& ctx) override;
    static void Reflect(TypeInfo<Light>& t);
};

} // namespace kestrel
