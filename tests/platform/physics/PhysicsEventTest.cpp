/*
 * Checks the trigger and collision events that the physics world lists after each step. Tests
 * move, disable, resize or change the layer of colliders between steps and compare the next list
 * with the phases and object ids expected. The lists cover the latest step alone, so each has to
 * be read before stepping again. A pair that separates by moving or by a layer change gets an
 * exit, while a trigger pair that ends because a collider is disabled or destroyed gets none.
 */
#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"

using namespace kestrel;
using namespace kestrel::physics;
using namespace kestrel::physics::test;

namespace {

// The part of a trigger event that a test can predict; the defaulted comparison lets whole event
// lists be compared, order included.
struct Seen {
    ContactPhase phase;
    uint64_t trigger, other;
    bool operator==(const Seen&) const = default;
};

// A trigger box (object 50) at the origin and kinematic balls that are moved in and out of it.
struct TriggerScene : PhysicsFixture {
    ColliderId zone;
    // The zone reaches from -1 to 1 on each axis, sits on layer 0 and has no body.
    void SetUp() override { zone = StaticBox(50, {0, 0, 0}, {2, 2, 2}, 0, true); }

    // Kinematic, so the ball stays where it is put until MoveBody is called. The collider handle
    // is returned through the pointer when a test needs to disable, destroy or change the layer of
    // it.
    BodyId Ball(uint64_t object, const Vec3& at, ColliderId* collider = nullptr) {
        BodyDesc b;
        b.objectId = object;
        b.name = "ball";
        b.position = at;
        b.isKinematic = true;
        BodyId body = world.CreateBody(b);
        ColliderDesc c;
        c.shape = ShapeDesc::Sphere(0.25f);
        c.objectId = object;
        ColliderId col = world.CreateCollider(c);
        world.AttachCollider(col, body);
        if (collider) *collider = col;
        return body;
    }
    // Copies the events in the world's own order and without sorting, so a wrong order fails the
    // comparison.
    std::vector<Seen> StepEvents() {
        world.Step();
        std::vector<Seen> out;
        for (const TriggerEvent& e : world.TriggerEvents()) out.push_back({e.phase, e.triggerObject, e.otherObject});
        return out;
    }
};

constexpr Vec3 kOutside{5, 0, 0};
constexpr Vec3 kInside{0.5f, 0, 0};

} // namespace

TEST_F(TriggerScene, EnterStayExitInObjectOrder) {
    // Object 60 is created before object 40, so creation order and object order disagree and the
    // expected lists tell them apart.
    BodyId late = Ball(60, kOutside), early = Ball(40, kOutside);
    EXPECT_TRUE(StepEvents().empty());
    world.MoveBody(late, kInside, Quat::Identity());
    world.MoveBody(early, -kInside, Quat::Identity());
    using P = ContactPhase;
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Enter, 50, 40}, {P::Enter, 50, 60}}));
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Stay, 50, 40}, {P::Stay, 50, 60}}));
    world.MoveBody(early, kOutside, Quat::Identity());
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Exit, 50, 40}, {P::Stay, 50, 60}}));
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Stay, 50, 60}}));
    ExpectNear(world.GetBodyPose(late).position, kInside);
}

TEST_F(TriggerScene, DisablingOrDestroyingSendsNoExitAndReenablingEntersAgain) {
    ColliderId ball;
    Ball(60, kInside, &ball);
    using P = ContactPhase;
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Enter, 50, 60}}));
    world.SetColliderEnabled(ball, false);
    EXPECT_TRUE(StepEvents().empty());
    world.SetColliderEnabled(ball, true);
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Enter, 50, 60}}));

    // Off and on again between two steps still counts as a fresh entry.
    world.SetColliderEnabled(ball, false);
    world.SetColliderEnabled(ball, true);
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Enter, 50, 60}}));

    world.SetColliderEnabled(zone, false);
    EXPECT_TRUE(StepEvents().empty()) << "the trigger side going away sends nothing either";
    world.SetColliderEnabled(zone, true);
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Enter, 50, 60}}));
    world.DestroyCollider(ball);
    EXPECT_TRUE(StepEvents().empty());
}

