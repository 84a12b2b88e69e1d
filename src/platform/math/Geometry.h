/*
 * Value types for box tests and for casting rays against planes. Bounds derives its corners from
 * centre and half-size on demand, while Ray and Plane normalise their vectors on construction so
 * that distances come out in world units.
 */
#pragma once
// Bounds, rays and planes.
#include "platform/math/Vec3.h"

namespace kestrel {

/// Axis-aligned box given by centre and half-size.
struct Bounds {
    Vec3 center;
    Vec3 extents;

    constexpr Bounds() = default;
    // Takes the full size and stores half: a size of (2, 4, 6) becomes extents (1, 2, 3).
    constexpr Bounds(const Vec3& c, const Vec3& size) : center(c), extents(size * 0.5f) {}
    constexpr Vec3 size() const { return extents * 2.0f; }
    constexpr Vec3 min() const { return center - extents; }
    constexpr Vec3 max() const { return center + extents; }
    constexpr bool Contains(const Vec3& p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // The boxes overlap when their ranges meet on all three axes; touching faces count.
    constexpr bool Intersects(const Bounds& o) const {
        Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    // Grows through the corners and never shrinks: an x range of 0 to 2 given p.x = 4 becomes
    // centre 2, extent 2.
    void Encapsulate(const Vec3& p) {
        Vec3 lo = Vec3::Min(min(), p), hi = Vec3::Max(max(), p);
        center = (lo + hi) * 0.5f;
        extents = (hi - lo) * 0.5f;
    }
    Vec3 ClosestPoint(const Vec3& p) const {
        Vec3 lo = min(), hi = max();
        return {Clamp(p.x, lo.x, hi.x), Clamp(p.y, lo.y, hi.y), Clamp(p.z, lo.z, hi.z)};
    }
};

struct Ray {
    Vec3 origin;
    Vec3 direction{0, 0, 1}; ///< unit length

    constexpr Ray() = default;
    Ray(const Vec3& o, const Vec3& d) : origin(o), direction(d.Normalized()) {}
    constexpr Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    Vec3 normal{0, 1, 0};
    float distance = 0.0f; ///< signed distance of the origin along the normal

    constexpr Plane() = default;
    // normal must stay declared before distance, since distance is computed from the normalised
    // member. An up-facing plane through (0, 5, 0) stores -5.
    Plane(const Vec3& n, const Vec3& point) : normal(n.Normalized()), distance(-Vec3::Dot(normal, point)) {}
    float GetDistanceToPoint(const Vec3& p) const { return Vec3::Dot(normal, p) + distance; }
    bool GetSide(const Vec3& p) const { return GetDistanceToPoint(p) > 0.0f; }
    /// Distance along the ray to the plane; false when parallel or behind.
    bool Raycast(const Ray& ray, float& enter) const {
        float vdot = Vec3::Dot(ray.direction, normal);
        // From (0, 10, 0) straight down to the plane y = 5, vdot is -1 and ndot is -5, so enter is
        // 5.
        float ndot = -Vec3::Dot(ray.origin, normal) - distance;
        if (std::fabs(vdot) < 1e-8f) {
            enter = 0.0f;
            return false;
        }
        enter = ndot / vdot;
        return enter > 0.0f;
    }
};

} // namespace kestrel
