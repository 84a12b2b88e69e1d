/*
 * Exercises the physics world through its handles: bodies are created from descriptors, colliders
 * and joints are attached, the world is stepped, and the resulting poses and velocities are
 * compared with values worked out by hand. A step is 0.02 s, so 50 steps are one second. Forces
 * and moves show after a step, while impulses, velocity changes and teleports are read back at
 * once. Tests that compare several runs build a new PhysicsWorld for each, so no state carries
 * over between them.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "PhysicsFixture.h"

using namespace kestrel;
using namespace kestrel::physics;
using namespace kestrel::physics::test;

namespace {

// Has no collider and no gravity, so whatever motion a test sees was put there by the test. Mass
// stays at the descriptor's default, which the explosion test below relies on being 1.
BodyDesc Floating(uint64_t object, const Vec3& at) {
    BodyDesc b;
    b.objectId = object;
    b.name = "floater";
    b.position = at;
    b.useGravity = false;
    return b;
}

} // namespace

TEST_F(PhysicsFixture, GravityDragAndFreezeShapeMotion) {
    BodyId falling = Dynamic(1, {0, 100, 0}, ShapeDesc::Sphere(0.5f));
    BodyDesc dragged = Floating(2, {50, 0, 0});
    dragged.drag = 1.0f;
    BodyId slowed = world.CreateBody(dragged);
    world.SetVelocity(slowed, {10, 0, 0});
    BodyId pinned = Dynamic(3, {-50, 10, 0}, ShapeDesc::Box({1, 1, 1}));
    world.SetFreeze(pinned, kFreezePositionY | kFreezeRotation);
    world.AddTorque(pinned, {0, 50, 0}, ForceMode::Impulse);
    Steps(50);

    // One second of semi-implicit Euler at 50 Hz: v = g t, drop = g dt² n(n+1)/2.
    EXPECT_NEAR(world.GetVelocity(falling).y, -9.81f, 1e-3f);
    // With n = 50 the sum is 50 * 51 / 2 = 1275, a drop of about 5.003 m. The exact parabola would
    // give 4.905 m, outside the tolerance, so this pins the integration order too.
    EXPECT_NEAR(world.GetBodyPose(falling).position.y, 100.0f - 9.81f * 0.0004f * 1275.0f, 1e-2f);
    // Drag 1 divides speed by 1.02 each step.
    EXPECT_NEAR(world.GetVelocity(slowed).x, 10.0f / std::pow(1.02f, 50.0f), 0.01f);
    EXPECT_NEAR(world.GetBodyPose(pinned).position.y, 10.0f, 1e-4f);
    EXPECT_LT(Quat::Angle(world.GetBodyPose(pinned).rotation, Quat::Identity()), 0.01f);
}

TEST_F(PhysicsFixture, ForcesImpulsesAndExplosions) {
    BodyDesc heavy = Floating(1, {0, 0, 0});
    heavy.mass = 2.0f;
    BodyId a = world.CreateBody(heavy);
    world.AddForce(a, {4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(world.GetVelocity(a).x, 2.0f, 1e-4f) << "impulse / mass";
    world.AddForce(a, {0, 3, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(world.GetVelocity(a).y, 3.0f, 1e-4f) << "mass ignored";
    world.SetVelocity(a, {});
    world.AddForce(a, {100, 0, 0}, ForceMode::Force);
    world.Step();
    EXPECT_NEAR(world.GetVelocity(a).x, 100.0f / 2.0f * 0.02f, 1e-3f) << "force over one step";

    // Explosion at the origin, radius 5: a body 2 m away gets 60% of the push, one at 6 m nothing.
    BodyId near = world.CreateBody(Floating(2, {2, 0, 0}));
    BodyId far = world.CreateBody(Floating(3, {0, 0, 6}));
    for (BodyId b : {near, far}) world.AddExplosionForce(b, 100, {0, 0, 0}, 5, 0, ForceMode::Impulse);
    ExpectNear(world.GetVelocity(near), {60, 0, 0});
    ExpectNear(world.GetVelocity(far), {0, 0, 0});
    // The upwards modifier lowers the centre, so a body level with the blast is also lifted.
    BodyId lifted = world.CreateBody(Floating(4, {20, 0, 0}));
    world.AddExplosionForce(lifted, 10, {19, 0, 0}, 0, 1, ForceMode::VelocityChange);
    EXPECT_GT(world.GetVelocity(lifted).y, 5.0f);
    EXPECT_NEAR(world.GetVelocity(lifted).Magnitude(), 10.0f, 1e-3f) << "radius 0: no falloff";
}

TEST_F(PhysicsFixture, KinematicBodiesPushAndAreNotPushed) {
    Ground();
    BodyId crate = Dynamic(2, {0, 0.5f, 0}, ShapeDesc::Box({1, 1, 1}));
    BodyDesc door;
    door.objectId = 3;
    door.position = {-2, 0.5f, 0};
    door.isKinematic = true;
    BodyId pusher = world.CreateBody(door);
    ColliderDesc c;
    c.shape = ShapeDesc::Box({1, 1, 1});
    c.objectId = 3;
    world.AttachCollider(world.CreateCollider(c), pusher);
    for (int i = 1; i <= 50; ++i) {
        // 0.04 m per 0.02 s step is 2 m/s. The pusher's front face starts at x = -1.5 and meets
        // the crate's face at -0.5 after about 25 of the 50 moves.
        world.MoveBody(pusher, {-2.0f + 0.04f * float(i), 0.5f, 0}, Quat::Identity());
        world.Step();
    }
    EXPECT_NEAR(world.GetBodyPose(pusher).position.x, 0.0f, 1e-4f) << "the kinematic body went where it was told";
    EXPECT_GT(world.GetBodyPose(crate).position.x, 0.8f) << "and shoved the crate ahead of it";
    EXPECT_TRUE(world.IsKinematic(pusher));
    // Its velocity is how fast it was moved, and cannot be set.
    ExpectNear(world.GetVelocity(pusher), {2, 0, 0});
    world.SetVelocity(pusher, {5, 0, 0});
    ExpectNear(world.GetVelocity(pusher), {2, 0, 0});
    world.SetKinematic(pusher, false);
    ExpectNear(world.GetVelocity(pusher), {0, 0, 0}); // released, it starts at rest
}

TEST_F(PhysicsFixture, RestingBodiesSleepAndLeaveTheMovedList) {
    Ground();
    BodyId box = Dynamic(2, {0, 0.6f, 0}, ShapeDesc::Box({1, 1, 1}));
    world.Step();
    ASSERT_EQ(world.MovedBodies().size(), 1u);
    Steps(200);
    EXPECT_TRUE(world.IsSleeping(box));
    world.Step();
    EXPECT_TRUE(world.MovedBodies().empty());
    world.WakeUp(box);
    world.SetVelocity(box, {0, 3, 0});
    world.Step();
    EXPECT_FALSE(world.IsSleeping(box));
    EXPECT_EQ(world.MovedBodies().size(), 1u);
}

TEST_F(PhysicsFixture, InterpolationBlendsTheLastStepAndTeleportsJump) {
    BodyDesc d = Floating(1, {0, 0, 0});
    d.interpolate = true;
    BodyId b = world.CreateBody(d);
    world.SetVelocity(b, {1, 0, 0});
    world.Step();
    // Two steps leave the last pair of poses at x = 0.02 and x = 0.04. The fraction runs from the
    // earlier to the later, so 0.5 gives 0.03.
    world.Step();
    EXPECT_NEAR(world.GetInterpolatedPose(b, 0.0f).position.x, 0.02f, 1e-5f);
    EXPECT_NEAR(world.GetInterpolatedPose(b, 0.5f).position.x, 0.03f, 1e-5f);
    EXPECT_NEAR(world.GetInterpolatedPose(b, 1.0f).position.x, 0.04f, 1e-5f);
    world.TeleportBody(b, {10, 0, 0}, Quat::Identity());
    EXPECT_NEAR(world.GetInterpolatedPose(b, 0.0f).position.x, 10.0f, 1e-5f) << "no blend across a teleport";
    EXPECT_NEAR(world.GetVelocity(b).x, 1.0f, 1e-5f) << "a teleport keeps velocity";
}

TEST_F(PhysicsFixture, CollidersOnAChildFollowTheBodyAtTheirOffset) {
    BodyDesc d;
    d.objectId = 1;
    d.position = {0, 10, 0};
    BodyId b = world.CreateBody(d);
    ColliderDesc base, child;
    base.shape = ShapeDesc::Sphere(0.5f);
    base.objectId = 1;
    child.shape = ShapeDesc::Capsule(0.25f, 1.0f, 2, {0, 0.5f, 0});
    child.objectId = 2;
    world.AttachCollider(world.CreateCollider(base), b);
    ColliderId arm = world.CreateCollider(child);
    world.AttachCollider(arm, b, {1, 0, 0}, Quat::Identity());
    world.TeleportBody(b, {3, 4, 5}, Quat::Euler(0, 90, 0));
    // The arm's owner sits 1 m along the body's x, which a 90 degree yaw turns to -z; its centre is 0.5 up.
    Bounds arm_bounds = world.ColliderBounds(arm);
    ExpectNear(arm_bounds.center, {3, 4.5f, 4}, 1e-3f);
    // The capsule lies along z, and the yaw turns z onto x, so half its 1 m height appears in x
    // and its 0.25 m radius in y and z.
    ExpectNear(arm_bounds.extents, {0.5f, 0.25f, 0.25f}, 1e-3f);
    world.DestroyBody(b);
    EXPECT_TRUE(world.IsAlive(arm)) << "colliders outlive their body and stay where it left them";
    ExpectNear(world.ColliderBounds(arm).center, {3, 4.5f, 4}, 1e-3f);
}

// A body's colliders stay one shape whichever of them leaves (the first, a middle one, the last):
// one attached afterwards is part of the body too, and destroying the body leaves each where it was.
TEST(PhysicsColliderList, DetachingAnyColliderKeepsTheRestOfTheBodyWhole) {
    for (int gone = 0; gone < 3; ++gone) {
        SCOPED_TRACE(gone);
        PhysicsWorld w;
        BodyId b = w.CreateBody(Floating(1, {0, 5, 0}));
        std::vector<ColliderId> parts;
        // Part i sits 2 m * i along x with a radius of 0.4 m, so a vertical ray through one part
        // cannot touch its neighbour. Index i of parts therefore names both the collider and its
        // place.
        auto attach = [&](int i) {
            ColliderDesc c;
            c.shape = ShapeDesc::Sphere(0.4f);
            c.objectId = uint64_t(10 + i);
            parts.push_back(w.CreateCollider(c));
            w.AttachCollider(parts.back(), b, {2.0f * float(i), 0, 0}, Quat::Identity());
        };
        for (int i = 0; i < 3; ++i) attach(i);
        w.DetachCollider(parts[size_t(gone)]);
        attach(3);
        // What a ray straight down onto part i finds.
        auto below = [&](int i) {
            RaycastHit hit;
            return w.Raycast({2.0f * float(i), 10, 0}, {0, -1, 0}, 20.0f, hit) ? hit : RaycastHit{};
        };
        for (int i = 0; i < 4; ++i) {
            RaycastHit hit = below(i);
            EXPECT_EQ(hit.collider, parts[size_t(i)]) << i;
            // The detached part is still hit at its old place; what it loses is the body.
            EXPECT_EQ(hit.body, i == gone ? BodyId{} : b) << i;
        }
        w.DestroyBody(b);
        // The step gives a leftover link to the destroyed body a chance to move a part. Nothing
        // has fallen, as gravity is off, so each sphere's top is at 5 + 0.4 = 5.4.
        w.Step();
        for (int i = 0; i < 4; ++i) {
            RaycastHit hit = below(i);
            EXPECT_EQ(hit.collider, parts[size_t(i)]) << i;
            EXPECT_FALSE(hit.body.valid()) << i;
            EXPECT_NEAR(hit.point.y, 5.4f, 1e-3f) << i;
        }
    }
}

TEST_F(PhysicsFixture, SpringJointSettlesWhereSpringBalancesWeight) {
    BodyDesc d;
    d.objectId = 1;
    d.position = {0, 10, 0};
    d.mass = 2.0f;
    BodyId weight = world.CreateBody(d);
    SpringJointDesc s;
    s.body = weight;
    s.connectedAnchor = {0, 10, 0}; // world point
    // The given anchor is used as it stands. It equals the body's start, so the weight has to drop
    // past maxDistance before the spring carries it.
    s.autoConnect = false;
    s.spring = 200;
    s.damper = 20;
    s.maxDistance = 1.0f;
    JointId spring = world.CreateSpringJoint(s);
    ASSERT_TRUE(world.IsAlive(spring));
    // With k = 200, m = 2 and damper 20 the damping ratio is 20 / (2 * sqrt(400)) = 0.5, so the
    // bounce has died out long before these 8 seconds end.
    Steps(400);
    // Stretch beyond maxDistance = m g / k.
    EXPECT_NEAR(world.SpringLength(spring), 1.0f + 2.0f * 9.81f / 200.0f, 5e-3f);
    EXPECT_NEAR(world.GetBodyPose(weight).position.y, 10.0f - 1.0f - 2.0f * 9.81f / 200.0f, 5e-3f);

    // Inside [min, max] the spring is slack: a floating body drifts freely.
    BodyId loose = world.CreateBody(Floating(2, {20, 0, 0}));
    // The descriptor still holds the old anchor (0, 10, 0), some 22 m from this body. autoConnect
    // has to replace it, or the spring would be stretched from the start and the body would not
    // drift freely.
    s.body = loose;
    s.autoConnect = true;
    s.minDistance = 0;
    s.maxDistance = 5;
    world.CreateSpringJoint(s);
    world.SetVelocity(loose, {1, 0, 0});
    Steps(50);
    EXPECT_NEAR(world.GetVelocity(loose).x, 1.0f, 1e-4f);
    world.DestroyBody(loose);
    world.Step(); // its joint went with it
}

TEST_F(PhysicsFixture, ConeTwistJointHoldsABoneWithinItsSwing) {
    // Returns the largest angle from straight down that the bone reaches in 2 s. A new world for
    // each call keeps the two spans independent.
    auto maxSwing = [&](float span) {
        PhysicsWorld w;
        BodyDesc d;
        d.objectId = 1;
        d.position = {0, 9, 0};
        BodyId bone = w.CreateBody(d);
        ColliderDesc c;
        c.shape = ShapeDesc::Capsule(0.1f, 1.0f);
        c.objectId = 1;
        w.AttachCollider(w.CreateCollider(c), bone);
        ConeTwistJointDesc j;
        j.body = bone;
        j.anchor = {0, 1, 0}; // top of the bone, hanging from the world
        j.axis = {0, -1, 0};
        j.swingSpan1 = j.swingSpan2 = span;
        w.CreateConeTwistJoint(j);
        // A point mass on a 1 m arm would climb 36 / 19.62 = 1.8 m at this speed, while 30 degrees
        // takes just 0.13 m, so it is the limit and not gravity that holds the narrow swing.
        w.SetVelocity(bone, {6, 0, 0});
        float worst = 0, drift = 0;
        for (int i = 0; i < 100; ++i) {
            w.Step();
            Pose p = w.GetBodyPose(bone);
            worst = std::max(worst, Vec3::Angle(p.position - Vec3{0, 10, 0}, Vec3::Down()));
            drift = std::max(drift, Vec3::Distance(p.rotation * Vec3{0, 1, 0} + p.position, {0, 10, 0}));
        }
        EXPECT_LT(drift, 0.1f) << "the pivot holds";
        return worst;
    };
    // Allows 6 degrees of overshoot, as the limit may give a little. The wide span must then pass
    // 60 degrees under the same push.
    EXPECT_LT(maxSwing(30), 36.0f);
    EXPECT_GT(maxSwing(120), 60.0f);
}

TEST_F(PhysicsFixture, AHingedDoorTurnsAboutItsHingeOnlyAndStopsAtItsLimit) {
    // A door leaf 1.4 m wide hinged at its left edge, pushed hard at its free edge.
    auto swing = [&](float limit, float& sag, float& drift) {
        PhysicsWorld w;
        BodyDesc d;
        d.objectId = 1;
        d.mass = 6;
        d.position = {0, 1.2f, 0};
        BodyId door = w.CreateBody(d);
        ColliderDesc c;
        c.shape = ShapeDesc::Box({1.4f, 2.2f, 0.06f});
        c.objectId = 1;
        w.AttachCollider(w.CreateCollider(c), door);
        HingeJointDesc j;
        j.body = door;
        j.anchor = {-0.7f, 0, 0};
        j.lowerLimit = -limit;
        j.upperLimit = limit;
        w.CreateHingeJoint(j);
        w.SetVelocity(door, {0, 0, 4});
        float turned = 0;
        // Both outputs restart with each run, so the sag and drift checked at the end belong to
        // the 100 degree run, in which the leaf turns further.
        sag = drift = 0;
        for (int i = 0; i < 150; ++i) {
            w.Step();
            Pose p = w.GetBodyPose(door);
            // The leaf's own x axis gives all three measures: its angle from world x is the turn,
            // its y part is the sag, and going 0.7 m back along it finds the hinge edge, due at
            // (-0.7, 1.2, 0).
            const Vec3 right = p.rotation * Vec3::Right();
            turned = std::max(turned, Vec3::Angle(right, Vec3::Right()));
            sag = std::max(sag, std::fabs(right.y));
            drift = std::max(drift, Vec3::Distance(p.position - right * 0.7f, {-0.7f, 1.2f, 0}));
        }
        return turned;
    };
    float sag = 0, drift = 0;
    EXPECT_LT(swing(30, sag, drift), 36.0f);
    EXPECT_GT(swing(100, sag, drift), 60.0f);
    EXPECT_LT(sag, 0.02f) << "it turns about the vertical only";
    EXPECT_LT(drift, 0.05f) << "the hinge edge stays where it hangs";
}

TEST_F(PhysicsFixture, BadInputWarnsNamingTheObjectAndKeepsTheWorldFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    WarningLog log;
    Ground();
    ColliderDesc bad;
    bad.objectId = 7;
    bad.name = "Crate";
    bad.shape = ShapeDesc::Box({-1, 0, nan});
    ColliderId c = world.CreateCollider(bad);
    EXPECT_TRUE(log.Contains("'Crate' (object 7) has a box width of -1"));
    EXPECT_TRUE(log.Contains("'Crate' (object 7) has a box height of 0"));
    EXPECT_TRUE(log.Contains("'Crate' (object 7) has a non-finite box depth"));
    // These are half sizes: the rejected width and depth both became 1 m and the zero height
    // became 1 mm, so the collider still has a volume.
    ExpectNear(world.ColliderBounds(c).extents, {0.5f, 0.0005f, 0.5f}, 1e-4f);
    bad.shape = ShapeDesc::Capsule(nan, -2);
    world.CreateCollider(bad);
    bad.shape = ShapeDesc::Mesh(nullptr);
    world.CreateCollider(bad);
    auto broken = std::make_shared<MeshData>();
    broken->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    broken->indices = {0, 1, 2, 0, 1, 9};
    bad.shape = ShapeDesc::Mesh(broken);
    world.CreateCollider(bad);
    EXPECT_TRUE(log.Contains("'Crate' (object 7) has 1 bad triangles"));

    BodyId body = Dynamic(8, {10, 2, 0}, ShapeDesc::Sphere(0.5f));
    log.messages.clear();
    world.SetVelocity(body, {nan, 0, 0});
    world.SetAngularVelocity(body, {0, nan, 0});
    world.TeleportBody(body, {0, nan, 0}, Quat::Identity());
    world.MoveBody(body, {10, 0, 0}, Quat{nan, 0, 0, 1});
    world.AddForce(body, {0, 0, nan});
    world.AddTorque(body, {nan, 0, 0});
    world.AddExplosionForce(body, nan, {}, 1);
    world.SetMass(body, -3);
    EXPECT_EQ(log.messages.size(), 8u);
    for (const std::string& m : log.messages) EXPECT_NE(m.find("(object 8)"), std::string::npos) << m;
    Steps(100);
    Pose p = world.GetBodyPose(body);
    EXPECT_TRUE(p.position.IsFinite() && p.rotation.IsFinite());
    // Landing at its radius of 0.5 after a 1.5 m fall shows that the refused velocity, pose and
    // mass left no trace.
    EXPECT_NEAR(p.position.y, 0.5f, 0.02f);

    // Handles outliving what they named.
    world.DestroyBody(body);
    log.messages.clear();
    world.SetVelocity(body, {1, 0, 0});
    world.AddForce(body, {1, 0, 0});
    world.DestroyBody(body);
    world.DestroyCollider(c);
    world.DestroyCollider(c);
    // SetVelocity, AddForce, the second DestroyBody and the second DestroyCollider each warn. The
    // first DestroyCollider is valid and stays quiet.
    EXPECT_EQ(log.messages.size(), 4u);
    EXPECT_TRUE(log.Contains("destroyed or unknown body"));
    EXPECT_EQ(world.GetVelocity(body), Vec3{});
    BodyId reused = world.CreateBody(Floating(9, {}));
    // Same index, different handle: something besides the index has to tell the two apart, or old
    // handles would reach the new body.
    EXPECT_EQ(reused.index, body.index);
    EXPECT_FALSE(world.IsAlive(body)) << "a reused slot does not revive the old handle";
}

namespace {

/// A pile of boxes and capsules dropped on the ground and jostled, hashed bit for bit.
uint64_t RunPile(int steps) {
    PhysicsWorld w;
    ColliderDesc g;
    g.shape = ShapeDesc::Box({40, 1, 40});
    g.position = {0, -0.5f, 0};
    g.objectId = 1;
    w.CreateCollider(g);
    std::vector<BodyId> bodies;
    for (int i = 0; i < 60; ++i) {
        BodyDesc d;
        d.objectId = uint64_t(10 + i);
        // Layers of four, 1.1 m apart, with offsets and angles that vary with i. For i = 13: x =
        // 0.9 - 1.4 = -0.5, y = 0.6 + 3.3 = 3.9, z = 0.3, pitch 1 and yaw 79 degrees.
        d.position = {float(i % 4) * 0.9f - 1.4f, 0.6f + float(i / 4) * 1.1f, float(i % 3) * 0.3f};
        d.rotation = Quat::Euler(float(i * 7 % 30), float(i * 13 % 90), 0);
        BodyId b = w.CreateBody(d);
        ColliderDesc c;
        c.objectId = d.objectId;
        c.shape = i % 5 == 0 ? ShapeDesc::Capsule(0.3f, 1.6f) : ShapeDesc::Box({0.8f, 0.8f, 0.8f});
        w.AttachCollider(w.CreateCollider(c), b);
        bodies.push_back(b);
    }
    std::vector<ColliderId> scratch;
    uint64_t h = 1469598103934665603ull;
    // Xor then multiply for each byte, so the result depends on the order of the bytes as well as
    // on their values.
    auto mix = [&h](const void* p, size_t n) {
        auto* bytes = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    for (int s = 0; s < steps; ++s) {
        // Kicks a different body every 100 steps: body 0 at step 50, body 1 at step 150, up to
        // body 9 at step 950 in a run of 1000.
        if (s % 100 == 50) w.AddExplosionForce(bodies[size_t(s / 100)], 400, {0, 0, 0}, 10, 1, ForceMode::Impulse);
        w.Step();
        for (const CollisionEvent& e : w.CollisionEvents()) mix(&e.objectB, sizeof e.objectB);
    }
    for (BodyId b : bodies) {
        Pose p = w.GetBodyPose(b);
        mix(&p, sizeof p);
    }
    return h;
}

} // namespace

TEST(PhysicsDeterminism, ThousandStepsRepeatBitForBit) {
    uint64_t first = RunPile(1000);
    EXPECT_EQ(first, RunPile(1000));
    EXPECT_NE(first, RunPile(999)) << "the hash sees the state";
}
