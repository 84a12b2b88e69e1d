/*
 * Runs the simulation on top of Bullet: callers change collider and body records through handles,
 * and the records drive the Bullet objects. Changes that alter a body's shape or a collider's own
 * object are mostly queued in a pending list, and Flush applies them before a step or before a
 * call that needs current shapes. Step flushes, advances Bullet by one fixed delta, copies the
 * poses back into the records and then works out the contact events. The owner's pose is the one
 * that callers see; Bullet's pose for a body is that pose times an offset, and rebuilding derives
 * it afresh.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>

#include "platform/physics/BulletMemoryPool.h"
#include "platform/physics/PhysicsWorldImpl.h"

namespace kestrel::physics {
namespace {

// The shape's centre as a pure shift; it is applied after the owner's pose, so the centre turns
// with the owner.
btTransform CenterOffset(const ShapeDesc& s) { return btTransform(btQuaternion::getIdentity(), ToBt(s.center)); }

bool FinitePose(const Vec3& p, const Quat& q) { return p.IsFinite() && q.IsFinite(); }

/// Bullet normalises rotations itself; passing them unchanged keeps our results bit-equal to its own.
/// Only a zero rotation, which it would divide by, is replaced.
Quat SafeRotation(const Quat& q) { return Quat::Dot(q, q) < 1e-12f ? Quat::Identity() : q; }

/// Bullet's damping is a fraction lost per second; drag divides speed by (1 + drag * dt) each step.
float DragToDamping(float drag, float dt) {
    // Written as a negated comparison so that NaN also ends here, as no drag.
    if (!(drag > 0.0f)) return 0.0f;
    // Bullet multiplies speed by (1 - damping)^dt each step, so the wanted factor is raised to
    // 1/dt to cancel that. With drag 1 and dt 0.02 the factor is 1/1.02 = 0.980; its 50th power is
    // about 0.37, so damping is about 0.63, and one step brings back 0.980.
    float perStep = 1.0f / (1.0f + drag * dt);
    return Clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

} // namespace

// Impl ------------------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(const PhysicsSettings& s) : settings(s) {
    // The negated test catches NaN as well as zero and negative values. The delta must be usable
    // from here on, since drag conversion divides by it.
    if (!(settings.fixedDelta > 0.0f) || !std::isfinite(settings.fixedDelta)) {
        Warn("fixed delta {} is not positive; using 0.02 s", settings.fixedDelta);
        settings.fixedDelta = 0.02f;
    }
    world.setGravity(ToBt(settings.gravity));
    world.getSolverInfo().m_numIterations = std::max(1, settings.solverIterations);
    // Static colliders only change bounds when moved, and then we update them ourselves.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&pairFilter);
    queryObject.setCollisionShape(&querySphere);
    // Room for a busy fight's touching pairs, so a step with more contacts than ever before does not grow them.
    constexpr size_t kPairs = 256;
    // Filling these sets beyond 256 pairs is allowed; it only costs an allocation.
    for (auto* pairs : {&prevTriggers, &curTriggers, &prevContacts, &curContacts}) pairs->reserve(kPairs);
    // Every pair of the last and this step may begin or end, and a trigger pair tells both sides.
    triggerEvents.reserve(2 * 2 * kPairs);
    collisionEvents.reserve(2 * kPairs);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world holds plain pointers to what the records own, so everything is taken out
    // before the records are freed. Joints go first, because a constraint refers to the bodies it
    // ties together.
    for (auto [id, j] : joints)
        if (j.constraint) world.removeConstraint(j.constraint.get());
    for (auto [id, b] : bodies)
        if (b.inWorld) world.removeRigidBody(b.rb.get());
    for (auto [id, c] : colliders)
        if (c.objectInWorld) world.removeCollisionObject(c.object.get());
}

// This form warns and names the operation, for calls that want to change something. The const form
// below stays silent, so asking whether a handle is alive or reading from a dead one makes no
// noise.
ColliderRec* PhysicsWorld::Impl::Col(ColliderId id, const char* op) {
    ColliderRec* c = colliders.get(id);
    if (!c) Warn("{} on a destroyed or unknown collider", op);
    return c;
}

const ColliderRec* PhysicsWorld::Impl::Col(ColliderId id) const { return colliders.get(id); }

BodyRec* PhysicsWorld::Impl::Body(BodyId id, const char* op) {
    BodyRec* b = bodies.get(id);
    if (!b) Warn("{} on a destroyed or unknown body", op);
    return b;
}

const BodyRec* PhysicsWorld::Impl::Body(BodyId id) const { return bodies.get(id); }

void PhysicsWorld::Impl::RemoveStandaloneFromWorld(ColliderRec& c) {
    if (!c.objectInWorld) return;
    world.removeCollisionObject(c.object.get());
    c.objectInWorld = false;
}

void PhysicsWorld::Impl::PlaceStandalone(ColliderRec& c) {
    if (!c.object) return;
    // For a collider on a body the pose is built from the body's owner pose, not from Bullet's,
    // which includes the offset. Body at x 10, local x 1 and centre x 0.5 put the object at x
    // 11.5.
    btTransform owner = c.body >= 0 ? bodies[size_t(c.body)].ownerPose * c.local : c.ownerPose;
    c.object->setWorldTransform(owner * CenterOffset(c.shape));
    // Matching the interpolation pose keeps Bullet from reading the jump as motion.
    c.object->setInterpolationWorldTransform(c.object->getWorldTransform());
    // The world does not refresh the bounds of resting objects by itself, so a moved one would
    // otherwise be looked for at its old place. An object outside the world needs nothing, as
    // adding it works out its bounds.
    if (c.objectInWorld) world.updateSingleAabb(c.object.get());
}

/// Puts the collider's own Bullet object in the world when it needs one (standalone, or a trigger
/// following a body) and takes it out otherwise.
void PhysicsWorld::Impl::DoRefreshStandalone(uint32_t index) {
    ColliderRec& c = colliders[index];
    // Taken out even when it goes straight back in, since Bullet reads the filter group and mask
    // only when an object is added.
    RemoveStandaloneFromWorld(c);
    // A solid part of a body is represented by the body's own shape; an object of its own as well
    // would make it count twice.
    bool needsObject = colliders.occupied(index) && c.enabled && !c.IsSolidPartOfBody();
    if (!needsObject) return;
    if (!c.object) c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.btShape.get());
    int flags = c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (c.body >= 0) {
        // A trigger on a body moves with it, so it is kinematic and kept awake, unlike the
        // sleeping static case below.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o.setActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        // Static things sleep, so pairs with sleeping bodies cost nothing.
        o.forceActivationState(ISLAND_SLEEPING);
    }
    o.setCollisionFlags(flags);
    o.setUserIndex(int(index));
    o.setUserIndex2(c.body);
    ApplyMaterial(o, c.material);
    // Placed before it is added, so the broadphase starts with the right bounds.
    PlaceStandalone(c);
    // The group is a single bit, so layer 3 gives 8; the mask holds the layers that one collides
    // with.
    world.addCollisionObject(&o, int(1u << c.layer), int(layers.CollisionMask(c.layer)));
    c.objectInWorld = true;
}

void PhysicsWorld::Impl::SetBodyInWorld(BodyRec& b, bool inWorld) {
    // Makes repeated calls harmless: Bullet must not be given the same body twice.
    if (b.inWorld == inWorld) return;
    if (inWorld) {
        uint32_t group = 0, mask = 0;
        // One Bullet body has one filter, so it gets the union of its solid parts: parts on layers
        // 3 and 5 give group 8 | 32 = 40. Triggers and disabled colliders are left out, and a body
        // without solid parts gets 0 for both.
        for (uint32_t ci : AttachedTo(b)) {
            const ColliderRec& c = colliders[ci];
            if (!c.IsSolidPartOfBody()) continue;
            group |= 1u << c.layer;
            mask |= layers.CollisionMask(c.layer);
        }
        world.addRigidBody(b.rb.get(), int(group), int(mask));
        // Bullet hands every added body the world's gravity.
        if (!b.desc.useGravity) b.rb->setGravity(btVector3(0, 0, 0));
    } else {
        world.removeRigidBody(b.rb.get());
    }
    b.inWorld = inWorld;
}

// Brings mass, inertia, damping, axis locks and gravity in line with the description. It can be
// repeated at will, since everything is set from the description and the current shape. Moving a
// body between Bullet's static and moving lists is left to the caller, which has to take it out
// and add it again.
void PhysicsWorld::Impl::ApplyBodyMotion(BodyRec& b) {
    btRigidBody& rb = *b.rb;
    const BodyDesc& d = b.desc;
    int flags = rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (d.isKinematic) {
        // Zero mass marks the body static in Bullet; clear that again so kinematic pairs are kept.
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        const btCollisionShape* shape = rb.getCollisionShape();
        // The shape gives the inertia only if there are solid parts. The substitute is a solid
        // ball of 0.5 m radius: 2/5 * m * 0.5² = 0.1 * m.
        if (b.solidCount > 0) shape->calculateLocalInertia(d.mass, inertia);
        else inertia = btVector3(1, 1, 1) * (0.1f * d.mass); // a 0.5 m ball, so shapeless bodies still turn
        rb.setMassProps(d.mass, inertia);
        rb.setCollisionFlags(flags);
        // Only a body that was kinematic until now carries this state, and it has to be forced off
        // or the body could never sleep. Other states are left alone, so a sleeping body stays
        // asleep.
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
    }
    // The world-space inertia is worked out from the local one and the rotation, so it is stale
    // after setMassProps.
    rb.updateInertiaTensor();
    rb.setDamping(DragToDamping(d.drag, settings.fixedDelta), DragToDamping(d.angularDrag, settings.fixedDelta));
    // A factor of 0 removes motion along that world axis, and 1 leaves it free.
    rb.setLinearFactor(btVector3(d.freeze & kFreezePositionX ? 0.0f : 1.0f, d.freeze & kFreezePositionY ? 0.0f : 1.0f,
                                 d.freeze & kFreezePositionZ ? 0.0f : 1.0f));
    rb.setAngularFactor(btVector3(d.freeze & kFreezeRotationX ? 0.0f : 1.0f, d.freeze & kFreezeRotationY ? 0.0f : 1.0f,
                                  d.freeze & kFreezeRotationZ ? 0.0f : 1.0f));
    // The flag keeps Bullet from giving this body the world's gravity again.
    rb.setFlags(d.useGravity ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Set after the mass, because Bullet turns the acceleration into a force using the mass it has
    // at that moment.
    rb.setGravity(d.useGravity ? world.getGravity() : btVector3(0, 0, 0));
    rb.setSleepingThresholds(settings.sleepLinearSpeed, settings.sleepAngularSpeed);
}

// Builds the Bullet body again from its attached colliders and puts it back in the world. The
// order matters: out of the world first, then shape and offset, then the pose that depends on the
// offset, then the inertia that depends on the shape, and last the filter that depends on the
// solid parts.
void PhysicsWorld::Impl::DoRebuildBody(uint32_t index) {
    BodyRec& b = bodies[index];
    btRigidBody& rb = *b.rb;
    bool wasInWorld = b.inWorld;
    SetBodyInWorld(b, false);

    // A list kept between calls, so rebuilding does not allocate one each time.
    std::vector<uint32_t>& solids = rebuildSolids;
    solids.clear();
    for (uint32_t ci : AttachedTo(b)) {
        // Cleared for triggers and disabled colliders too, so none keeps the place it had in an
        // earlier shape.
        colliders[ci].childIndex = -1;
        if (colliders[ci].IsSolidPartOfBody()) solids.push_back(ci);
    }
    b.solidCount = int(solids.size());
    b.compound.reset();
    btCollisionShape* shape = &emptyShape;
    b.offset = btTransform::getIdentity();
    int userIndex = -1;
    PhysicMaterial material;
    // A lone part needs no compound: its shape is used directly and the body's frame is moved to
    // the shape's centre. With the centre 0.5 m above the owner's origin, the offset is 0.5 up and
    // Bullet's body sits there, which is also its centre of mass.
    if (solids.size() == 1) {
        ColliderRec& c = colliders[solids[0]];
        shape = c.btShape.get();
        b.offset = c.local * CenterOffset(c.shape);
        c.childIndex = 0;
        userIndex = int(solids[0]);
        material = c.material;
    } else if (solids.size() > 1) {
        // A linear child list: bodies have few colliders, and a tree would allocate per query.
        b.compound = std::make_unique<btCompoundShape>(false, int(solids.size()));
        for (uint32_t ci : solids) {
            ColliderRec& c = colliders[ci];
            c.childIndex = b.compound->getNumChildShapes();
            b.compound->addChildShape(c.local * CenterOffset(c.shape), c.btShape.get());
        }
        shape = b.compound.get();
        // The body has only one friction and bounciness, and the first solid part supplies them.
        // SetColliderMaterial relies on this when it looks for child index 0.
        material = colliders[solids[0]].material;
    }
    rb.setCollisionShape(shape);
    rb.setUserIndex(userIndex);
    rb.setUserIndex2(int(index));
    ApplyMaterial(rb, material);
    // Taken from the owner's pose, not from Bullet's old one, so a change of offset does not move
    // the owner.
    btTransform pose = b.ownerPose * b.offset;
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    b.lastGood = pose;
    ApplyBodyMotion(b);
    if (wasInWorld || bodies.occupied(index)) SetBodyInWorld(b, true);
    // Triggers get their own object refreshed here, and colliders that have become solid parts
    // lose theirs.
    for (uint32_t ci : AttachedTo(b)) DoRefreshStandalone(ci);
}

// Moves the separate objects of a body's triggers after it. The body's owner pose has to be up to
// date first, since PlaceStandalone reads it.
void PhysicsWorld::Impl::UpdateFollowers(const BodyRec& b) {
    for (uint32_t ci : AttachedTo(b)) {
        ColliderRec& c = colliders[ci];
        if (c.objectInWorld) PlaceStandalone(c);
    }
}

// The shared end of teleports and moves. If a rebuild is still queued the offset used here may
// change, but the rebuild starts from the owner pose stored on the first line, so the result
// holds.
void PhysicsWorld::Impl::PlaceBody(BodyRec& b, const btTransform& owner, bool kinematicMove) {
    b.ownerPose = owner;
    btTransform pose = owner * b.offset;
    btRigidBody& rb = *b.rb;
    rb.setWorldTransform(pose);
    // A kinematic move keeps the old interpolation pose, so Bullet derives the push velocity from it.
    if (!kinematicMove) rb.setInterpolationWorldTransform(pose);
    if (b.inWorld) world.updateSingleAabb(&rb);
    rb.activate(true);
    b.lastGood = pose;
    // Makes the next AfterStep report the body as moved even if it is kinematic or has fallen
    // asleep by then.
    b.movedByCaller = true;
    UpdateFollowers(b);
}

// Bodies are re-added at once, while collider objects wait for the next Flush. Things outside the
// world are skipped, as they read the layers when they are next added.
void PhysicsWorld::Impl::RefreshAllFilters() {
    for (auto [id, c] : colliders)
        if (c.objectInWorld) QueueCollider(id.index);
    for (auto [id, b] : bodies)
        if (b.inWorld) {
            SetBodyInWorld(b, false);
            SetBodyInWorld(b, true);
        }
}

// Called before a collider's shape is freed. The body leaves the world and holds the empty shape
// until the queued rebuild gives it a real one; the compound goes too, because it points at the
// same child shapes.
void PhysicsWorld::Impl::ReleaseShapes(uint32_t index) {
    BodyRec& b = bodies[index];
    SetBodyInWorld(b, false);
    b.rb->setCollisionShape(&emptyShape);
    b.compound.reset();
    QueueBody(index);
}

// Appends to a chain of collider indices that ends with -1, so colliders stay in the order they
// were attached and the first solid one stays first. The collider must not be on any chain yet,
// and the caller sets its body field.
void PhysicsWorld::Impl::LinkToBody(uint32_t ci, uint32_t bi) {
    BodyRec& b = bodies[bi];
    colliders[ci].nextOnBody = -1;
    if (b.lastCollider < 0) b.firstCollider = int32_t(ci);
    else colliders[size_t(b.lastCollider)].nextOnBody = int32_t(ci);
    b.lastCollider = int32_t(ci);
}

void PhysicsWorld::Impl::UnlinkFromBody(uint32_t ci, uint32_t bi) {
    BodyRec& b = bodies[bi];
    int32_t prev = -1;
    // The chain has no back links, so the walk remembers the index before. In 4, 7, 9, removing 9
    // ends 7's link and makes 7 the last. Removing the only entry leaves both first and last at
    // -1.
    for (int32_t i = b.firstCollider; i >= 0; prev = i, i = colliders[size_t(i)].nextOnBody) {
        if (i != int32_t(ci)) continue;
        int32_t next = colliders[ci].nextOnBody;
        if (prev < 0) b.firstCollider = next;
        else colliders[size_t(prev)].nextOnBody = next;
        if (b.lastCollider == i) b.lastCollider = prev;
        break;
    }
    colliders[ci].nextOnBody = -1;
}

void PhysicsWorld::Impl::KeepSideListsWithRecords() {
    // Each record can be queued or moved at most once at a time (the slot maps keep room for freeing
    // each themselves); with room for that, only a record list growing past its peak allocates, and
    // that is what Reserve sets aside at load.
    auto atLeast = [](auto& v, size_t n) {
        if (v.capacity() < n) v.reserve(n);
    };
    atLeast(pending, bodies.capacity() + colliders.capacity());
    atLeast(jumped, bodies.capacity() + colliders.capacity());
    atLeast(moved, bodies.capacity());
    // A query finds each collider, or each Bullet object, at most once.
    atLeast(queryCandidates, bodies.capacity() + colliders.capacity());
    atLeast(queryColliders, colliders.capacity());
}

void PhysicsWorld::Impl::QueueBody(uint32_t index) {
    BodyRec& b = bodies[index];
    // Several changes between two flushes cost one rebuild, and the list holds the body once, as
    // KeepSideListsWithRecords counts on.
    if (b.queued) return;
    b.queued = true;
    pending.push_back({true, index});
}

void PhysicsWorld::Impl::QueueCollider(uint32_t index) {
    ColliderRec& c = colliders[index];
    if (c.queued) return;
    c.queued = true;
    pending.push_back({false, index});
}

void PhysicsWorld::Impl::Flush() {
    // In the order things were changed, so Bullet sees objects in creation order.
    for (size_t i = 0; i < pending.size(); ++i) {
        auto [isBody, index] = pending[i];
        if (isBody) {
            if (!bodies[index].queued) continue;
            bodies[index].queued = false;
            // The slot may have been emptied since it was queued, and then there is nothing to
            // build.
            if (bodies.occupied(index)) DoRebuildBody(index);
        } else {
            if (!colliders[index].queued) continue;
            colliders[index].queued = false;
            if (colliders.occupied(index)) DoRefreshStandalone(index);
        }
    }
    pending.clear();
}

// PhysicsWorld: settings and layers ------------------------------------------------------------------

namespace {
/// The pool has to be in place before the world's first physics object exists.
std::unique_ptr<PhysicsWorld::Impl> MakeImpl(const PhysicsSettings& settings) {
    InstallBulletMemoryPool();
    return std::make_unique<PhysicsWorld::Impl>(settings);
}
} // namespace

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : impl_(MakeImpl(settings)) {}
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }

const PhysicsLayers& PhysicsWorld::layers() const { return impl_->layers; }

void PhysicsWorld::SetLayers(const PhysicsLayers& layers) {
    impl_->layers = layers;
    impl_->RefreshAllFilters();
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    impl_->layers.SetCollides(a, b, collide);
    impl_->RefreshAllFilters();
}

void PhysicsWorld::Reserve(const PhysicsCapacity& capacity) {
    Impl& w = *impl_;
    // Clamped first, because a negative count cast to size_t would ask for an enormous amount of
    // room.
    w.bodies.reserve(size_t(std::max(0, capacity.bodies)));
    w.colliders.reserve(size_t(std::max(0, capacity.colliders)));
    w.joints.reserve(size_t(std::max(0, capacity.joints)));
    w.KeepSideListsWithRecords();
}

PhysicsCapacity PhysicsWorld::Capacity() const {
    const Impl& w = *impl_;
    return {int(w.bodies.capacity()), int(w.colliders.capacity()), int(w.joints.capacity())};
}

// Colliders -------------------------------------------------------------------------------------------

ColliderId PhysicsWorld::CreateCollider(const ColliderDesc& desc) {
    // The record is looked up again by index after the insert, since adding one may move the
    // others.
    Impl& w = *impl_;
    const uint32_t index = w.colliders.insert().index;
    w.KeepSideListsWithRecords();
    ColliderRec& c = w.colliders[index];
    c.shape = desc.shape;
    c.objectId = desc.objectId;
    c.name = desc.name;
    c.layer = int8_t(desc.layer);
    if (desc.layer < 0 || desc.layer > 31) {
        Warn("collider of '{}' (object {}) has layer {}; using 0", c.name, c.objectId, desc.layer);
        c.layer = 0;
    }
    c.isTrigger = desc.isTrigger;
    c.enabled = desc.enabled;
    c.material = desc.material;
    if (FinitePose(desc.position, desc.rotation)) {
        c.ownerPose = ToBt(desc.position, SafeRotation(desc.rotation));
    } else {
        Warn("collider of '{}' (object {}) created at a non-finite pose; placed at the origin", c.name, c.objectId);
    }
    // Built as a free collider, so a mesh keeps its triangles until it is attached to a body.
    w.BuildColliderShape(index, false);
    // The Bullet object is made at the next Flush, so setters called right after creation add no
    // extra work.
    w.QueueCollider(index);
    return w.ColliderHandle(index);
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    Impl& w = *impl_;
    ColliderRec* c = w.Col(id, "DestroyCollider");
    if (!c) return;
    if (c->body >= 0) {
        // The body index is saved because detaching clears it.
        uint32_t body = uint32_t(c->body);
        DetachCollider(id);
        w.ReleaseShapes(body); // Bullet must not hold the shape freed below
    }
    w.DropPairsOf(id.index);
    w.RemoveStandaloneFromWorld(*c);
    // The object goes before the shape it points to.
    c->object.reset();
    c->btShape.reset();
    c->meshInterface.reset();
    c->meshKeepAlive.reset();
    // Lets go of the shared mesh now, so an empty slot does not keep it in memory.
    c->shape = {};
    w.colliders.erase(id);
}

bool PhysicsWorld::IsAlive(ColliderId id) const { return impl_->Col(id) != nullptr; }

void PhysicsWorld::SetColliderPose(ColliderId id, const Vec3& position, const Quat& rotation) {
    Impl& w = *impl_;
    ColliderRec* c = w.Col(id, "SetColliderPose");
    if (!c) return;
    if (!FinitePose(position, rotation)) {
        Warn("collider of '{}' (object {}) moved to a non-finite pose; ignored", c->name, c->objectId);
        return;
    }
    if (c->body >= 0) return; // follows its body
    // Stored even when there is no Bullet object yet; the first Flush places the new object from
    // this pose.
    c->ownerPose = ToBt(position, SafeRotation(rotation));
    w.PlaceStandalone(*c);
    if (c->object) w.jumped.push_back(c->object.get());
}

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    Impl& w = *impl_;
    ColliderRec* c = w.Col(id, "SetColliderEnabled");
    if (!c || c->enabled == enabled) return;
    c->enabled = enabled;
    w.DropPairsOf(id.index);
    // A trigger is not part of the body's shape, so only its own object changes. A solid part
    // changes the body's shape, inertia and filter, which takes a rebuild.
    if (c->body >= 0 && !c->isTrigger) w.QueueBody(uint32_t(c->body));
    else w.QueueCollider(id.index);
}

void PhysicsWorld::SetColliderTrigger(ColliderId id, bool isTrigger) {
    Impl& w = *impl_;
    ColliderRec* c = w.Col(id, "SetColliderTrigger");
    if (!c || c->isTrigger == isTrigger) return;
    c->isTrigger = isTrigger;
    w.DropPairsOf(id.index);
    // On a body either direction changes the set of solid parts, so the body is rebuilt, and the
    // rebuild also refreshes the collider's own object.
    if (c->body >= 0) w.QueueBody(uint32_t(c->body));
    else w.QueueCollider(id.index);
}

void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    Impl& w = *impl_;
    ColliderRec* c = w.Col(id, "SetColliderLayer");
    if (!c || c->layer == layer) return;
    if (layer < 0 || layer > 31) {
        Warn("collider of '{}' (object {}) moved to layer {}; ignored", c->name, c->objectId, layer);
        return;
    }
    c->layer = int8_t(layer);
    // Re-adding gives the broadphase the new filter and forgets pairs the new layer may not have.
    if (c->IsSolidPartOfBody()) {
        // The shape is unchanged, so a full rebuild is not needed; adding the body again collects
        // the new group and mask from its parts.
        BodyRec& b = w.bodies[size_t(c->body)];
        w.SetBodyInWorld(b, false);
        w.SetBodyInWorld(b, true);
    } else {
        w.QueueCollider(id.index);
    }
}

void PhysicsWorld::SetColliderShape(ColliderId id, const ShapeDesc& shape) {
    Impl& w = *impl_;
    ColliderRec* c = w.Col(id, "SetColliderShape");
    if (!c) return;
    // The pairs stay: still touching after the change is a stay, no longer touching an exit.
    w.RemoveStandaloneFromWorld(*c);
    if (c->body >= 0) w.ReleaseShapes(uint32_t(c->body));
    c->shape = shape;
    w.BuildColliderShape(id.index, c->body >= 0);
    if (c->body >= 0) w.QueueBody(uint32_t(c->body));
    else w.QueueCollider(id.index);
}

void PhysicsWorld::SetColliderMaterial(ColliderId id, const PhysicMaterial& material) {
    Impl& w = *impl_;
    ColliderRec* c = w.Col(id, "SetColliderMaterial");
    if (!c) return;
    c->material = material;
    if (c->object) w.ApplyMaterial(*c->object, material);
    // A body has one surface, set by its first solid part. For a later part the material is only
    // stored, and it counts once a rebuild puts that part first.
    if (c->IsSolidPartOfBody() && c->childIndex == 0) w.ApplyMaterial(*w.bodies[size_t(c->body)].rb, material);
}

bool PhysicsWorld::IsEnabled(ColliderId id) const {
    const ColliderRec* c = impl_->Col(id);
    return c && c->enabled;
}
BodyId PhysicsWorld::ColliderBody(ColliderId id) const {
    const ColliderRec* c = impl_->Col(id);
    return c ? impl_->BodyHandle(c->body) : BodyId{};
}

Bounds PhysicsWorld::ColliderBounds(ColliderId id) const {
    Impl& w = *impl_;
    // Queued changes are applied even in this const query, otherwise the bounds of a just created
    // or changed collider would be missing or old.
    w.Flush();
    const ColliderRec* c = w.Col(id);
    if (!c || !c->enabled) return {};
    btTransform t;
    if (c->IsSolidPartOfBody()) {
        const BodyRec& b = w.bodies[size_t(c->body)];
        // Undoing the offset gives the owner's pose, from which the part is placed again. With
        // Bullet's body at x 5 and offset 0.5 the owner is at 4.5, and a centre of 0.5 brings a
        // lone part back to 5. In a compound the offset is identity and each part adds its own
        // shift.
        t = b.rb->getWorldTransform() * b.offset.inverse() * c->local * CenterOffset(c->shape);
    } else if (c->object) {
        t = c->object->getWorldTransform();
    } else {
        return {};
    }
    btVector3 lo, hi;
    // The box is aligned with the world axes, so it grows when the shape is turned.
    c->btShape->getAabb(t, lo, hi);
    Bounds out;
    out.center = FromBt((lo + hi) * 0.5f);
    out.extents = FromBt((hi - lo) * 0.5f);
    return out;
}

// Bodies ----------------------------------------------------------------------------------------------

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc) {
    Impl& w = *impl_;
    const uint32_t index = w.bodies.insert().index;
    w.KeepSideListsWithRecords();
    BodyRec& b = w.bodies[index];
    b.desc = desc;
    if (!(desc.mass > 0.0f) || !std::isfinite(desc.mass)) {
        Warn("body of '{}' (object {}) has mass {}; using 1 kg", desc.name, desc.objectId, desc.mass);
        b.desc.mass = 1.0f;
    }
    // Bad drag is set to zero without a warning, unlike bad mass.
    if (!std::isfinite(desc.drag) || desc.drag < 0.0f) b.desc.drag = 0.0f;
    if (!std::isfinite(desc.angularDrag) || desc.angularDrag < 0.0f) b.desc.angularDrag = 0.0f;
    if (FinitePose(desc.position, desc.rotation)) {
        b.ownerPose = ToBt(desc.position, SafeRotation(desc.rotation));
    } else {
        Warn("body of '{}' (object {}) created at a non-finite pose; placed at the origin", desc.name, desc.objectId);
    }
    // Without this, blending before the first step would start from the default pose.
    b.prevOwnerPose = b.ownerPose;
    // The body starts with the empty shape and no motion state, since poses are copied by
    // AfterStep. Shape, pose and inertia follow from the queued rebuild.
    btRigidBody::btRigidBodyConstructionInfo info(b.desc.mass, nullptr, &w.emptyShape);
    b.rb = std::make_unique<btRigidBody>(info);
    w.QueueBody(index);
    return w.BodyHandle(int32_t(index));
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *impl_;
    BodyRec* b = w.Body(id, "DestroyBody");
    if (!b) return;
    // Joints go before the body they are tied to.
    w.DestroyJointsOf(int32_t(id.index));
    btTransform owner = b->ownerPose;
    // Out of the world before the loop, which may free a hull that this body uses as its shape.
    w.SetBodyInWorld(*b, false);
    for (int32_t next = b->firstCollider; next >= 0;) {
        uint32_t ci = uint32_t(next);
        ColliderRec& c = w.colliders[ci];
        // The next index is read before the link is cleared, or the walk would stop after one
        // collider.
        next = c.nextOnBody;
        c.nextOnBody = -1;
        w.DropPairsOf(ci);
        w.RemoveStandaloneFromWorld(c);
        // The collider outlives its body and stays where it was in the world, now standing alone.
        c.ownerPose = owner * c.local;
        c.body = -1;
        c.local = btTransform::getIdentity();
        // It no longer moves with a body, so a mesh goes from hull back to its real triangles.
        if (c.shape.type == ShapeType::Mesh) w.BuildColliderShape(ci, false);
        w.QueueCollider(ci);
    }
    b->firstCollider = b->lastCollider = -1;
    b->compound.reset();
    b->rb.reset();
    w.bodies.erase(id);
}

bool PhysicsWorld::IsAlive(BodyId id) const { return impl_->Body(id) != nullptr; }

void PhysicsWorld::AttachCollider(ColliderId collider, BodyId body, const Vec3& localPosition,
                                  const Quat& localRotation) {
    Impl& w = *impl_;
    ColliderRec* c = w.Col(collider, "AttachCollider");
    BodyRec* b = w.Body(body, "AttachCollider");
    // Both handles are looked up before this test, so two dead ones give two warnings.
    if (!c || !b) return;
    if (!FinitePose(localPosition, localRotation)) {
        Warn("collider of '{}' (object {}) attached at a non-finite pose; ignored", c->name, c->objectId);
        return;
    }
    btTransform local = ToBt(localPosition, SafeRotation(localRotation));
    if (c->body == int32_t(body.index)) {
        // Moving on the same body (an animated part): the same collider touches the same things, so
        // its pairs stay and the next step reports stay or exit. A trigger just follows at the new
        // offset; a solid part changes the body's shape.
        c->local = local;
        if (c->IsSolidPartOfBody()) w.QueueBody(body.index);
        else w.PlaceStandalone(*c);
        return;
    }
    if (c->body >= 0) DetachCollider(collider);
    c = &w.colliders[collider.index];
    w.DropPairsOf(collider.index);
    w.RemoveStandaloneFromWorld(*c);
    c->body = int32_t(body.index);
    c->local = local;
    // Rebuilt with the attached flag, which gives a hull in place of triangles. The collider's own
    // object has just been taken out of the world, so it is not using the old shape there.
    if (c->shape.type == ShapeType::Mesh) w.BuildColliderShape(collider.index, true);
    w.LinkToBody(collider.index, body.index);
    // The rebuild covers the newcomer whether it is solid or a trigger, so the collider is not
    // queued separately.
    w.QueueBody(body.index);
}

void PhysicsWorld::DetachCollider(ColliderId collider) {
    Impl& w = *impl_;
    ColliderRec* c = w.Col(collider, "DetachCollider");
    if (!c || c->body < 0) return;
    uint32_t bi = uint32_t(c->body);
    BodyRec& b = w.bodies[bi];
    w.DropPairsOf(collider.index);
    w.RemoveStandaloneFromWorld(*c);
    w.UnlinkFromBody(collider.index, bi);
    // Keeps the collider in place: a body at x 10 with the collider at local x 1 leaves it
    // standing at x 11. This has to come before the local pose is reset.
    c->ownerPose = b.ownerPose * c->local;
    c->body = -1;
    c->local = btTransform::getIdentity();
    if (c->shape.type == ShapeType::Mesh) w.BuildColliderShape(collider.index, false);
    w.QueueBody(bi);
    w.QueueCollider(collider.index);
}

// Reads the record, so a teleport shows at once without waiting for a step. A dead handle gives a
// default pose and no warning.
Pose PhysicsWorld::GetBodyPose(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? FromBt(b->ownerPose) : Pose{};
}

Pose PhysicsWorld::GetInterpolatedPose(BodyId id, float alpha) const {
    const BodyRec* b = impl_->Body(id);
    if (!b) return {};
    if (!b->desc.interpolate) return FromBt(b->ownerPose);
    // Held between 0 and 1, so drawing never runs ahead of the simulation; a non-finite alpha
    // shows the current pose. From x 2 to x 3 an alpha of 0.25 gives 2.25.
    float t = Clamp01(std::isfinite(alpha) ? alpha : 1.0f);
    Pose from = FromBt(b->prevOwnerPose), to = FromBt(b->ownerPose);
    return {Vec3::LerpUnclamped(from.position, to.position, t), Quat::Slerp(from.rotation, to.rotation, t)};
}

void PhysicsWorld::TeleportBody(BodyId id, const Vec3& position, const Quat& rotation) {
    Impl& w = *impl_;
    BodyRec* b = w.Body(id, "TeleportBody");
    if (!b) return;
    if (!FinitePose(position, rotation)) {
        Warn("body of '{}' (object {}) teleported to a non-finite pose; ignored", b->desc.name, b->desc.objectId);
        return;
    }
    // False even for a kinematic body: the interpolation pose jumps along, so no push velocity
    // comes from the distance covered.
    w.PlaceBody(*b, ToBt(position, SafeRotation(rotation)), false);
    b->prevOwnerPose = b->ownerPose; // a teleport is not drawn as motion
    w.jumped.push_back(b->rb.get());
}

void PhysicsWorld::MoveBody(BodyId id, const Vec3& position, const Quat& rotation) {
    Impl& w = *impl_;
    BodyRec* b = w.Body(id, "MoveBody");
    if (!b) return;
    if (!FinitePose(position, rotation)) {
        Warn("body of '{}' (object {}) moved to a non-finite pose; ignored", b->desc.name, b->desc.objectId);
        return;
    }
    // For a kinematic body the distance becomes velocity in the next step: 0.1 m with a delta of
    // 0.02 s pushes at 5 m/s. A dynamic body is simply placed and keeps the velocity it had.
    w.PlaceBody(*b, ToBt(position, SafeRotation(rotation)), b->desc.isKinematic);
}

Vec3 PhysicsWorld::GetVelocity(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? FromBt(b->rb->getLinearVelocity()) : Vec3{};
}

void PhysicsWorld::SetVelocity(BodyId id, const Vec3& v) {
    BodyRec* b = impl_->Body(id, "SetVelocity");
    if (!b) return;
    if (!v.IsFinite()) {
        Warn("body of '{}' (object {}) given a non-finite velocity; ignored", b->desc.name, b->desc.objectId);
        return;
    }
    // Ignored without a warning, since a kinematic body's velocity follows from how it is moved.
    if (b->desc.isKinematic) return;
    // Frozen axes are cut here: (3, 4, 0) with y locked becomes (3, 0, 0).
    b->rb->setLinearVelocity(ToBt(v) * b->rb->getLinearFactor());
    b->rb->activate(true);
}

Vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b ? FromBt(b->rb->getAngularVelocity()) : Vec3{};
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const Vec3& v) {
    BodyRec* b = impl_->Body(id, "SetAngularVelocity");
    if (!b) return;
    if (!v.IsFinite()) {
        Warn("body of '{}' (object {}) given a non-finite angular velocity; ignored", b->desc.name, b->desc.objectId);
        return;
    }
    if (b->desc.isKinematic) return;
    b->rb->setAngularVelocity(ToBt(v) * b->rb->getAngularFactor());
    b->rb->activate(true);
}

Vec3 PhysicsWorld::GetPointVelocity(BodyId id, const Vec3& p) const {
    // The centre of mass depends on the attached colliders, so a queued rebuild has to happen
    // first.
    impl_->Flush();
    const BodyRec* b = impl_->Body(id);
    if (!b || !p.IsFinite()) return {};
    // Linear velocity plus spin times lever arm: a body at rest turning at 2 rad/s about y moves
    // at 2 m/s at a point 1 m out along x.
    return FromBt(b->rb->getVelocityInLocalPoint(ToBt(p) - b->rb->getCenterOfMassPosition()));
}

void PhysicsWorld::AddForceAtPosition(BodyId id, const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    impl_->Flush(); // the centre of mass moves with the colliders
    BodyRec* b = impl_->Body(id, "AddForce");
    if (!b) return;
    if (!force.IsFinite() || !worldPoint.IsFinite()) {
        Warn("body of '{}' (object {}) given a non-finite force; ignored", b->desc.name, b->desc.objectId);
        return;
    }
    if (b->desc.isKinematic) return;
    btRigidBody& rb = *b->rb;
    btVector3 f = ToBt(force);
    // The lever arm from the centre of mass; whatever part of the force is not in line with it
    // also turns the body.
    btVector3 rel = ToBt(worldPoint) - rb.getCenterOfMassPosition();
    float mass = b->desc.mass;
    switch (mode) {
    case ForceMode::Force: rb.applyForce(f, rel); break;
    // Bullet divides by the mass, so multiplying first cancels it: 3 m/s² on 10 kg is applied as
    // 30 N. VelocityChange does the same with an impulse.
    case ForceMode::Acceleration: rb.applyForce(f * mass, rel); break;
    case ForceMode::Impulse: rb.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: rb.applyImpulse(f * mass, rel); break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddForce(BodyId id, const Vec3& force, ForceMode mode) {
    impl_->Flush();
    // The silent lookup is used because only the position is needed here; a dead handle is then
    // looked up again just for its warning.
    const BodyRec* b = impl_->Body(id);
    if (!b) {
        impl_->Body(id, "AddForce");
        return;
    }
    // Aimed at the centre of mass, so the lever arm is zero and the body does not start to turn.
    AddForceAtPosition(id, force, FromBt(b->rb->getCenterOfMassPosition()), mode);
}

void PhysicsWorld::AddTorque(BodyId id, const Vec3& torque, ForceMode mode) {
    impl_->Flush();
    BodyRec* b = impl_->Body(id, "AddTorque");
    if (!b) return;
    if (!torque.IsFinite()) {
        Warn("body of '{}' (object {}) given a non-finite torque; ignored", b->desc.name, b->desc.objectId);
        return;
    }
    if (b->desc.isKinematic) return;
    btRigidBody& rb = *b->rb;
    btVector3 t = ToBt(torque);
    // Mass-independent modes scale by the inertia so every body turns alike.
    btVector3 inertia = rb.getLocalInertia();
    // The mean of the three local moments serves for all axes: (2, 4, 6) gives 4, so a request of
    // 3 is applied as 12.
    btVector3 scaled = t * ((inertia.x() + inertia.y() + inertia.z()) / 3.0f);
    switch (mode) {
    case ForceMode::Force: rb.applyTorque(t); break;
    case ForceMode::Acceleration: rb.applyTorque(scaled); break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: rb.applyTorqueImpulse(scaled); break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddExplosionForce(BodyId id, float force, const Vec3& position, float radius,
                                     float upwardsModifier, ForceMode mode) {
    impl_->Flush();
    BodyRec* b = impl_->Body(id, "AddExplosionForce");
    if (!b) return;
    if (!std::isfinite(force) || !position.IsFinite() || !std::isfinite(radius) || !std::isfinite(upwardsModifier)) {
        Warn("body of '{}' (object {}) given a non-finite explosion; ignored", b->desc.name, b->desc.objectId);
        return;
    }
    Vec3 center = FromBt(b->rb->getCenterOfMassPosition());
    // Lowering the source makes the push point more upward. Radius 10, a body 4 m to the side and
    // a modifier of 3 give a distance of 5 and a falloff of 0.5, so a force of 100 becomes 50,
    // directed 0.8 sideways and 0.6 up.
    Vec3 origin = position - Vec3::Up() * upwardsModifier;
    Vec3 d = center - origin;
    float dist = d.Magnitude();
    // Whether the body is in reach is measured from the real position, not the lowered one. A
    // radius of zero or less means no limit and no falloff.
    if (radius > 0.0f && Vec3::Distance(center, position) > radius) return;
    float falloff = radius > 0.0f ? 1.0f - Clamp01(dist / radius) : 1.0f;
    // A body right at the source has no direction of its own and is pushed straight up, which also
    // avoids dividing by almost zero.
    Vec3 dir = dist > 1e-5f ? d / dist : Vec3::Up();
    AddForce(id, dir * (force * falloff), mode);
}

void PhysicsWorld::SetMass(BodyId id, float kg) {
    BodyRec* b = impl_->Body(id, "SetMass");
    if (!b) return;
    if (!(kg > 0.0f) || !std::isfinite(kg)) {
        Warn("body of '{}' (object {}) given mass {}; ignored", b->desc.name, b->desc.objectId, kg);
        return;
    }
    b->desc.mass = kg;
    // Inertia and the gravity force both depend on mass, so they are set again. On a kinematic
    // body the new mass is only kept for when it becomes dynamic.
    impl_->ApplyBodyMotion(*b);
}

void PhysicsWorld::SetDrag(BodyId id, float drag) {
    BodyRec* b = impl_->Body(id, "SetDrag");
    if (!b) return;
    b->desc.drag = std::isfinite(drag) ? std::max(0.0f, drag) : 0.0f;
    // Bullet sets both dampings in one call, so the angular one is passed again unchanged.
    b->rb->setDamping(DragToDamping(b->desc.drag, impl_->settings.fixedDelta),
                      DragToDamping(b->desc.angularDrag, impl_->settings.fixedDelta));
}

void PhysicsWorld::SetAngularDrag(BodyId id, float drag) {
    BodyRec* b = impl_->Body(id, "SetAngularDrag");
    if (!b) return;
    b->desc.angularDrag = std::isfinite(drag) ? std::max(0.0f, drag) : 0.0f;
    b->rb->setDamping(DragToDamping(b->desc.drag, impl_->settings.fixedDelta),
                      DragToDamping(b->desc.angularDrag, impl_->settings.fixedDelta));
}

void PhysicsWorld::SetUseGravity(BodyId id, bool use) {
    BodyRec* b = impl_->Body(id, "SetUseGravity");
    if (!b || b->desc.useGravity == use) return;
    b->desc.useGravity = use;
    impl_->ApplyBodyMotion(*b);
    // A sleeping body would otherwise hang in the air after gravity is turned on.
    b->rb->activate(true);
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Impl& w = *impl_;
    BodyRec* b = w.Body(id, "SetKinematic");
    if (!b || b->desc.isKinematic == kinematic) return;
    b->desc.isKinematic = kinematic;
    // Bullet sorts bodies into static and moving lists when they are added.
    bool inWorld = b->inWorld;
    w.SetBodyInWorld(*b, false);
    w.ApplyBodyMotion(*b);
    // Either way the body starts at rest. A kinematic body's velocity is only how fast game code
    // moved it, for pushing; keeping it on release would launch a body that game code has just put
    // where it wants (the end of a scripted move, a set-down crate). A throw sets its velocity after.
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    // Any move not yet stepped is forgotten, so it cannot turn into push velocity after the
    // switch.
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    if (inWorld) w.SetBodyInWorld(*b, true);
    b->rb->activate(true);
}

bool PhysicsWorld::IsKinematic(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b && b->desc.isKinematic;
}

void PhysicsWorld::SetFreeze(BodyId id, uint8_t freezeFlags) {
    BodyRec* b = impl_->Body(id, "SetFreeze");
    if (!b) return;
    b->desc.freeze = freezeFlags;
    impl_->ApplyBodyMotion(*b);
    // Removes speed already present along newly locked axes. This works only after ApplyBodyMotion
    // has set the factors.
    b->rb->setLinearVelocity(b->rb->getLinearVelocity() * b->rb->getLinearFactor());
    b->rb->setAngularVelocity(b->rb->getAngularVelocity() * b->rb->getAngularFactor());
}

void PhysicsWorld::SetInterpolate(BodyId id, bool interpolate) {
    BodyRec* b = impl_->Body(id, "SetInterpolate");
    if (!b) return;
    b->desc.interpolate = interpolate;
    // While interpolation is off the previous pose is not kept up by Step, so blending would start
    // from an old place.
    b->prevOwnerPose = b->ownerPose;
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRec* b = impl_->Body(id);
    return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::Sleep(BodyId id) {
    BodyRec* b = impl_->Body(id, "Sleep");
    // Kinematic bodies are kept awake at all times.
    if (!b || b->desc.isKinematic) return;
    // Speed is cleared first, so the body does not go on with its old motion when something wakes
    // it.
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->forceActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(BodyId id) {
    BodyRec* b = impl_->Body(id, "WakeUp");
    if (b) b->rb->activate(true);
}

// Stepping --------------------------------------------------------------------------------------------

void PhysicsWorld::Step() {
    Impl& w = *impl_;
    w.Flush();
    w.ApplySpringJoints();
    w.ClearStaleManifolds();
    // Taken before Bullet runs, because solving contacts changes the velocities.
    for (auto [id, b] : w.bodies) {
        b.preStepLinear = b.rb->getLinearVelocity();
        b.preStepAngular = b.rb->getAngularVelocity();
        if (b.desc.interpolate) b.prevOwnerPose = b.ownerPose;
    }
    // Zero sub-steps: exactly one internal step of the fixed delta, no accumulator inside Bullet.
    w.world.stepSimulation(w.settings.fixedDelta, 0, w.settings.fixedDelta);
    ++w.stepCount;
    // Poses are copied back and triggers moved along before the pairs are gathered.
    w.AfterStep();
    w.GatherPairs();
    w.DiffPairs();
}

void PhysicsWorld::Impl::AfterStep() {
    moved.clear();
    for (auto [id, b] : bodies) {
        if (!b.inWorld) continue;
        btRigidBody& rb = *b.rb;
        // A kinematic body counts as moving only if a caller placed it, since being always awake
        // says nothing. A dynamic one counts while awake, or when it was placed and then fell
        // asleep.
        bool moving = b.desc.isKinematic ? b.movedByCaller : rb.isActive() || b.movedByCaller;
        b.movedByCaller = false;
        if (!moving) continue;
        if (!IsFinite(rb.getWorldTransform()) || !IsFinite(rb.getLinearVelocity()) ||
            !IsFinite(rb.getAngularVelocity())) {
            Warn("body of '{}' (object {}) went non-finite; put back at its last good pose", b.desc.name,
                 b.desc.objectId);
            // A NaN would spread to whatever the body touches, so pose, speeds and forces are all
            // reset and the bounds are put right. The last good pose was stored after an earlier
            // step, a placement or a rebuild.
            rb.setWorldTransform(b.lastGood);
            rb.setInterpolationWorldTransform(b.lastGood);
            rb.setLinearVelocity(btVector3(0, 0, 0));
            rb.setAngularVelocity(btVector3(0, 0, 0));
            rb.clearForces();
            world.updateSingleAabb(&rb);
        }
        b.lastGood = rb.getWorldTransform();
        // Takes the offset out again: with an offset of 0.5 up, Bullet's y of 2.5 means an owner
        // at y 2.
        b.ownerPose = rb.getWorldTransform() * b.offset.inverse();
        UpdateFollowers(b);
        moved.push_back(id);
    }
}

// These spans look into lists that the next Step refills, so they must be read before it. Creating
// bodies or reserving room may also move the list of moved bodies.
std::span<const BodyId> PhysicsWorld::MovedBodies() const { return impl_->moved; }
std::span<const TriggerEvent> PhysicsWorld::TriggerEvents() const { return impl_->triggerEvents; }
std::span<const CollisionEvent> PhysicsWorld::CollisionEvents() const { return impl_->collisionEvents; }

} // namespace kestrel::physics
