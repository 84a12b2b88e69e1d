/*
 * Ties the components of a world to the physics engine. Colliders and bodies register here, and
 * tables indexed by the engine's slots lead from an engine id back to its component. A fixed step
 * pushes component changes in, runs the engine, writes moved poses back to the transforms and only
 * then sends contact callbacks. Queries run in the engine and have their results translated
 * through the same tables. Separate order lists keep registration order for the walks before and
 * after the step, and scratch vectors are reused between calls.
 */
#include "platform/physics/PhysicsService.h"

#include <filesystem>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ConeTwistJoint.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Joint.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/SpringJoint.h"

namespace kestrel {

void RegisterPhysicsTypes(TypeRegistry& types) {
    types.Register<BoxCollider>();
    types.Register<SphereCollider>();
    types.Register<CapsuleCollider>();
    types.Register<MeshCollider>();
    types.Register<Rigidbody>();
    types.Register<SpringJoint>();
    types.Register<ConeTwistJoint>();
    types.Register<HingeJoint>();
}

// Null when the hit names no collider, as in a default-made hit or one whose collider no longer
// resolves.
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

PhysicsService::PhysicsService(World& world, physics::PhysicsSettings settings)
    : world_(world), physics_(settings) {
    physics::PhysicsLayers layers;
    const std::filesystem::path root = world.resources().root();
    std::error_code ec;
    // The error_code form keeps a failed lookup from throwing. Without the file, the pairs stay as
    // PhysicsLayers sets them up, with every pair colliding.
    if (!root.empty() && std::filesystem::exists(root / "config" / "layers.json", ec)) {
        std::string err = layers.LoadFile((root / "config" / "layers.json").string());
        if (!err.empty()) log::Error("{}", err);
    }
    // The world owns the names; the file adds which pairs ignore each other.
    for (int i = 0; i < physics::PhysicsLayers::kCount; ++i) layers.SetName(i, world.layers().NameOf(i));
    physics_.SetLayers(layers);
    world.AddLayerChangedListener([this](GameObject& go) { OnLayerChanged(go); });
}

PhysicsService::~PhysicsService() = default;

// Returns null after the warning, so callers still check. Where a missing service is no surprise,
// as in Joint::OnDisable, GetService is asked directly to stay quiet.
PhysicsService* PhysicsService::Of(World& world) {
    auto* s = world.GetService<PhysicsService>();
    if (!s) log::Warning("physics: the world has no physics service; colliders and bodies do nothing");
    return s;
}

// The engine sorts contact pairs by this id, so events come out in an order set by creation ids
// rather than by Bullet's manifold order.
uint64_t PhysicsService::ObjectIdOf(const GameObject& go) { return go.creationId(); }

// Registration -------------------------------------------------------------------------------------------

physics::ColliderId PhysicsService::AddCollider(Collider& c) {
    GameObject& go = c.gameObject();
    physics::ColliderDesc d;
    d.shape = c.Shape();
    d.objectId = ObjectIdOf(go);
    d.name = go.name;
    d.layer = go.layer();
    d.isTrigger = c.isTrigger;
    d.material = c.material;
    // Registers at the collider's own world pose; riding on a body is set up separately by
    // AttachToNearestBody.
    d.position = c.transform().position();
    d.rotation = c.transform().rotation();
    physics::ColliderId id = physics_.CreateCollider(d);
    // The applied values record what the engine was last given and must change along with it.
    c.appliedShape_ = d.shape;
    c.appliedTrigger_ = d.isTrigger;
    c.appliedMaterial_ = d.material;
    c.appliedPosition_ = d.position;
    c.appliedRotation_ = d.rotation;
    // Slot ids may arrive with gaps: index 5 on a table of 3 grows it to 6, leaving the entries
    // between empty.
    if (colliders_.size() <= id.index) colliders_.resize(id.index + 1);
    colliders_[id.index] = &c;
    // When the list is full, dead entries go first, so the push may fit without a new allocation.
    // It must precede the push: the id is only returned to the caller here, and DropStaleOrder
    // throws out colliders without a valid one.
    if (colliderOrder_.size() == colliderOrder_.capacity()) DropStaleOrder();
    colliderOrder_.push_back(&c);
    return id;
}

// Destroying gives up the engine collider, its table entry and the component's id. Otherwise the
// collider is only switched off, and keeps all three.
void PhysicsService::RemoveCollider(Collider& c, bool destroy) {
    if (!c.id_.valid()) return;
    if (destroy) {
        physics_.DestroyCollider(c.id_);
        if (c.id_.index < colliders_.size()) colliders_[c.id_.index] = nullptr;
        // Comes last, since id_ is still needed for the engine call and the table entry.
        c.Forget();
    } else {
        physics_.SetColliderEnabled(c.id_, false);
    }
}

physics::BodyId PhysicsService::AddBody(Rigidbody& b) {
    GameObject& go = b.gameObject();
    // The authored settings are copied, then completed with identity and the present pose; the
    // component's desc stays as it was.
    physics::BodyDesc d = b.desc;
    d.objectId = ObjectIdOf(go);
    d.name = go.name;
    d.position = b.transform().position();
    d.rotation = b.transform().rotation();
    physics::BodyId id = physics_.CreateBody(d);
    if (bodies_.size() <= id.index) bodies_.resize(id.index + 1);
    bodies_[id.index] = &b;
    if (bodyOrder_.size() == bodyOrder_.capacity()) DropStaleOrder();
    bodyOrder_.push_back(&b);
    // Set before the loop below: AttachToNearestBody accepts only bodies with a valid id and would
    // pass over this one.
    b.id_ = id;
    // Colliders below that have no nearer body now move with this one.
    std::vector<Collider*> below;
    // Borrows the member's storage to avoid an allocation. While it is out, a nested call would
    // find an empty below_ instead of overwriting the list being walked; the swap at the end gives
    // the storage back.
    below.swap(below_);
    below.clear();
    go.GetComponentsInChildren(below);
    for (Collider* c : below)
        if (c->colliderId().valid()) AttachToNearestBody(*c);
    below.swap(below_);
    return id;
}

void PhysicsService::RemoveBody(Rigidbody& b) {
    if (!b.id_.valid()) return;
    // Kept aside because the table entry is still to be cleared after the engine body is gone.
    physics::BodyId id = b.id_;
    std::vector<Collider*> below;
    below.swap(below_);
    below.clear();
    // Gathered from b's object down; the loop below then picks out those that were really riding b
    // and leaves colliders of nearer bodies alone.
    b.gameObject().GetComponentsInChildren(below, true);
    physics_.DestroyBody(id);
    if (id.index < bodies_.size()) bodies_[id.index] = nullptr;
    b.Forget();
    // Its colliders stay where the body left them, as scenery or with a body further up.
    for (Collider* c : below)
        if (c->attachedRigidbody() == &b) {
            // Cleared first, so a collider without a valid id, which is not attached again below,
            // does not keep pointing at b.
            c->SetBody(nullptr);
            c->appliedPosition_ = c->transform().position();
            c->appliedRotation_ = c->transform().rotation();
            // Has to follow b.Forget(): the walk up takes the first body whose id is valid, and b
            // must no longer count.
            if (c->colliderId().valid()) AttachToNearestBody(*c);
        }
    below.swap(below_);
}

// Makes the collider ride the closest live body at or above its object, or stand alone in the
// world when there is none. Does nothing before the collider has an id.
void PhysicsService::AttachToNearestBody(Collider& c) {
    if (!c.id_.valid()) return;
    Rigidbody* body = nullptr;
    // Starts at the collider's own object, so a body there wins. A Rigidbody without a valid id is
    // passed over: with one such on the parent and a live one on the grandparent, the
    // grandparent's is taken.
    for (Transform* t = &c.transform(); t && !body; t = t->parent()) {
        auto* rb = t->gameObject().GetComponent<Rigidbody>();
        if (rb && rb->bodyId().valid()) body = rb;
    }
    // Already riding the right body: attaching again would restart its contacts.
    if (body && c.attachedRigidbody() == body && physics_.ColliderBody(c.id_) == body->bodyId()) return;
    Vec3 p = c.transform().position();
    Quat q = c.transform().rotation();
    c.appliedPosition_ = p;
    c.appliedRotation_ = q;
    if (!body) {
        // Detach first, then set the pose: from here on the collider is placed by its world
        // position instead of an offset on a body.
        if (physics_.ColliderBody(c.id_).valid()) physics_.DetachCollider(c.id_);
        c.SetBody(nullptr);
        physics_.SetColliderPose(c.id_, p, q);
        return;
    }
    // On the body's own object the collider has no offset; further down, its place relative to the
    // body is worked out.
    c.appliedOffset_ = &body->gameObject() == &c.gameObject() ? physics::Pose{} : c.OffsetOn(*body);
    physics_.AttachCollider(c.id_, body->bodyId(), c.appliedOffset_.position, c.appliedOffset_.rotation);
    c.SetBody(body);
}

Collider* PhysicsService::ColliderFor(physics::ColliderId id) const {
    if (id.index >= colliders_.size()) return nullptr;
    Collider* c = colliders_[id.index].get();
    // A slot can pass to another collider, so the entry counts only while the component still
    // carries exactly this id. A stale id gives null rather than the wrong component.
    return c && c->colliderId() == id ? c : nullptr;
}

Rigidbody* PhysicsService::BodyFor(physics::BodyId id) const {
    if (id.index >= bodies_.size()) return nullptr;
    Rigidbody* b = bodies_[id.index].get();
    // The same check as in ColliderFor, for bodies.
    return b && b->bodyId() == id ? b : nullptr;
}

void PhysicsService::OnLayerChanged(GameObject& go) {
    own_.clear();
    go.GetComponents(own_);
    // Colliders without an id are skipped: AddCollider reads the object's layer when they
    // register.
    for (Collider* c : own_)
        if (c->colliderId().valid()) physics_.SetColliderLayer(c->colliderId(), go.layer());
}

void PhysicsService::Reserve(const physics::PhysicsCapacity& capacity) {
    physics_.Reserve(capacity);
    // Asked back from the engine instead of reusing `capacity`, because its actual room decides
    // how far the slot indices can go.
    physics::PhysicsCapacity room = physics_.Capacity();
    // Ours are indexed by the engine's slots, so they need the same room.
    colliders_.reserve(size_t(room.colliders));
    // DropStaleOrder is called when this list reaches its capacity, so the room set here also
    // decides how often registration has to prune.
    colliderOrder_.reserve(size_t(room.colliders));
    bodies_.reserve(size_t(room.bodies));
    bodyOrder_.reserve(size_t(room.bodies));
    // The colliders below a body or on an object are some of them at most, and so are a query's finds.
    below_.reserve(size_t(room.colliders));
    own_.reserve(size_t(room.colliders));
    rawHits_.reserve(size_t(room.colliders));
    hits_.reserve(size_t(room.colliders));
    rawFound_.reserve(size_t(room.colliders));
    found_.reserve(size_t(room.colliders));
}

namespace {
/// Bodies and colliders set aside beyond those a loaded scene holds.
constexpr int kPlayRoom = 32;
} // namespace

void PhysicsService::OnSceneLoaded(World& world) {
    physics::PhysicsCapacity held;
    world.objects().ForEachLive([&](const Object& o) {
        if (dynamic_cast<const Rigidbody*>(&o)) ++held.bodies;
        else if (dynamic_cast<const Collider*>(&o)) ++held.colliders;
        else if (dynamic_cast<const Joint*>(&o)) ++held.joints;
    });
    // And room for what comes and goes in play beside them (thrown gadgets, a copy taken while another
    // is still on its way out).
    held.bodies += kPlayRoom;
    // Counts of 10 bodies and 50 colliders are raised to 42 and 82; joints are reserved as
    // counted.
    held.colliders += kPlayRoom;
    Reserve(held);
}

void PhysicsService::DropStaleOrder() {
    // A body that has lost its id stays listed while its component lives, which is why the walks
    // over bodyOrder_ test bodyId().valid(). erase_if keeps the remaining entries in registration
    // order.
    std::erase_if(bodyOrder_, [](const Ref<Rigidbody>& r) { return !r.get(); });
    std::erase_if(colliderOrder_, [](const Ref<Collider>& r) { return !r.get() || !r->colliderId().valid(); });
}

// The step -----------------------------------------------------------------------------------------------

void PhysicsService::OnFixedStep(World&) {
    // From here both lists hold only references that resolve, so the loops below dereference them
    // without a null check.
    DropStaleOrder();
    for (const Ref<Rigidbody>& r : bodyOrder_)
        if (r->bodyId().valid()) r->Sync(*this);
    for (const Ref<Collider>& r : colliderOrder_)
        if (r->isActiveAndEnabled()) r->Sync(*this);

    // Fills the moved bodies and the trigger and collision events read below.
    physics_.Step();

    // BodyFor gives null for an id that no longer has a component, and that body is skipped.
    for (physics::BodyId id : physics_.MovedBodies())
        if (Rigidbody* b = BodyFor(id)) b->WriteBack(*this);
    // A body below another body's object was carried along by that write; put it back where it is.
    for (const Ref<Rigidbody>& r : bodyOrder_)
        if (r->bodyId().valid() && r->nested()) r->WriteBack(*this);
    // Last, so callbacks see the transforms of the finished step. They may also add bodies or
    // colliders, which would change the order lists while the loops above walk them.
    Dispatch();
}

namespace {

enum class Call { Enter, Stay, Exit };

/// Calls every component of the object, and of the collider's body object when that is another one.
template <class Fn> void CallOn(Collider& self, Fn&& fn) {
    GameObject& go = self.gameObject();
    // An inactive object hears nothing, and its body's object is not told through this collider
    // either.
    if (!go.activeInHierarchy()) return;
    auto callAll = [&](GameObject& target) {
        // By index: a callback may add components, and destruction waits for the end of the frame.
        for (size_t i = 0; i < target.components().size(); ++i) fn(*target.components()[i]);
    };
    callAll(go);
    // Read after the first round, since a callback there may have removed the body. Its object is
    // called only if it is a different one, or its components would hear the same contact twice.
    Rigidbody* body = self.attachedRigidbody();
    if (body && &body->gameObject() != &go && body->gameObject().activeInHierarchy()) callAll(body->gameObject());
}

Call ToCall(physics::ContactPhase p) {
    return p == physics::ContactPhase::Enter ? Call::Enter : p == physics::ContactPhase::Stay ? Call::Stay : Call::Exit;
}

} // namespace

// Turns the engine's events into component callbacks, triggers first and then collisions, in the
// order the engine lists them.
void PhysicsService::Dispatch() {
    auto trigger = [](Collider& receiver, Collider& other, Call call) {
        CallOn(receiver, [&](Component& c) {
            if (call == Call::Enter) c.OnTriggerEnter(other);
            else if (call == Call::Stay) c.OnTriggerStay(other);
            else c.OnTriggerExit(other);
        });
    };
    for (const physics::TriggerEvent& e : physics_.TriggerEvents()) {
        Collider* t = ColliderFor(e.trigger);
        Collider* o = ColliderFor(e.other);
        // Looked up anew for each event, because an earlier callback may have destroyed either
        // collider. The event is then dropped for both sides, exits included.
        if (!t || !o) continue;
        Call call = ToCall(e.phase);
        trigger(*t, *o, call);
        // Two triggers produce an event for each side; a solid side hears it here.
        if (!o->isTrigger) trigger(*o, *t, call);
    }

    for (const physics::CollisionEvent& e : physics_.CollisionEvents()) {
        // `send` knows only enter and exit, so a stay let through would go out as an exit.
        if (e.phase == physics::ContactPhase::Stay) continue;
        Collider* a = ColliderFor(e.a);
        Collider* b = ColliderFor(e.b);
        if (!a || !b) continue;
        auto send = [&](Collider& self, Collider& other, float sign) {
            Collision col;
            // The fields describe the other side, as seen by `self`.
            col.collider = &other;
            col.rigidbody = other.attachedRigidbody();
            col.gameObject = &other.gameObject();
            col.transform = &other.transform();
            // The event is told from a's side, so b gets it mirrored: velocity (0, -3, 0) and
            // normal (0, 1, 0) for a become (0, 3, 0) and (0, -1, 0) for b.
            col.relativeVelocity = e.relativeVelocity * sign;
            col.contact = {e.point, e.normal * sign};
            col.contactCount = e.contactCount;
            bool enter = e.phase == physics::ContactPhase::Enter;
            CallOn(self, [&](Component& c) {
                if (enter) c.OnCollisionEnter(col);
                else c.OnCollisionExit(col);
            });
        };
        // Both sides are told, a before b, with opposite signs.
        send(*a, *b, 1.0f);
        send(*b, *a, -1.0f);
    }
}

// Queries ------------------------------------------------------------------------------------------------

RaycastHit PhysicsService::Convert(const physics::RaycastHit& h) const {
    RaycastHit out;
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.distance;
    // Either lookup can give null: the rigidbody when the collider has no body, both when the id
    // no longer resolves. Callers check before use.
    out.collider = ColliderFor(h.collider);
    out.rigidbody = BodyFor(h.body);
    return out;
}

bool PhysicsService::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                             LayerMask mask, physics::QueryTriggers triggers) {
    physics::RaycastHit h;
    // On a miss `hit` is left as the caller had it.
    if (!physics_.Raycast(origin, direction, maxDistance, h, Filter(mask, triggers))) return false;
    hit = Convert(h);
    return true;
}

