// Collider wireframes and contacts for the debug overlay, drawn through Bullet's own shape drawer.
#include "platform/physics/PhysicsWorldImpl.h"

namespace kestrel::physics {
namespace {

// Collects the lines Bullet breaks a shape into. Bullet's own colour argument is ignored; each
// line takes the current `color`, which the caller sets before drawing an object.
class ListDrawer : public btIDebugDraw {
public:
    explicit ListDrawer(PhysicsDebugDraw& out) : out_(out) {}
    Color color;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3&) override {
        out_.lines.push_back({FromBt(from), FromBt(to), color});
    }
    // Left empty because BuildDebugDraw adds contacts itself from the recorded pairs.
    void drawContactPoint(const btVector3&, const btVector3&, btScalar, int, const btVector3&) override {}
    void reportErrorWarning(const char* text) override { Warn("debug draw: {}", text); }
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { mode_ = mode; }
    int getDebugMode() const override { return mode_; }

private:
    PhysicsDebugDraw& out_;
    int mode_ = DBG_DrawWireframe;
};

constexpr Color kStatic{0.6f, 0.6f, 0.6f};
constexpr Color kDynamic{0.2f, 0.9f, 0.3f};
constexpr Color kSleeping{0.2f, 0.5f, 0.9f};
constexpr Color kKinematic{0.95f, 0.8f, 0.2f};
constexpr Color kTrigger{0.9f, 0.3f, 0.9f};
constexpr Color kContact{1.0f, 0.2f, 0.1f};

} // namespace

// Appends to `out` without clearing it, so a caller that reuses the lists must call Clear() first.
void PhysicsWorld::BuildDebugDraw(PhysicsDebugDraw& out, uint32_t flags) const {
    Impl& w = *impl_;
    w.Flush();
    ListDrawer drawer(out);
    w.world.setDebugDrawer(&drawer);
    const btCollisionObjectArray& objects = w.world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* o = objects[i];
        bool trigger = o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        // Triggers and solid colliders have separate flags: with only kDrawTriggers set, solid
        // objects are skipped.
        if (trigger ? !(flags & kDrawTriggers) : !(flags & kDrawColliders)) continue;
        if (o->getCollisionShape() == &w.emptyShape) continue;
        // Tested first, so a trigger keeps its own colour even when it is also static or
        // kinematic.
        if (trigger) drawer.color = kTrigger;
        else if (o->isStaticObject()) drawer.color = kStatic;
        else if (o->isKinematicObject()) drawer.color = kKinematic;
        else drawer.color = o->isActive() ? kDynamic : kSleeping;
        w.world.debugDrawObject(o->getWorldTransform(), o->getCollisionShape(), btVector3(0, 0, 0));
    }
    // The drawer lives on this stack frame, so the world must let go of it before the function
    // returns.
    w.world.setDebugDrawer(nullptr);
    if (flags & kDrawContacts) {
        // prevContacts holds the pairs of the step just taken.
        for (const PairRec& p : w.prevContacts) {
            Vec3 at = FromBt(p.point);
            out.points.push_back({at, kContact});
            out.lines.push_back({at, at + FromBt(p.normal).Normalized() * 0.2f, kContact});
        }
    }
}

} // namespace kestrel::physics
