/*
 * Converts between world, viewport and screen points and builds the matrices and culling volumes
 * for a camera. Projection goes through ViewProjection and a divide by w; the way back skips
 * matrix inversion and scales a camera-space point by HalfExtent, then rotates and moves it into
 * the world. Both directions take their aspect from CameraAspect, which keeps them consistent.
 * Camera-local points here have +z forward; only ViewMatrix flips that sign. The functions keep no
 * state.
 */
#include "platform/render/CameraMath.h"

#include <cmath>

namespace kestrel {
namespace {

struct Vec4 {
    float x, y, z, w;
};

// Treats p as a point with w = 1 and returns the resulting w undivided, because the caller needs
// it for the perspective divide.
Vec4 Mul(const Matrix4& m, const Vec3& p) {
    return {m.At(0, 0) * p.x + m.At(0, 1) * p.y + m.At(0, 2) * p.z + m.At(0, 3),
            m.At(1, 0) * p.x + m.At(1, 1) * p.y + m.At(1, 2) * p.z + m.At(1, 3),
            m.At(2, 0) * p.x + m.At(2, 1) * p.y + m.At(2, 2) * p.z + m.At(2, 3),
            m.At(3, 0) * p.x + m.At(3, 1) * p.y + m.At(3, 2) * p.z + m.At(3, 3)};
}

// Half extents of the view at one metre in front of a perspective camera, or of the whole view of an
// orthographic one.
Vec2 HalfExtent(const CameraDesc& cam, float aspect) {
    if (cam.orthographic) return {cam.orthographicSize * aspect, cam.orthographicSize};
    // Half the vertical angle gives the height: 90 degrees gives tan 45 = 1, so an aspect of 2
    // yields (2, 1).
    float t = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
    return {t * aspect, t};
}

Vec3 ViewportToLocal(const CameraDesc& cam, float aspect, const Vec3& v) {
    Vec2 h = HalfExtent(cam, aspect);
    // Maps 0..1 to -1..1, so the viewport centre 0.5 lands on the view axis.
    float nx = v.x * 2.0f - 1.0f, ny = v.y * 2.0f - 1.0f;
    if (cam.orthographic) return {nx * h.x, ny * h.y, v.z};
    // A perspective view widens with distance, hence the factor v.z; at z = 0 every viewport point
    // collapses onto the camera position.
    return {nx * h.x * v.z, ny * h.y * v.z, v.z};
}

} // namespace

PixelRect CameraPixelRect(const CameraDesc& cam, PixelSize target) {
    const ViewRect& r = cam.viewport;
    float x0 = Clamp01(r.x), y0 = Clamp01(r.y);
    float x1 = Clamp01(r.x + r.width), y1 = Clamp01(r.y + r.height);
    PixelRect p;
    p.x = int(std::lround(x0 * float(target.width)));
    p.y = int(std::lround(y0 * float(target.height)));
    // Edges are rounded, not sizes, so adjoining viewports share a border. On a target 101 wide,
    // halves meet at 51, giving widths 51 and 50. The minimum of 1 protects the divisions in
    // CameraAspect and ScreenToViewportPoint.
    p.width = std::max(1, int(std::lround(x1 * float(target.width))) - p.x);
    p.height = std::max(1, int(std::lround(y1 * float(target.height))) - p.y);
    return p;
}

float CameraAspect(const CameraDesc& cam, PixelSize target) {
    if (cam.aspectOverride > 0.0f) return cam.aspectOverride;
    PixelRect r = CameraPixelRect(cam, target);
    return float(r.width) / float(r.height);
}

Matrix4 ViewMatrix(const Vec3& position, const Quat& rotation) {
    // Inverts the camera pose: the position is removed first, then the rotation undone. The
    // conjugate is the inverse only for a unit quaternion, so it is normalised beforehand.
    Matrix4 worldToLocal = Matrix4::Rotate(rotation.Normalized().Conjugate()) * Matrix4::Translate(-position);
    return Matrix4::Scale({1, 1, -1}) * worldToLocal;
}

Matrix4 ProjectionMatrix(const CameraDesc& cam, float aspect) {
    // Keeps near above zero and far beyond near, since the projection divides by their difference;
    // near 0 becomes 0.0001.
    float nearClip = std::max(cam.nearClip, 1e-4f);
    float farClip = std::max(cam.farClip, nearClip + 1e-3f);
    if (cam.orthographic) {
        Vec2 h = HalfExtent(cam, aspect);
        return Matrix4::Ortho(-h.x, h.x, -h.y, h.y, nearClip, farClip);
    }
    return Matrix4::Perspective(cam.fieldOfView, aspect, nearClip, farClip);
}

Matrix4 ViewProjection(const CameraView& view, PixelSize target) {
    return ProjectionMatrix(view.desc, CameraAspect(view.desc, target)) * ViewMatrix(view.position, view.rotation);
}

Vec3 WorldToViewportPoint(const CameraView& view, PixelSize target, const Vec3& world) {
    Vec4 clip = Mul(ViewProjection(view, target), world);
    // Depth is taken from the camera's own frame because clip-space z is not in metres.
    Vec3 local = view.rotation.Normalized().Conjugate() * (world - view.position);
    // In perspective, w reaches zero on the plane through the camera; the substitute avoids
    // dividing by it. Behind the camera w is negative, which mirrors x and y, so callers should
    // check the sign of z.
    float w = std::fabs(clip.w) < 1e-12f ? 1e-12f : clip.w;
    return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, local.z};
}

