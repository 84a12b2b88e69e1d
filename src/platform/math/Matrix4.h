#pragma once
#include "platform/math/Quat.h"

namespace kestrel {

/// 4x4 matrix, column-major (m[col*4 + row]) so it uploads to OpenGL as it is.
struct Matrix4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Matrix4 Identity() { return {}; }
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    Matrix4 operator*(const Matrix4& o) const;
    Vec3 MultiplyPoint3x4(const Vec3& p) const;   ///< affine part only
    Vec3 MultiplyVector(const Vec3& v) const;     ///< rotation and scale only
    Matrix4 Inverse() const;
    Matrix4 Transposed() const;

    static Matrix4 Translate(const Vec3& t);
    static Matrix4 Rotate(const Quat& q);
    static Matrix4 Scale(const Vec3& s);
    static Matrix4 TRS(const Vec3& t, const Quat& r, const Vec3& s);
    /// OpenGL clip space from a right-handed view space looking down -z; fovY in degrees.
    static Matrix4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
};

} // namespace kestrel
