/*
 * Gives each physics test a fresh world and short ways to fill it. Colliders made alone stay
 * static, while Dynamic also makes a body and attaches the collider to it. Tests then step the
 * world or query it directly, and WarningLog collects what it complains about meanwhile.
 */
#pragma once
// Small scene builders and a warning recorder shared by the physics tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace kestrel::physics::test {

// The tolerance applies to each axis on its own, not to the distance between the points.
inline void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

/// Records warnings while alive.
class WarningLog {
public:
    WarningLog() {
        // The observer holds `this`, so a log must stay where it was created until its destructor
        // removes the observer.
        id_ = log::AddObserver([this](log::Level level, std::string_view text) {
            if (level == log::Level::Warning) messages.emplace_back(text);
        });
    }
    ~WarningLog() { log::RemoveObserver(id_); }
    // Matches part of a message, so tests needn't repeat the full wording.
    bool Contains(std::string_view part) const {
        for (const std::string& m : messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> messages;

private:
    int id_ = 0;
};

struct PhysicsFixture : ::testing::Test {
    PhysicsWorld world;

    // `size` is the full edge length: 2 reaches 1 to either side of `at`.
    ColliderId StaticBox(uint64_t object, const Vec3& at, const Vec3& size, int layer = 0, bool trigger = false) {
        ColliderDesc d;
        d.shape = ShapeDesc::Box(size);
        d.objectId = object;
        d.name = "box" + std::to_string(object);
        d.position = at;
        d.layer = layer;
        d.isTrigger = trigger;
        return world.CreateCollider(d);
    }
    ColliderId StaticSphere(uint64_t object, const Vec3& at, float radius, int layer = 0, bool trigger = false) {
        ColliderDesc d;
        d.shape = ShapeDesc::Sphere(radius);
        d.objectId = object;
        d.name = "sphere" + std::to_string(object);
        d.position = at;
        d.layer = layer;
        d.isTrigger = trigger;
        return world.CreateCollider(d);
    }
    /// A dynamic body with one collider of the given shape; returns the body, the collider in `collider`.
    BodyId Dynamic(uint64_t object, const Vec3& at, const ShapeDesc& shape, ColliderId* collider = nullptr,
                   int layer = 0, float mass = 1.0f) {
        BodyDesc b;
        b.objectId = object;
        b.name = "body" + std::to_string(object);
        b.position = at;
        b.mass = mass;
        BodyId body = world.CreateBody(b);
        ColliderDesc c;
        c.shape = shape;
        c.objectId = object;
        c.name = b.name;
        c.position = at;
        c.layer = layer;
        ColliderId col = world.CreateCollider(c);
        // Attached without an offset, so the shape is centred on the body.
        world.AttachCollider(col, body);
        if (collider) *collider = col;
        return body;
    }
    // Centred half its height below zero, which puts the top face at y = 0.
    ColliderId Ground(uint64_t object = 1, int layer = 0) { return StaticBox(object, {0, -0.5f, 0}, {100, 1, 100}, layer); }
    // Tests that need every step's events call world.Step() themselves, as later steps replace the
    // lists.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step();
    }
};

} // namespace kestrel::physics::test
