/*
 * Runs ray, line, sphere and box casts, overlaps and collider edits against small hand-placed
 * scenes whose answers can be worked out on paper. The fixture places four static colliders along
 * +z before each test that uses it, and two tests build their own mesh or two-collider body
 * instead. Queries without a filter see triggers but skip layer 2, while the Solid filter drops
 * triggers. Output variables are reused within a test, so each check reads the result of the
 * latest query and the order of statements matters.
 */
#include <cmath>
#include <limits>

#include "PhysicsFixture.h"

using namespace kestrel;
using namespace kestrel::physics;
using namespace kestrel::physics::test;

namespace {

// A layer index, not a mask: colliders take it as is, while filters need 1u << kWall.
constexpr int kWall = 13;

// Along +z from the origin: a trigger ball (face at 1.5), box A (face at 4), a small box on
// "Ignore Raycast" (face at 6.75) and box B on the wall layer (face at 9).
struct QueryScene : PhysicsFixture {
    ColliderId trigger, boxA, ignored, boxB;
    void SetUp() override {
        // The object ids do not follow creation order: object 12 is made before object 10. The
        // overlap test depends on this to tell sorting by object from sorting by creation.
        trigger = StaticSphere(12, {0, 0, 2}, 0.5f, 0, true);
        // Sizes here are full edge lengths, so the near face is at 5 - 2 / 2 = 4. BoxCast and
        // OverlapBox take half extents instead.
        boxA = StaticBox(10, {0, 0, 5}, {2, 2, 2});
        ignored = StaticBox(13, {0, 0, 7}, {0.5f, 0.5f, 0.5f}, 2);
        boxB = StaticBox(11, {0, 0, 10}, {2, 2, 2}, kWall);
    }
    // An explicit mask replaces the default one rather than adding to it, so Solid(1u) sees layer
    // 0 alone.
    static QueryFilter Solid(uint32_t mask = kDefaultQueryLayers) { return {mask, QueryTriggers::Ignore}; }
};

} // namespace

TEST_F(QueryScene, RaycastReportsTheNearestHitWithPointNormalAndOwner) {
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider, trigger) << "queries hit triggers unless told otherwise";
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);

    // If distance were counted in lengths of the direction vector, this hit would come back as 4 /
    // 7 instead of 4.
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 7}, 100, hit, Solid())) << "direction need not be unit length";
    EXPECT_EQ(hit.collider, boxA);
    EXPECT_EQ(hit.objectId, 10u);
    // Box A is static and attached to no body, so the hit carries an invalid body id.
    EXPECT_FALSE(hit.body.valid());
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    ExpectNear(hit.point, {0, 0, 4});
    ExpectNear(hit.normal, {0, 0, -1});

    // The trigger at 1.5 is within reach but filtered out, and box A's face at 4 lies just past
    // the limit.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 3.9f, hit, Solid())) << "stops at maxDistance";
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, Solid(1u << kWall)));
    EXPECT_EQ(hit.collider, boxB);
    EXPECT_NEAR(hit.distance, 9.0f, 1e-3f);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity(), hit, Solid()));
    EXPECT_EQ(hit.collider, boxA) << "an infinite distance is allowed";
}

TEST_F(QueryScene, RaycastAllSortsNearestFirstAndFiltersLikeRaycast) {
    std::vector<RaycastHit> hits;
    ASSERT_EQ(world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, hits), 3);
    EXPECT_EQ(hits[0].collider, trigger);
    EXPECT_EQ(hits[1].collider, boxA);
    EXPECT_EQ(hits[2].collider, boxB);
    EXPECT_NEAR(hits[2].distance, 9.0f, 1e-3f);

    // The count is again 3 but the set differs: the trigger drops out and the layer 2 box comes in
    // between A and B.
    ASSERT_EQ(world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, hits, Solid(kAllLayers)), 3);
    EXPECT_EQ(hits[1].collider, ignored) << "an explicit mask can include Ignore Raycast";
    EXPECT_NEAR(hits[1].distance, 6.75f, 1e-3f);

    // At y = 5 the ray passes over everything. The buffer still holds three hits from the call
    // above, which gives the emptiness check its meaning.
    EXPECT_EQ(world.RaycastAll({0, 5, 0}, {0, 0, 1}, 100, hits), 0);
    EXPECT_TRUE(hits.empty()) << "the buffer is cleared";
}

TEST_F(QueryScene, LinecastStopsAtItsEnd) {
    RaycastHit hit;
    EXPECT_FALSE(world.Linecast({0, 0, 0}, {0, 0, 3.5f}, hit, Solid()));
    EXPECT_TRUE(world.Linecast({0, 0, 0}, {0, 0, 3.5f}, hit)) << "but crosses the trigger";
    ASSERT_TRUE(world.Linecast({0, 0, 0}, {0, 0, 4.5f}, hit, Solid()));
    EXPECT_EQ(hit.collider, boxA);
    // Coming from z = 20 the segment meets box B's far face at z = 11, so the normal points to +z.
    ASSERT_TRUE(world.Linecast({0, 0, 20}, {0, 0, 0}, hit, Solid()));
    EXPECT_EQ(hit.collider, boxB) << "from the far side the wall box comes first";
    ExpectNear(hit.normal, {0, 0, 1});
}

