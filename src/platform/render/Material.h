#pragma once
// How a surface is shaded. Greybox content is mostly flat colours, so a material is a small value:
// colour, optional texture, emission, transparency and the greybox grid.
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/render/Handles.h"

namespace kestrel {

enum class BlendMode : uint8_t {
    Opaque,      ///< depth-written, drawn front to back
    Transparent, ///< alpha blended (glass), drawn back to front after the opaque pass
    Additive,    ///< light-like effects (muzzle flashes, lasers)
};

struct MaterialDesc {
    Color color = Color::White();      ///< base colour; alpha is the opacity of transparent materials
    TextureHandle texture;             ///< optional; a render target's colour texture works too
    Vec2 textureScale{1, 1};           ///< uv tiling
    Color emission = Color::Black();   ///< added after lighting, so it glows in the dark and in fog
    BlendMode blend = BlendMode::Opaque;
    bool unlit = false;                ///< ignores lights and fog (screens, markers)
    bool doubleSided = false;
    float smoothness = 0.2f;           ///< 0..1: size and strength of the highlight
    /// World-space grid line spacing in metres (0: none). Greybox floors and walls carry it so scale
    /// and distance read at a glance.
    float gridSpacing = 0.0f;
    Color gridColor{0, 0, 0, 0.25f};   ///< rgb of the lines, alpha their strength
    int renderQueue = 0;               ///< tie-breaker within a blend mode; lower first
};

} // namespace kestrel
