// Spring joints (our own force law, applied before each step) and cone-twist joints (Bullet's).
#include "platform/physics/PhysicsWorldImpl.h"

namespace kestrel::physics {
namespace {

// Has to run before the clamps in CreateSpringJoint: std::max(0.0f, NaN) gives 0, so a NaN setting
// would otherwise slip through as a valid one.
bool FiniteSpring(const SpringJointDesc& d) {
    return d.anchor.IsFinite() && d.connectedAnchor.IsFinite() && std::isfinite(d.spring) &&
           std::isfinite(d.damper) && std::isfinite(d.minDistance) && std::isfinite(d.maxDistance);
}

/// Takes a free joint slot (or a new one) for a live joint between `a` and `b` (none: the world).
JointId NewJoint(PhysicsWorld::Impl& w, JointRec::Kind kind, BodyId a, BodyId b) {
    const JointId id = w.joints.insert();
    w.KeepSideListsWithRecords();
    JointRec& j = w.joints.at(id);
    j.kind = kind;
    j.bodyA = int32_t(a.index);
    // -1 stands for the world; test bodyB >= 0 before using it as an index into bodies.
    j.bodyB = b.valid() ? int32_t(b.index) : -1;
    return id;
}

} // namespace

JointId PhysicsWorld::CreateSpringJoint(const SpringJointDesc& desc) {
    Impl& w = *impl_;
    BodyRec* a = w.Body(desc.body, "CreateSpringJoint");
    if (!a) return {};
    BodyRec* b = nullptr;
    // An invalid id means the world, but a valid id whose body cannot be found refuses the joint
    // instead of quietly pinning it to the world.
    if (desc.connectedBody.valid() && !(b = w.Body(desc.connectedBody, "CreateSpringJoint"))) return {};
    if (!FiniteSpring(desc)) {
        Warn("spring joint of '{}' (object {}) has non-finite settings; not created", a->desc.name, a->desc.objectId);
        return {};
    }
    SpringJointDesc d = desc;
    d.spring = std::max(0.0f, d.spring);
    d.damper = std::max(0.0f, d.damper);
    d.minDistance = std::max(0.0f, d.minDistance);
    // Keeps min <= max, which the stretch test in ApplySpringJoints relies on: a min of 2 with a
    // max of 1 becomes 2 and 2, a spring with a single rest length.
    d.maxDistance = std::max(d.minDistance, d.maxDistance);
    if (d.autoConnect) {
        // The connected anchor is put where the anchor is now, replacing the caller's value. With
        // the owner unrotated at (0, 3, 0), anchor (0, 1, 0) and an unrotated connected body at
        // (2, 0, 0), the world point (0, 4, 0) is stored as (-2, 4, 0). Without a second body it
        // stays a world position.
        btVector3 worldAnchor = a->ownerPose * ToBt(d.anchor);
        d.connectedAnchor = FromBt(b ? b->ownerPose.inverse() * worldAnchor : worldAnchor);
    }
    JointId id = NewJoint(w, JointRec::Kind::Spring, desc.body, b ? desc.connectedBody : BodyId{});
    // The cleaned copy is stored, not the caller's desc. A spring has no Bullet constraint;
    // ApplySpringJoints works from this record.
    w.joints.at(id).spring = d;
    return id;
}

JointId PhysicsWorld::CreateConeTwistJoint(const ConeTwistJointDesc& desc) {
    Impl& w = *impl_;
    w.Flush(); // the frames depend on each body's final shape offset
    BodyRec* a = w.Body(desc.body, "CreateConeTwistJoint");
    if (!a) return {};
    BodyRec* b = nullptr;
    if (desc.connectedBody.valid() && !(b = w.Body(desc.connectedBody, "CreateConeTwistJoint"))) return {};
    if (!desc.anchor.IsFinite() || !desc.axis.IsFinite() || !std::isfinite(desc.swingSpan1) ||
        !std::isfinite(desc.swingSpan2) || !std::isfinite(desc.twistSpan)) {
        Warn("cone-twist joint of '{}' (object {}) has non-finite settings; not created", a->desc.name,
             a->desc.objectId);
        return {};
    }
    Vec3 axis = desc.axis.Normalized();
    // A zero axis has no direction to turn to; Right makes toAxis no turn at all.
    if (axis.SqrMagnitude() == 0.0f) axis = Vec3::Right();
    // Bullet twists about the frame's x axis.
    Quat toAxis = Quat::FromToRotation(Vec3::Right(), axis);
    btTransform ownerFrame = ToBt(desc.anchor, toAxis);
    // Bullet wants the frame relative to its own body transform, which sits `offset` away from the
    // owner's pose. With an offset of (0, 1, 0) and no rotation, a pivot at the owner's origin
    // becomes (0, -1, 0).
    btTransform frameA = a->offset.inverse() * ownerFrame;
    btTransform worldFrame = a->rb->getWorldTransform() * frameA;
    std::unique_ptr<btConeTwistConstraint> c;
    if (b) {
        // Both frames describe the same world pose at creation, so the current pose counts as zero
        // swing and zero twist.
        btTransform frameB = b->rb->getWorldTransform().inverse() * worldFrame;
        c = std::make_unique<btConeTwistConstraint>(*a->rb, *b->rb, frameA, frameB);
    } else {
        // Bullet's one-body form pins to the world origin; pin to where the pivot is now instead.
        c = std::make_unique<btConeTwistConstraint>(*a->rb, btTypedConstraint::getFixedBody(), frameA, worldFrame);
    }
    // Bullet takes radians: a span of 200 is held to 180 and passed as about 3.14, and a negative
    // span becomes 0.
    c->setLimit(Clamp(desc.swingSpan1, 0.0f, 180.0f) * kDeg2Rad, Clamp(desc.swingSpan2, 0.0f, 180.0f) * kDeg2Rad,
                Clamp(desc.twistSpan, 0.0f, 180.0f) * kDeg2Rad);
    // `true` turns off collision between the two linked bodies, whose shapes would otherwise push
    // each other apart around the pivot.
    w.world.addConstraint(c.get(), true);

    JointId id = NewJoint(w, JointRec::Kind::ConeTwist, desc.body, b ? desc.connectedBody : BodyId{});
    // Bullet's world holds only a bare pointer, so the record owns the constraint and must keep it
    // until removeConstraint has run.
    w.joints.at(id).constraint = std::move(c);
    return id;
}

JointId PhysicsWorld::CreateHingeJoint(const HingeJointDesc& desc) {
    Impl& w = *impl_;
    w.Flush(); // the frames depend on each body's final shape offset
    BodyRec* a = w.Body(desc.body, "CreateHingeJoint");
    if (!a) return {};
    BodyRec* b = nullptr;
    if (desc.connectedBody.valid() && !(b = w.Body(desc.connectedBody, "CreateHingeJoint"))) return {};
    if (!desc.anchor.IsFinite() || !desc.axis.IsFinite() || !std::isfinite(desc.lowerLimit) ||
        !std::isfinite(desc.upperLimit)) {
        Warn("hinge joint of '{}' (object {}) has non-finite settings; not created", a->desc.name, a->desc.objectId);
        return {};
    }
    Vec3 axis = desc.axis.Normalized();
    // The fallback differs from the cone-twist joint's: a zero axis gives a hinge about the
    // object's up axis.
    if (axis.SqrMagnitude() == 0.0f) axis = Vec3::Up();
    // Bullet hinges about the frame's z axis.
    Quat toAxis = Quat::FromToRotation(Vec3::Forward(), axis);
    btTransform ownerFrame = ToBt(desc.anchor, toAxis);
    btTransform frameA = a->offset.inverse() * ownerFrame;
    btTransform worldFrame = a->rb->getWorldTransform() * frameA;
    std::unique_ptr<btHingeConstraint> c;
    if (b) {
        // Matching frames at creation make the present angle zero, which is what the limits are
        // measured from.
        btTransform frameB = b->rb->getWorldTransform().inverse() * worldFrame;
        c = std::make_unique<btHingeConstraint>(*a->rb, *b->rb, frameA, frameB);
    } else {
        // Pinned where the hinge is now, not at the world origin.
        c = std::make_unique<btHingeConstraint>(*a->rb, btTypedConstraint::getFixedBody(), frameA, worldFrame);
    }
    if (desc.useLimits) {
        // Sorted first because Bullet takes a lower limit above the upper one as no limit.
        const float lo = Clamp(std::min(desc.lowerLimit, desc.upperLimit), -180.0f, 180.0f) * kDeg2Rad;
        const float hi = Clamp(std::max(desc.lowerLimit, desc.upperLimit), -180.0f, 180.0f) * kDeg2Rad;
        c->setLimit(lo, hi);
    }
    w.world.addConstraint(c.get(), true);

    JointId id = NewJoint(w, JointRec::Kind::Hinge, desc.body, b ? desc.connectedBody : BodyId{});
    w.joints.at(id).constraint = std::move(c);
    return id;
}

void PhysicsWorld::DestroyJoint(JointId id) {
    Impl& w = *impl_;
    JointRec* j = w.joints.get(id);
    if (!j) {
        Warn("DestroyJoint on a destroyed or unknown joint");
        return;
    }
    // The order matters: the world lets go of the constraint, then it is freed, then the slot is
    // released. After erase `j` must not be used.
    if (j->constraint) w.world.removeConstraint(j->constraint.get());
    j->constraint.reset();
    w.joints.erase(id);
}

bool PhysicsWorld::IsAlive(JointId id) const {
    return impl_->joints.contains(id);
}

float PhysicsWorld::SpringLength(JointId id) const {
    const Impl& w = *impl_;
    const JointRec* found = w.joints.get(id);
    // Dead ids and joints of another kind give 0, since only a spring's record holds anchors to
    // measure between.
    if (!found || found->kind != JointRec::Kind::Spring) return 0.0f;
    const JointRec& j = *found;
    btVector3 pa = w.bodies[size_t(j.bodyA)].ownerPose * ToBt(j.spring.anchor);
    btVector3 pb = j.bodyB >= 0 ? w.bodies[size_t(j.bodyB)].ownerPose * ToBt(j.spring.connectedAnchor)
                                : ToBt(j.spring.connectedAnchor);
    return (pb - pa).length();
}

// Frees the joints that have this body at either end. Their constraints refer to the Bullet body
// and their records hold its bare index, so neither may outlive it.
void PhysicsWorld::Impl::DestroyJointsOf(int32_t bodyIndex) {
    for (auto [id, j] : joints) {
        if (j.bodyA != bodyIndex && j.bodyB != bodyIndex) continue;
        if (j.constraint) world.removeConstraint(j.constraint.get());
        j.constraint.reset();
        joints.erase(id); // the slot is only marked free: the walk goes on past it
    }
}

// Adds one step's spring and damper force to the bodies at both ends. Within
// minDistance..maxDistance the joint is slack and the damper is off too.
void PhysicsWorld::Impl::ApplySpringJoints() {
    for (auto [id, j] : joints) {
        if (j.kind != JointRec::Kind::Spring) continue;
        const SpringJointDesc& d = j.spring;
        BodyRec& a = bodies[size_t(j.bodyA)];
        BodyRec* b = j.bodyB >= 0 ? &bodies[size_t(j.bodyB)] : nullptr;
        btVector3 pa = a.ownerPose * ToBt(d.anchor);
        btVector3 pb = b ? b->ownerPose * ToBt(d.connectedAnchor) : ToBt(d.connectedAnchor);
        btVector3 delta = pb - pa;
        float len = delta.length();
        // Signed distance outside the allowed range. With min 1 and max 3, a length of 5 gives 2
        // (pull), 0.4 gives -0.6 (push) and 2 gives 0.
        float stretch = len > d.maxDistance ? len - d.maxDistance : (len < d.minDistance ? len - d.minDistance : 0.0f);
        // Anchors that nearly coincide give no usable direction, and the division below would blow
        // up.
        if (stretch == 0.0f || len < 1e-6f) continue;
        btVector3 dir = delta / len;
        // Velocity at the anchor, not at the centre of mass, so a spinning body is damped as well.
        btVector3 va = a.rb->getVelocityInLocalPoint(pa - a.rb->getCenterOfMassPosition());
        btVector3 vb = b ? b->rb->getVelocityInLocalPoint(pb - b->rb->getCenterOfMassPosition()) : btVector3(0, 0, 0);
        // Positive pulls the anchors together; the damper resists their separating speed.
        float force = d.spring * stretch + d.damper * (vb - va).dot(dir);
        // Finite settings can still overflow or meet a bad velocity; one such force would spoil
        // the body's state for good.
        if (!std::isfinite(force)) continue;
        // With spring 50, damper 5, stretch 2 and the anchors parting at 1 m/s, force is 50 * 2 +
        // 5 * 1 = 105, directed from a toward b.
        btVector3 f = dir * force;
        if (!a.desc.isKinematic) {
            a.rb->applyForce(f, pa - a.rb->getCenterOfMassPosition());
            // Applying a force does not wake a sleeping body in Bullet, so it is woken by hand.
            a.rb->activate(true);
        }
        if (b && !b->desc.isKinematic) {
            b->rb->applyForce(-f, pb - b->rb->getCenterOfMassPosition());
            b->rb->activate(true);
        }
    }
}

} // namespace kestrel::physics
