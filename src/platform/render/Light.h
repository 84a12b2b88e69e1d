#pragma once
#include "platform/render/Lighting.h"
#include "platform/render/RenderComponent.h"

namespace kestrel {

template <class T> class TypeInfo;

enum class LightShadows : uint8_t { None, Hard, Soft };

/// A light on a game object: it shines along the object's forward (+z) for directional and spot types.
class Light final : public RenderComponent {
public:
    /// Kind, colour, reach and shadow strength as the renderer takes them (data names them flat); the
    /// pose and whether it casts shadows are filled in each frame.
    LightDesc desc;
    /// The renderer only knows on or off; hard and soft are kept for the data.
    LightShadows shadows = LightShadows::None;

    void Collect(RenderContext& ctx) override;
    static void Reflect(TypeInfo<Light>& t);
};

} // namespace kestrel