TEST_F(QueryScene, SphereAndBoxCastsReachFacesByTheirSize) {
    RaycastHit hit;
    ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 100, hit, Solid()));
    EXPECT_EQ(hit.collider, boxA);
    // The distance is how far the centre travels, 4 - 0.5, while the hit point lies on the face
    // itself.
    EXPECT_NEAR(hit.distance, 3.5f, 0.01f);
    ExpectNear(hit.point, {0, 0, 4}, 0.01f);
    ExpectNear(hit.normal, {0, 0, -1}, 0.01f);

    // Box A spans x in [-1, 1]: a ball of radius 0.5 grazes it from x = 1.4 and misses from 1.6.
    EXPECT_TRUE(world.SphereCast({1.4f, 0, 0}, 0.5f, {0, 0, 1}, 100, hit, Solid(1u)));
    EXPECT_FALSE(world.SphereCast({1.6f, 0, 0}, 0.5f, {0, 0, 1}, 100, hit, Solid(1u)));

    ASSERT_TRUE(world.BoxCast({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, Quat::Identity(), 100, hit, Solid()));
    EXPECT_NEAR(hit.distance, 3.5f, 0.01f);
    // Turned 45 degrees about y, the box leads with an edge 0.707 ahead of its centre.
    ASSERT_TRUE(world.BoxCast({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, Quat::Euler(0, 45, 0), 100, hit, Solid()));
    EXPECT_NEAR(hit.distance, 4.0f - std::sqrt(0.5f), 0.01f);
    EXPECT_FALSE(world.BoxCast({0, 3, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, Quat::Identity(), 100, hit, Solid()));
}

TEST_F(QueryScene, CastsIgnoreWhatTheyStartInside) {
    RaycastHit hit;
    // The ball starts at the centre of box A. With all layers in the mask, the next thing ahead is
    // the small layer 2 box.
    ASSERT_TRUE(world.SphereCast({0, 0, 5}, 0.5f, {0, 0, 1}, 100, hit, Solid(kAllLayers)));
    EXPECT_NE(hit.collider, boxA);
}

TEST_F(QueryScene, OverlapsFindTouchingCollidersInObjectOrder) {
    std::vector<ColliderId> found;
    // The sphere covers z from 1.4 to 4.6. The ball ends at 2.5 and box A starts at 4, so both are
    // touched; a radius of 0.4 reaches neither.
    ASSERT_EQ(world.OverlapSphere({0, 0, 3}, 1.6f, found), 2);
    EXPECT_EQ(found[0], boxA) << "object 10 before object 12";
    EXPECT_EQ(found[1], trigger);
    EXPECT_EQ(world.OverlapSphere({0, 0, 3}, 1.6f, found, Solid()), 1);
    EXPECT_EQ(world.OverlapSphere({0, 0, 3}, 0.4f, found), 0);
    EXPECT_EQ(world.OverlapSphere({0, 0, 5}, 0.1f, found), 1) << "a sphere inside a box overlaps it";

    // A long thin box beside A reaches it only when turned across.
    EXPECT_EQ(world.OverlapBox({2, 0, 5}, {0.2f, 0.2f, 3}, Quat::Identity(), found), 0);
    // Unturned, the box spans x from 1.8 to 2.2 and A ends at x = 1. Turned, its half length of 3
    // lies along x and reaches down to -1.
    ASSERT_EQ(world.OverlapBox({2, 0, 5}, {0.2f, 0.2f, 3}, Quat::Euler(0, 90, 0), found), 1);
    EXPECT_EQ(found[0], boxA);

    EXPECT_TRUE(world.CheckSphere({0, 0, 9.5f}, 0.6f));
    // The sphere spans z from 8.9 to 10.1 and touches only box B, which is not on layer 0.
    EXPECT_FALSE(world.CheckSphere({0, 0, 9.5f}, 0.6f, Solid(1u)));
    EXPECT_FALSE(world.CheckSphere({5, 5, 5}, 1.0f));
}

TEST_F(QueryScene, LayerAndEnableChangesApplyToTheNextQuery) {
    RaycastHit hit;
    world.SetColliderLayer(boxA, 2);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, Solid()));
    EXPECT_EQ(hit.collider, boxB);
    // The layer is put back first, so that the next miss can only come from the collider being
    // disabled.
    world.SetColliderLayer(boxA, 0);
    world.SetColliderEnabled(boxA, false);
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, Solid()));
    EXPECT_EQ(hit.collider, boxB);
    world.SetColliderEnabled(boxA, true);
    // Moved to z = 3, box A has its near face at 2.
    world.SetColliderPose(boxA, {0, 0, 3}, Quat::Identity());
    ASSERT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit, Solid()));
    EXPECT_EQ(hit.collider, boxA);
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
}

