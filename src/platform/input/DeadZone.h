#pragma once
#include "platform/math/Vec2.h"

namespace kestrel {

/// Radial dead zone for a stick value: zero up to `deadZone` (share of full deflection), then rising
/// from zero to length 1 at full deflection, clamped there. Rescaling past the zone keeps fine aim
/// possible instead of jumping straight to the zone's edge value.
inline Vec2 ApplyDeadZone(Vec2 v, float deadZone) {
    float m = v.Magnitude();
    float dz = Clamp(deadZone, 0.0f, 0.99f);
    if (m <= dz) return {};
    float k = (std::min(m, 1.0f) - dz) / (1.0f - dz);
    return v * (k / m);
}

} // namespace kestrel
