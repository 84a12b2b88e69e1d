/*
 * Computes the lens-distortion mapping from screen point to source point on the CPU.
 */
#include "platform/render/PostProfile.h"

namespace kestrel {

Vec2 DistortUv(const LensDistortionSettings& s, Vec2 uv) {
    if (!s.enabled) return uv;
    const float k = Clamp(s.intensity, -100.0f, 100.0f) * 0.01f;
    const float scale = s.scale > 0.01f ? s.scale : 0.01f;
    Vec2 d = uv - s.center;
    float r2 = Vec2::Dot(d, d);
    // With intensity 100, centre 0.5 and uv (1, 0.5), r2 is 0.25 and the x offset 0.125, giving x
    // 0.875 at scale 1.
    Vec2 offset{d.x * r2 * k * Clamp01(s.xMultiplier), d.y * r2 * k * Clamp01(s.yMultiplier)};
    return s.center + (d - offset) / scale;
}

} // namespace kestrel
