/*
 * Three-float vector arithmetic that the rotation and navigation code builds on. The operations
 * work on their operands alone and share no state. Helpers that divide by a length test it first
 * and fall back to a zero vector, a zero angle or the target, while the plain division operators
 * leave that check to the caller.
 */
#pragma once
#include "platform/math/MathUtil.h"

namespace kestrel {

/// A point or direction. The engine is left-handed: +x right, +y up, +z forward; units are metres.
struct Vec3 {
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    // Exact comparison with no tolerance: computed values can differ in the last bit, and a NaN
    // component makes a vector unequal to itself.
    constexpr bool operator==(const Vec3&) const = default;
    // An index other than 0 or 1 reaches z; there is no range check.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
    Vec3 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? *this / m : Vec3{};
    }
    void Normalize() { *this = Normalized(); }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Argument order fixes the sign: Right x Up gives Forward, Up x Right gives Back.
    static constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Distance(const Vec3& a, const Vec3& b) { return (a - b).Magnitude(); }
    static Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    static constexpr Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
    static Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
        Vec3 d = target - current;
        float m = d.Magnitude();
        // Returning target itself lands on it exactly, with no rounding left over. The zero test
        // avoids dividing by m when maxDelta is negative.
        if (m <= maxDelta || m == 0.0f) return target;
        return current + d / m * maxDelta;
    }
    static Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
        float sq = v.SqrMagnitude();
        return sq > maxLength * maxLength ? v.Normalized() * maxLength : v;
    }
    // Dividing by the squared length means onNormal need not be unit: (3, 4, 0) onto (0, 2, 0) is
    // 8 / 4 = 2 times the normal, (0, 4, 0).
    static Vec3 Project(const Vec3& v, const Vec3& onNormal) {
        float sq = onNormal.SqrMagnitude();
        return sq < 1e-12f ? Vec3{} : onNormal * (Dot(v, onNormal) / sq);
    }
    static Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) { return v - Project(v, planeNormal); }
    // The normal must be unit length, as nothing here divides by its size. (1, -1, 0) off (0, 1,
    // 0) gives (1, 1, 0).
    static Vec3 Reflect(const Vec3& dir, const Vec3& normal) { return dir - normal * (2.0f * Dot(dir, normal)); }
    /// Unsigned angle between two directions in degrees.
    static float Angle(const Vec3& from, const Vec3& to) {
        float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        // Rounding can carry the ratio past 1, where acos returns NaN.
        return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRad2Deg;
    }
    /// Signed angle around `axis` in degrees.
    static float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
        float a = Angle(from, to);
        // Forward to Right about Up gives +90, the same sense as yaw. Parallel or opposite vectors
        // have no cross product to take a sign from.
        return Dot(axis, Cross(from, to)) < 0.0f ? -a : a;
    }
    // Works per component, so the result may equal neither input: (1, 5, 2) and (3, 4, 2) give (1,
    // 4, 2).
    static constexpr Vec3 Min(const Vec3& a, const Vec3& b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static constexpr Vec3 Max(const Vec3& a, const Vec3& b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }

    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
    static constexpr Vec3 Up() { return {0, 1, 0}; }
    static constexpr Vec3 Down() { return {0, -1, 0}; }
    static constexpr Vec3 Forward() { return {0, 0, 1}; }
    static constexpr Vec3 Back() { return {0, 0, -1}; }
    static constexpr Vec3 Right() { return {1, 0, 0}; }
    static constexpr Vec3 Left() { return {-1, 0, 0}; }
};

constexpr Vec3 operator*(float s, const Vec3& v) { return v * s; }

} // namespace kestrel