bool PhysicsService::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, LayerMask mask,
                             physics::QueryTriggers triggers) {
    // Only the yes or no is wanted, so the engine's hit is dropped without looking up its
    // components.
    physics::RaycastHit h;
    return physics_.Raycast(origin, direction, maxDistance, h, Filter(mask, triggers));
}

std::span<const RaycastHit> PhysicsService::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                       LayerMask mask, physics::QueryTriggers triggers) {
    hits_.clear();
    physics_.RaycastAll(origin, direction, maxDistance, rawHits_, Filter(mask, triggers));
    for (const physics::RaycastHit& h : rawHits_) hits_.push_back(Convert(h));
    // The span views hits_, so the next RaycastAll overwrites it; copy what must last longer. A
    // callback or helper that casts again inside the loop would break the walk.
    return hits_;
}

bool PhysicsService::Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, LayerMask mask,
                              physics::QueryTriggers triggers) {
    physics::RaycastHit h;
    // Like Raycast, writes `hit` only when something was struck.
    if (!physics_.Linecast(start, end, h, Filter(mask, triggers))) return false;
    hit = Convert(h);
    return true;
}

bool PhysicsService::Linecast(const Vec3& start, const Vec3& end, LayerMask mask, physics::QueryTriggers triggers) {
    physics::RaycastHit h;
    return physics_.Linecast(start, end, h, Filter(mask, triggers));
}