TEST_F(TriggerScene, ATriggerMovedOnItsBodyOrResizedKeepsItsPair) {
    BodyDesc cart;
    cart.objectId = 80;
    cart.isKinematic = true;
    BodyId body = world.CreateBody(cart);
    ColliderDesc probe;
    probe.shape = ShapeDesc::Sphere(0.3f);
    probe.objectId = 81;
    probe.isTrigger = true;
    ColliderId id = world.CreateCollider(probe);
    world.AttachCollider(id, body);
    using P = ContactPhase;
    // Both are triggers, so one overlap is reported twice, once with each as the trigger.
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Enter, 50, 81}, {P::Enter, 81, 50}}));
    // Attaching again to the same body changes the offset; the pair has to survive it, or an exit
    // or a second enter would appear.
    world.AttachCollider(id, body, {0.5f, 0, 0}, Quat::Identity());
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Stay, 50, 81}, {P::Stay, 81, 50}})) << "moved on its body";
    world.SetColliderShape(id, ShapeDesc::Sphere(0.2f));
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Stay, 50, 81}, {P::Stay, 81, 50}})) << "resized";
    // Resized and moved before one step: at x = 3 with radius 0.1 it is clear of the zone's face
    // at 1, and both directions end.
    world.SetColliderShape(id, ShapeDesc::Sphere(0.1f));
    world.AttachCollider(id, body, {3, 0, 0}, Quat::Identity());
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{P::Exit, 50, 81}, {P::Exit, 81, 50}})) << "and out of the zone";
}

TEST_F(TriggerScene, LayerMatrixDecidesWhetherTriggersSeeABody) {
    ColliderId ball;
    Ball(60, kInside, &ball);
    world.SetColliderLayer(ball, 9);
    world.SetLayerCollision(0, 9, false);
    EXPECT_TRUE(StepEvents().empty());
    world.SetLayerCollision(0, 9, true);
    EXPECT_EQ(StepEvents().size(), 1u);
    world.SetColliderLayer(ball, 10);
    world.SetLayerCollision(0, 10, false);
    EXPECT_EQ(StepEvents(), (std::vector<Seen>{{ContactPhase::Exit, 50, 60}}))
        << "moving to a layer the trigger ignores ends the overlap at once";
}

TEST_F(TriggerScene, StaticCollidersNeverTriggerAndBodiesDoNotTriggerThemselves) {
    StaticSphere(70, {0, 0, 0}, 0.3f); // inside the zone, but nothing moves
    BodyId body = Ball(80, {10, 0, 0});
    ColliderDesc sensor;
    sensor.shape = ShapeDesc::Sphere(1.0f);
    sensor.objectId = 81;
    sensor.isTrigger = true;
    world.AttachCollider(world.CreateCollider(sensor), body, {0, 0, 0});
    EXPECT_TRUE(StepEvents().empty());
    // The sensor follows its body onto the static ball.
    world.MoveBody(body, {0, 0, 1.0f}, Quat::Identity());
    using P = ContactPhase;
    // Trigger id, then other id, sets the order. The body's own ball 80 and sensor 81 are not
    // paired, nor are zone 50 and static ball 70; ball 80 against 70 has no trigger in it.
    EXPECT_EQ(StepEvents(),
              (std::vector<Seen>{{P::Enter, 50, 80}, {P::Enter, 50, 81}, {P::Enter, 81, 50}, {P::Enter, 81, 70}}));
}

