#include <gtest/gtest.h>

#include "platform/render/CameraMath.h"

using namespace kestrel;

namespace {

constexpr PixelSize kScreen{800, 600};

CameraView Camera(Vec3 pos = {}, Quat rot = Quat::Identity(), float fov = 90.0f) {
    CameraView v;
    v.position = pos;
    v.rotation = rot;
    v.desc.fieldOfView = fov;
    v.desc.nearClip = 0.1f;
    v.desc.farClip = 100.0f;
    return v;
}

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(CameraMath, WorldToScreenOfKnownPoints) {
    // 90 degrees vertical: at depth d the view is d tall in each half; aspect 4:3 widens x.
    const CameraView cam = Camera();
    struct Case {
        Vec3 world;
        Vec3 screen;
    } cases[] = {
        {{0, 0, 10}, {400, 300, 10}},           // straight ahead: the centre, 10 m deep
        {{0, 10, 10}, {400, 600, 10}},          // top edge
        {{-10, -10, 10}, {400 - 300, 0, 10}},   // left is -x (left-handed), bottom edge
        {{40.0f / 3.0f, 0, 10}, {800, 300, 10}}, // right edge
        {{5, 0, 5}, {700, 300, 5}},
    };
    for (const Case& c : cases) ExpectNear(WorldToScreenPoint(cam, kScreen, c.world), c.screen, 0.05f);
    // Behind the camera the depth is negative, which is how callers reject it.
    EXPECT_LT(WorldToScreenPoint(cam, kScreen, {0, 0, -3}).z, 0.0f);
}

TEST(CameraMath, ScreenFollowsTheCameraTransformAndViewportRect) {
    // Turned right by 90 degrees the camera looks along +x; its right is -z.
    CameraView cam = Camera({1, 2, 3}, Quat::Euler(0, 90, 0));
    ExpectNear(WorldToViewportPoint(cam, kScreen, {11, 2, 3}), {0.5f, 0.5f, 10});
    EXPECT_GT(WorldToViewportPoint(cam, kScreen, {11, 2, 0}).x, 0.5f);
    // A camera drawing into the right half of the screen maps its centre to x = 600.
    cam.desc.viewport = {0.5f, 0, 0.5f, 1};
    ExpectNear(WorldToScreenPoint(cam, kScreen, {11, 2, 3}), {600, 300, 10}, 0.05f);
}

TEST(CameraMath, ViewportRaysPassThroughTheProjectedPoint) {
    const CameraView cams[] = {Camera({0, 1.7f, 0}, Quat::Euler(15, -30, 0), 60), Camera({3, 0, -2}, Quat::Euler(-40, 170, 0), 75)};
    const Vec3 points[] = {{2, 1, 8}, {-3, 0.5f, 4}, {0.2f, 3, 12}, {-8, -2, -10}};
    for (const CameraView& cam : cams)
        for (const Vec3& p : points) {
            Vec3 v = WorldToViewportPoint(cam, kScreen, p);
            if (v.z <= cam.desc.nearClip) continue;
            Ray ray = ViewportPointToRay(cam, kScreen, {v.x, v.y});
            // The ray starts on the near plane and reaches the point.
            EXPECT_NEAR(Vec3::Dot(ray.origin - cam.position, cam.rotation * Vec3::Forward()), cam.desc.nearClip, 1e-4f);
            Vec3 toPoint = p - ray.origin;
            ExpectNear(ray.GetPoint(toPoint.Magnitude()), p, 2e-3f);
            ExpectNear(ViewportToWorldPoint(cam, kScreen, v), p, 2e-3f);
        }
    // The centre ray is the camera's forward, as guns aim through viewport (0.5, 0.5).
    const CameraView& cam = cams[0];
    ExpectNear(ViewportPointToRay(cam, kScreen, {0.5f, 0.5f}).direction, cam.rotation * Vec3::Forward());
    Ray r = ScreenPointToRay(cam, kScreen, {400, 300});
    ExpectNear(r.direction, cam.rotation * Vec3::Forward());
}

TEST(CameraMath, OrthographicCamerasProjectWithoutPerspective) {
    CameraView cam = Camera({0, 20, 0}, Quat::Euler(90, 0, 0));
    cam.desc.orthographic = true;
    cam.desc.orthographicSize = 10.0f;
    cam.desc.aspectOverride = 1.0f;
    // Looking straight down, +z of the world is up on the screen at any depth.
    ExpectNear(WorldToViewportPoint(cam, kScreen, {0, 0, 10}), {0.5f, 1.0f, 20});
    ExpectNear(WorldToViewportPoint(cam, kScreen, {5, 15, 0}), {0.75f, 0.5f, 5});
    Ray a = ViewportPointToRay(cam, kScreen, {0, 0}), b = ViewportPointToRay(cam, kScreen, {1, 1});
    ExpectNear(a.direction, Vec3::Down());
    ExpectNear(b.direction, Vec3::Down());
    ExpectNear(a.origin, {-10, 19.9f, -10});
}

TEST(CameraMath, FrustumCullsOnlyWhatLiesOutside) {
    const CameraView cam = Camera({}, Quat::Identity(), 60);
    const Frustum f = Frustum::FromViewProjection(ViewProjection(cam, kScreen));
    struct Case {
        Bounds box;
        bool visible;
    } cases[] = {
        {Bounds({0, 0, 10}, {1, 1, 1}), true},
        {Bounds({0, 0, -10}, {1, 1, 1}), false},     // behind
        {Bounds({0, 0, 150}, {1, 1, 1}), false},     // past the far clip
        {Bounds({40, 0, 10}, {1, 1, 1}), false},     // off to the right
        {Bounds({0, 0, 0}, {0.5f, 0.5f, 0.5f}), true}, // around the eye, across the near plane
        {Bounds({0, 0, 50}, {400, 1, 1}), true},     // a long wall crossing the whole view
    };
    for (const Case& c : cases) EXPECT_EQ(f.Intersects(c.box), c.visible) << c.box.center.x << "," << c.box.center.z;
    EXPECT_TRUE(f.Contains({0, 0, 1}));
    EXPECT_FALSE(f.Contains({0, 0, 0.05f}));
}

TEST(CameraMath, TransformedBoundsEncloseTheRotatedBox) {
    Matrix4 m = Matrix4::TRS({1, 0, 0}, Quat::Euler(0, 45, 0), {2, 1, 1});
    Bounds b = TransformBounds(Bounds({0, 0, 0}, {1, 1, 1}), m);
    const float half = (1.0f + 0.5f) * std::sqrt(0.5f); // (1 + 0.5) * cos 45
    ExpectNear(b.center, {1, 0, 0});
    ExpectNear(b.extents, {half, 0.5f, half});
}