TEST_F(PhysicsFixture, MeshGroundAnswersRaysAndSweepsFromBothSides) {
    auto mesh = std::make_shared<MeshData>();
    mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    // Both triangles are wound so that their normals point up. They share the diagonal x = z, and
    // the rays, the sweep and the overlaps below all land on that seam.
    mesh->indices = {0, 2, 1, 0, 3, 2};
    ColliderDesc d;
    d.shape = ShapeDesc::Mesh(mesh);
    d.objectId = 5;
    ColliderId ground = world.CreateCollider(d);
    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({1, 5, 1}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    ExpectNear(hit.normal, {0, 1, 0});
    // From below, the ray meets the back of the triangles and must still hit.
    ASSERT_TRUE(world.Raycast({1, -5, 1}, {0, 1, 0}, 100, hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    ASSERT_TRUE(world.SphereCast({1, 5, 1}, 0.5f, {0, -1, 0}, 100, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 0.01f);
    std::vector<ColliderId> found;
    // The sphere touches both triangles, yet the mesh is one collider and is counted once.
    EXPECT_EQ(world.OverlapSphere({3, 0.3f, 3}, 0.4f, found), 1);
    EXPECT_EQ(world.OverlapSphere({3, 0.5f, 3}, 0.4f, found), 0);
}

TEST_F(PhysicsFixture, CollidersOfOneBodyAreTellableApartByQueries) {
    BodyDesc bd;
    bd.objectId = 20;
    bd.position = {0, 0, 5};
    bd.useGravity = false;
    BodyId body = world.CreateBody(bd);
    ColliderDesc left, right;
    left.shape = right.shape = ShapeDesc::Box({1, 1, 1});
    left.objectId = 21;
    right.objectId = 22;
    right.layer = kWall;
    ColliderId l = world.CreateCollider(left), r = world.CreateCollider(right);
    // The offset is relative to the body: this box is centred at (-2, 0, 5), with its near face at
    // z = 4.5.
    world.AttachCollider(l, body, {-2, 0, 0});
    world.AttachCollider(r, body, {2, 0, 0});

    RaycastHit hit;
    ASSERT_TRUE(world.Raycast({2, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider, r);
    EXPECT_EQ(hit.body, body);
    // The hit names the collider's own object, 22, not the body's object, 20.
    EXPECT_EQ(hit.objectId, 22u);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_FALSE(world.Raycast({2, 0, 0}, {0, 0, 1}, 100, hit, {1u, QueryTriggers::Ignore})) << "child on another layer";
    ASSERT_TRUE(world.SphereCast({-2, 0, 0}, 0.25f, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.collider, l);
    std::vector<ColliderId> found;
    ASSERT_EQ(world.OverlapSphere({-2, 0, 5}, 0.2f, found), 1);
    EXPECT_EQ(found[0], l);

    // No simulation step runs in between, so the attached colliders must follow the body at once:
    // 8 - 0.5 = 7.5.
    world.TeleportBody(body, {0, 0, 8}, Quat::Identity());
    ASSERT_TRUE(world.Raycast({2, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f) << "a teleport is seen by the next query";
}

TEST_F(QueryScene, BadQueriesWarnAndFindNothing) {
    RaycastHit hit;
    std::vector<RaycastHit> hits;
    std::vector<ColliderId> found;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        bool result;
    };
    // The log has to exist before the table below, because the queries run while the array is
    // being initialised.
    WarningLog log;
    Case cases[] = {
        {"zero direction", world.Raycast({0, 0, 0}, {0, 0, 0}, 10, hit)},
        {"negative distance", world.Raycast({0, 0, 0}, {0, 0, 1}, -1, hit)},
        {"NaN distance", world.Raycast({0, 0, 0}, {0, 0, 1}, nan, hit)},
        {"NaN origin", world.Raycast({nan, 0, 0}, {0, 0, 1}, 10, hit)},
        {"all, zero direction", world.RaycastAll({0, 0, 0}, {0, 0, 0}, 10, hits) > 0},
        {"sphere radius", world.SphereCast({0, 0, 0}, -1, {0, 0, 1}, 10, hit)},
        {"sphere direction", world.SphereCast({0, 0, 0}, 1, {0, 0, 0}, 10, hit)},
        {"box extents", world.BoxCast({0, 0, 0}, {0, 1, 1}, {0, 0, 1}, Quat::Identity(), 10, hit)},
        {"overlap radius", world.OverlapSphere({0, 0, 5}, nan, found) > 0},
        {"overlap box", world.OverlapBox({0, 0, 5}, {-1, 1, 1}, Quat::Identity(), found) > 0},
        {"check centre", world.CheckSphere({nan, 0, 0}, 1)},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.result) << c.what;
    // One warning per bad query: a silent rejection or a doubled message would both break the
    // count.
    EXPECT_EQ(log.messages.size(), std::size(cases));
    EXPECT_TRUE(log.Contains("Raycast with a zero direction"));
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 100, hit)) << "the world is unharmed";
}
