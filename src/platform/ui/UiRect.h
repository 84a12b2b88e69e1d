#pragma once
#include "platform/math/Vec2.h"

namespace kestrel {

/// An axis-aligned rectangle; y grows upward (origin bottom left, like the pointer position).
struct UiRect {
    Vec2 min;
    Vec2 size;

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    /// Min edges inclusive, max edges exclusive, so neighbouring rects never both claim a point.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y; }
    bool operator==(const UiRect&) const = default;
};

} // namespace kestrel
