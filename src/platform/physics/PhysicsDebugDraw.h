#pragma once
// What the renderer's debug overlay draws for physics: collider wireframes and contact points with
// their normals. Plain data, so it can be built headless and checked in tests.
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vec3.h"

namespace kestrel::physics {

struct PhysicsDebugDraw {
    struct Line {
        Vec3 from, to;
        Color color;
    };
    struct Point {
        Vec3 position;
        Color color;
        float size = 0.05f; ///< metres
    };
    std::vector<Line> lines;
    std::vector<Point> points;

    void Clear() {
        lines.clear();
        points.clear();
    }
};

} // namespace kestrel::physics