bool PhysicsService::SphereCast(const Vec3& origin, float radius, const Vec3& direction, RaycastHit& hit,
                                float maxDistance, LayerMask mask, physics::QueryTriggers triggers) {
    physics::RaycastHit h;
    if (!physics_.SphereCast(origin, radius, direction, maxDistance, h, Filter(mask, triggers))) return false;
    hit = Convert(h);
    return true;
}

bool PhysicsService::BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, RaycastHit& hit,
                             const Quat& orientation, float maxDistance, LayerMask mask,
                             physics::QueryTriggers triggers) {
    physics::RaycastHit h;
    if (!physics_.BoxCast(center, halfExtents, direction, orientation, maxDistance, h, Filter(mask, triggers)))
        return false;
    hit = Convert(h);
    return true;
}

std::span<Collider* const> PhysicsService::OverlapSphere(const Vec3& center, float radius, LayerMask mask,
                                                         physics::QueryTriggers triggers) {
    found_.clear();
    physics_.OverlapSphere(center, radius, rawFound_, Filter(mask, triggers));
    for (physics::ColliderId id : rawFound_)
        if (Collider* c = ColliderFor(id)) found_.push_back(c);
    // A view of found_, good only until the next OverlapSphere or OverlapBox.
    return found_;
}

std::span<Collider* const> PhysicsService::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                      const Quat& orientation, LayerMask mask,
                                                      physics::QueryTriggers triggers) {
    // Shares found_ and rawFound_ with OverlapSphere, so this ends the life of a span either of
    // them returned before.
    found_.clear();
    physics_.OverlapBox(center, halfExtents, orientation, rawFound_, Filter(mask, triggers));
    for (physics::ColliderId id : rawFound_)
        if (Collider* c = ColliderFor(id)) found_.push_back(c);
    return found_;
}

bool PhysicsService::CheckSphere(const Vec3& center, float radius, LayerMask mask, physics::QueryTriggers triggers) {
    // Touches none of the shared result lists, so it can be called while walking the span of an
    // earlier query.
    return physics_.CheckSphere(center, radius, Filter(mask, triggers));
}

// The engine stores whether a pair collides, the opposite of `ignore`, so the flag is turned round
// here and in the getter.
void PhysicsService::IgnoreLayerCollision(int a, int b, bool ignore) { physics_.SetLayerCollision(a, b, !ignore); }

bool PhysicsService::GetIgnoreLayerCollision(int a, int b) const { return !physics_.layers().Collides(a, b); }

void PhysicsService::BuildDebugDraw(physics::PhysicsDebugDraw& out) const { physics_.BuildDebugDraw(out); }

} // namespace kestrel
