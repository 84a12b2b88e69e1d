#pragma once
// Camera maths as pure functions, so picking, aiming and projecting can be tested without a GPU.
// Screen points are pixels from the bottom-left corner of the target; viewport points are 0..1 over
// the camera's own rectangle. The z of a projected point is its distance in metres in front of the
// camera (negative behind it).
#include <array>

#include "platform/math/Geometry.h"
#include "platform/math/Matrix4.h"
#include "platform/math/Vec2.h"
#include "platform/render/CameraDesc.h"

namespace kestrel {

/// Size in pixels of what the camera draws into (the screen or its render target).
struct PixelSize {
    int width = 1;
    int height = 1;
    bool operator==(const PixelSize&) const = default;
};

/// Pixel rectangle the camera covers inside its target.
struct PixelRect {
    int x = 0, y = 0, width = 1, height = 1;
};

PixelRect CameraPixelRect(const CameraDesc& cam, PixelSize target);
float CameraAspect(const CameraDesc& cam, PixelSize target);

/// World to the GL-style view space (right-handed, looking down -z): the engine's left-handed world
/// is mirrored in z here, which is the only place the handedness changes.
Matrix4 ViewMatrix(const Vec3& position, const Quat& rotation);
/// View space to OpenGL clip space.
Matrix4 ProjectionMatrix(const CameraDesc& cam, float aspect);
Matrix4 ViewProjection(const CameraView& view, PixelSize target);

Vec3 WorldToViewportPoint(const CameraView& view, PixelSize target, const Vec3& world);
Vec3 WorldToScreenPoint(const CameraView& view, PixelSize target, const Vec3& world);
/// The point at viewport (x, y) that lies `z` metres in front of the camera.
Vec3 ViewportToWorldPoint(const CameraView& view, PixelSize target, const Vec3& viewport);
/// A ray from the near plane through viewport (x, y).
Ray ViewportPointToRay(const CameraView& view, PixelSize target, Vec2 viewport);
Ray ScreenPointToRay(const CameraView& view, PixelSize target, Vec2 screen);
Vec2 ScreenToViewportPoint(const CameraView& view, PixelSize target, Vec2 screen);

/// Six planes with normals pointing inward (left, right, bottom, top, near, far).
struct Frustum {
    std::array<Plane, 6> planes;

    static Frustum FromViewProjection(const Matrix4& viewProjection);
    /// False only when the box lies wholly outside one plane; a box across a corner may still pass.
    bool Intersects(const Bounds& box) const;
    bool Contains(const Vec3& point) const;
};

/// The world-space box of an object-space box carried by a transform.
Bounds TransformBounds(const Bounds& local, const Matrix4& m);

} // namespace kestrel