Vec3 WorldToScreenPoint(const CameraView& view, PixelSize target, const Vec3& world) {
    Vec3 v = WorldToViewportPoint(view, target, world);
    PixelRect r = CameraPixelRect(view.desc, target);
    return {float(r.x) + v.x * float(r.width), float(r.y) + v.y * float(r.height), v.z};
}

Vec3 ViewportToWorldPoint(const CameraView& view, PixelSize target, const Vec3& viewport) {
    Vec3 local = ViewportToLocal(view.desc, CameraAspect(view.desc, target), viewport);
    return view.position + view.rotation.Normalized() * local;
}

Ray ViewportPointToRay(const CameraView& view, PixelSize target, Vec2 viewport) {
    const float aspect = CameraAspect(view.desc, target);
    const Quat rot = view.rotation.Normalized();
    Vec3 nearLocal = ViewportToLocal(view.desc, aspect, {viewport.x, viewport.y, view.desc.nearClip});
    // Perspective rays fan out from the camera, so the local point at one metre serves as the
    // direction; orthographic rays all run parallel to the view axis.
    Vec3 dirLocal = view.desc.orthographic ? Vec3::Forward() : ViewportToLocal(view.desc, aspect, {viewport.x, viewport.y, 1.0f});
    return Ray(view.position + rot * nearLocal, rot * dirLocal);
}

Vec2 ScreenToViewportPoint(const CameraView& view, PixelSize target, Vec2 screen) {
    PixelRect r = CameraPixelRect(view.desc, target);
    return {(screen.x - float(r.x)) / float(r.width), (screen.y - float(r.y)) / float(r.height)};
}

Ray ScreenPointToRay(const CameraView& view, PixelSize target, Vec2 screen) {
    return ViewportPointToRay(view, target, ScreenToViewportPoint(view, target, screen));
}

// A point is inside when -w <= x, y, z <= w in clip space. Each inequality becomes a plane by
// adding or subtracting a matrix row from the w row; row 3 plus row 0 gives x >= -w, the left
// side.
Frustum Frustum::FromViewProjection(const Matrix4& m) {
    Frustum f;
    auto row = [&](int r) { return std::array<float, 4>{m.At(r, 0), m.At(r, 1), m.At(r, 2), m.At(r, 3)}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    auto make = [](const std::array<float, 4>& a, const std::array<float, 4>& b, float s) {
        Vec3 n{a[0] + s * b[0], a[1] + s * b[1], a[2] + s * b[2]};
        float d = a[3] + s * b[3];
        float len = n.Magnitude();
        Plane p;
        // Dividing by the length turns plane distances into true lengths, which Intersects needs
        // to compare with the box extents.
        if (len > 1e-12f) {
            p.normal = n / len;
            p.distance = d / len;
        }
        return p;
    };
    f.planes = {make(r3, r0, 1), make(r3, r0, -1), make(r3, r1, 1), make(r3, r1, -1), make(r3, r2, 1), make(r3, r2, -1)};
    return f;
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Plane& p : planes) {
        // The box's half size along the plane normal. With normal (1, 0, 0) and extents.x = 2, a
        // centre at distance -1 still touches (-1 + 2 >= 0), while one at -3 is rejected.
        float reach = std::fabs(p.normal.x) * box.extents.x + std::fabs(p.normal.y) * box.extents.y +
                      std::fabs(p.normal.z) * box.extents.z;
        if (p.GetDistanceToPoint(box.center) + reach < 0.0f) return false;
    }
    return true;
}

bool Frustum::Contains(const Vec3& point) const {
    for (const Plane& p : planes)
        if (p.GetDistanceToPoint(point) < 0.0f) return false;
    return true;
}

Bounds TransformBounds(const Bounds& local, const Matrix4& m) {
    Bounds out;
    out.center = m.MultiplyPoint3x4(local.center);
    const Vec3& e = local.extents;
    // Absolute values add up each axis's largest contribution, so the result encloses the rotated
    // box: a unit half-extent cube turned 45 degrees about z reaches 1.414 in x and y.
    for (int r = 0; r < 3; ++r)
        out.extents[r] = std::fabs(m.At(r, 0)) * e.x + std::fabs(m.At(r, 1)) * e.y + std::fabs(m.At(r, 2)) * e.z;
    return out;
}

} // namespace kestrel