TEST_F(PhysicsFixture, CollisionsReportPointNormalAndImpactSpeed) {
    Ground(1);
    ColliderId box;
    BodyId body = Dynamic(70, {0, 1.5f, 0}, ShapeDesc::Box({1, 1, 1}), &box);
    std::vector<CollisionEvent> enters;
    // Falling 1 m takes about 0.45 s, or 23 steps, so 60 is a generous limit. The loop ends with
    // the step that brings the first enter, so a second enter in that same step would still be
    // counted.
    for (int i = 0; i < 60 && enters.empty(); ++i) {
        world.Step();
        for (const CollisionEvent& e : world.CollisionEvents())
            if (e.phase == ContactPhase::Enter) enters.push_back(e);
    }
    ASSERT_EQ(enters.size(), 1u);
    const CollisionEvent& e = enters[0];
    EXPECT_EQ(e.objectA, 1u) << "the ground has the lower object id";
    EXPECT_EQ(e.b, box);
    EXPECT_EQ(e.bodyB, body);
    EXPECT_FALSE(e.bodyA.valid());
    ExpectNear(e.normal, {0, -1, 0}, 1e-3f); // from the box toward the ground
    EXPECT_NEAR(e.point.y, 0.0f, 0.05f);
    // Falling 1 m: about sqrt(2 g h) = 4.4 m/s, the ground's velocity minus the box's points up.
    EXPECT_NEAR(e.relativeVelocity.y, 4.43f, 0.3f);
    EXPECT_GE(e.contactCount, 1);

    for (int i = 0; i < 20; ++i) {
        world.Step();
        EXPECT_TRUE(world.CollisionEvents().empty()) << "resting contact is not re-entered";
    }
    world.TeleportBody(body, {0, 5, 0}, Quat::Identity());
    world.Step();
    ASSERT_EQ(world.CollisionEvents().size(), 1u);
    EXPECT_EQ(world.CollisionEvents()[0].phase, ContactPhase::Exit);
}

TEST_F(PhysicsFixture, CollisionMatrixLetsLayersPassThroughEachOther) {
    constexpr int kPlayer = 8, kFloor = 15;
    Ground(1, kFloor);
    ColliderId box;
    BodyId body = Dynamic(70, {0, 1, 0}, ShapeDesc::Box({1, 1, 1}), &box, kPlayer);
    world.SetLayerCollision(kPlayer, kFloor, false);
    // 25 steps of free fall drop the box 9.81 * 0.0004 * 325 = 1.275 m, from 1 to about -0.28,
    // where a blocked box would rest at 0.5.
    Steps(25);
    EXPECT_LT(world.GetBodyPose(body).position.y, 0.0f) << "fell into the floor";
    world.TeleportBody(body, {0, 1, 0}, Quat::Identity());
    world.SetColliderLayer(box, 0);
    Steps(50);
    EXPECT_NEAR(world.GetBodyPose(body).position.y, 0.5f, 0.02f) << "on a colliding layer it lands";
}

TEST_F(PhysicsFixture, DebugDrawShowsCollidersTriggersAndTheLastContacts) {
    Ground(1);
    StaticBox(2, {5, 0.5f, 0}, {1, 1, 1}, 0, true);
    Dynamic(3, {0, 0.5f, 0}, ShapeDesc::Box({1, 1, 1}));
    world.Step();
    PhysicsDebugDraw all, solids;
    world.BuildDebugDraw(all);
    world.BuildDebugDraw(solids, kDrawColliders);
    ASSERT_FALSE(all.points.empty()) << "the resting box's contacts";
    for (const auto& p : all.points) EXPECT_NEAR(p.position.y, 0.0f, 0.05f);
    EXPECT_TRUE(solids.points.empty());
    // Even after allowing one line for each contact point, more must remain, and those belong to
    // the trigger box.
    EXPECT_GT(all.lines.size(), solids.lines.size() + all.points.size()) << "trigger box and contact normals";
    // Both ends must be at y = 1, the top of the 1 m box centred at 0.5; the ground's top is at 0
    // and cannot be counted.
    auto topEdges = std::count_if(solids.lines.begin(), solids.lines.end(), [](const PhysicsDebugDraw::Line& l) {
        return std::fabs(l.from.y - 1.0f) < 0.01f && std::fabs(l.to.y - 1.0f) < 0.01f;
    });
    EXPECT_GE(topEdges, 4) << "the dynamic box's top face";
}
