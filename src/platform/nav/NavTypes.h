#pragma once
// Small value types shared by the navigation API.
#include <cstdint>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/math/Vec3.h"

namespace kestrel {

/// Area type of a triangle or polygon. 0 blocks (never walkable); 1..15 are walkable area types.
using NavArea = uint8_t;
inline constexpr NavArea kNavNotWalkable = 0;
inline constexpr NavArea kNavWalkable = 1;
inline constexpr NavArea kNavMaxArea = 15;

/// One bit per area type (bit n = area n).
using NavAreaMask = uint16_t;
inline constexpr NavAreaMask kNavAllAreas = 0xffff;

/// A point found on the navigation mesh.
struct NavHit {
    Vec3 position;
    /// Straight-line distance from the queried point, metres.
    float distance = 0.0f;
    NavArea area = kNavWalkable;
};

enum class NavPathStatus : uint8_t {
    /// The path reaches the target.
    Complete,
    /// The target is unreachable; the path ends at the reachable point nearest to it.
    Partial,
    /// No path: start or target is off the mesh, or the input was not a valid point.
    Invalid,
};

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    /// Start, turning points, end. Empty when Invalid.
    std::vector<Vec3> corners;

    /// Length along the corners, metres.
    float Length() const {
        float sum = 0.0f;
        for (size_t i = 1; i < corners.size(); ++i) sum += Vec3::Distance(corners[i - 1], corners[i]);
        return sum;
    }
};

/// A handle to a crowd agent: a handle to a removed agent stays dead even after its slot is reused.
using NavAgentId = Handle<struct NavAgentTag>;

} // namespace kestrel
