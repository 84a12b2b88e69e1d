// Ray, sweep and overlap queries. Callbacks live on the stack and results go to reused buffers, so a
// warmed-up world answers queries without touching the heap.
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>

#include "platform/physics/PhysicsWorldImpl.h"

namespace kestrel::physics {
namespace {

// Casting to infinity would overflow the broadphase's arithmetic; a hundred kilometres is the world.
constexpr float kMaxQueryDistance = 1.0e5f;

/// Repairs a cast's direction and length; false (with a warning) when it cannot be cast.
bool PrepareCast(const char* what, const Vec3& origin, const Vec3& direction, float& maxDistance, Vec3& unit) {
    // Must come before the length test: a NaN or infinite component gives a length that is not
    // below 1e-8 and would get through it.
    if (!origin.IsFinite() || !direction.IsFinite()) {
        Warn("{} with a non-finite origin or direction; no hit", what);
        return false;
    }
    float len = direction.Magnitude();
    if (len < 1e-8f) {
        Warn("{} with a zero direction; no hit", what);
        return false;
    }
    // NaN needs its own test, because comparing it with zero is false either way. Infinity is
    // accepted here and shortened below.
    if (std::isnan(maxDistance) || maxDistance < 0.0f) {
        Warn("{} with distance {}; no hit", what, maxDistance);
        return false;
    }
    // Direction (0, 0, 2) with an infinite distance becomes unit (0, 0, 1) and distance 100000.
    // The distance is changed in place because callers use it twice, for the end point of the cast
    // and to turn Bullet's hit fraction back into a length.
    unit = direction / len;
    maxDistance = std::min(maxDistance, kMaxQueryDistance);
    return true;
}

/// Broadphase test shared by every query: the proxy's layers and, unless asked for, no triggers.
inline bool ProxyPasses(const btBroadphaseProxy* proxy, uint32_t mask, bool triggers) {
    // The filter group is read as a set of layer bits, so one shared bit is enough to pass. This
    // is a coarse test of the whole object; the callbacks check the layer of the collider actually
    // touched.
    if (!(uint32_t(proxy->m_collisionFilterGroup) & mask)) return false;
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // A trigger is recognised by Bullet's no-contact-response flag.
    return triggers || !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
}

// Receives Bullet's ray hits in one of two modes. With all left null it keeps the nearest hit and
// shortens the ray as it goes; with all set it gathers one hit per collider over the full length.
// The length must be the distance between from and to, since hit distances are the fraction times
// that length.
struct RayCallback : btCollisionWorld::RayResultCallback {
    const PhysicsWorld::Impl& w;
    uint32_t mask;
    bool triggers;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit>* all = nullptr; ///< null: closest hit only
    RaycastHit best;

    RayCallback(const PhysicsWorld::Impl& world, uint32_t m, bool t, const btVector3& f, const btVector3& e, float len)
        : w(world), mask(m), triggers(t), from(f), to(e), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, triggers); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        // Child shapes and triangles are reported through the same index field; a plain shape has
        // no shape info and passes -1.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        int ci = w.ColliderOf(o, child);
        // needsCollision judged the object as a whole, while layers belong to single colliders, so
        // the one that was struck is checked again. Returning the unchanged fraction drops the hit
        // without shortening the ray, and colliders behind it can still be found.
        if (ci < 0 || !((1u << w.colliders[size_t(ci)].layer) & mask)) return m_closestHitFraction;
        // A normal is a direction, so only the rotation part of the transform is applied to it.
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit hit;
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        hit.normal = FromBt(n).Normalized();
        // A fraction of 0.25 on a ray of length 10 is a hit at 2.5.
        hit.distance = r.m_hitFraction * length;
        hit.collider = w.ColliderHandle(uint32_t(ci));
        hit.body = w.BodyHandle(w.colliders[size_t(ci)].body);
        hit.objectId = w.colliders[size_t(ci)].objectId;
        if (!all) {
            // Lowering the fraction makes Bullet pass over anything farther away, so a later call
            // can only bring a nearer hit and best may simply be overwritten.
            m_closestHitFraction = r.m_hitFraction;
            // hasHit() on a ray callback looks at this pointer, so Raycast would report a miss
            // without it.
            m_collisionObject = o;
            best = hit;
            return r.m_hitFraction;
        }
        m_collisionObject = o;
        // One hit per collider: a mesh reports every triangle the ray crosses.
        for (RaycastHit& h : *all)
            if (h.collider == hit.collider) {
                // Hits do not arrive sorted by distance. If a mesh is struck at 4 and then at 2.5,
                // the entry is replaced by the one at 2.5.
                if (hit.distance < h.distance) h = hit;
                return m_closestHitFraction;
            }
        all->push_back(hit);
        // The fraction is never lowered in this mode, so the ray keeps its full length and farther
        // colliders are still reported.
        return m_closestHitFraction;
    }
};

// Keeps the nearest hit of a moving convex shape, with the same layer check per collider as
// RayCallback. There is no mode for gathering several hits.
struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld::Impl& w;
    uint32_t mask;
    bool triggers;
    float length;
    RaycastHit best;

    SweepCallback(const PhysicsWorld::Impl& world, uint32_t m, bool t, float len)
        : w(world), mask(m), triggers(t), length(len) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return ProxyPasses(proxy, mask, triggers); }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // What the shape already overlaps where it starts is not a hit of the cast.
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
        const btCollisionObject* o = r.m_hitCollisionObject;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        int ci = w.ColliderOf(o, child);
        if (ci < 0 || !((1u << w.colliders[size_t(ci)].layer) & mask)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Does two jobs: it limits the rest of the sweep to nearer hits, and it is what hasHit()
        // reads on a convex callback, which reports a hit once the fraction is below 1.
        m_closestHitFraction = r.m_hitFraction;
        best.point = FromBt(r.m_hitPointLocal); // Bullet reports this one in world space
        best.normal = FromBt(n).Normalized();
        best.distance = r.m_hitFraction * length;
        best.collider = w.ColliderHandle(uint32_t(ci));
        best.body = w.BodyHandle(w.colliders[size_t(ci)].body);
        best.objectId = w.colliders[size_t(ci)].objectId;
        return r.m_hitFraction;
    }
};

// Takes the leaves of a broadphase tree whose boxes meet the query's box. These are only
// candidates; OverlapShape still tests the real shapes.
struct CandidateCollector : btDbvt::ICollide {
    std::vector<const btCollisionObject*>* out;
    uint32_t mask;
    bool triggers;
    void Process(const btDbvtNode* leaf) override {
        auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        if (ProxyPasses(proxy, mask, triggers)) out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
};

/// Collects which collider each touching point belongs to; compound children report their index.
struct OverlapResult : btManifoldResult {
    const PhysicsWorld::Impl& w;
    const btCollisionObject* target;
    uint32_t mask;
    std::vector<uint32_t>* out;
    bool found = false;

    OverlapResult(const PhysicsWorld::Impl& world, const btCollisionObjectWrapper* q, const btCollisionObjectWrapper* t,
                  uint32_t m, std::vector<uint32_t>* o)
        : btManifoldResult(q, t), w(world), target(t->getCollisionObject()), mask(m), out(o) {}

    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        // Positive depth is the gap between shapes that are close but apart; zero or less means
        // they touch or overlap.
        if (depth > 0.0f) return;
        // Bullet may hand the pair over in swapped order, and for compounds it puts in a wrapper
        // for the child. The target's side is therefore found by comparing objects, and its index
        // names the child.
        const btCollisionObjectWrapper* tw =
            m_body0Wrap->getCollisionObject() == target ? m_body0Wrap : m_body1Wrap;
        int ci = w.ColliderOf(target, tw->m_index);
        if (ci < 0 || !((1u << w.colliders[size_t(ci)].layer) & mask)) return;
        found = true;
        // Without an output list the caller only wants a yes or no, and found already says it.
        if (!out) return;
        // One pair can yield several contact points, so a collider already listed is not added
        // again.
        for (uint32_t c : *out)
            if (c == uint32_t(ci)) return;
        out->push_back(uint32_t(ci));
    }
};

} // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
                           const QueryFilter& filter) {
    Impl& w = *impl_;
    w.Flush();
    Vec3 dir;
    if (!PrepareCast("Raycast", origin, direction, maxDistance, dir)) return false;
    // Origin (0, 0, 0), direction (0, 0, 2) and distance 10 give an end point of (0, 0, 10),
    // because dir has already been scaled to length one.
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCallback cb(w, filter.layerMask, w.QueryTriggersOn(filter), from, to, maxDistance);
    w.world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    // The caller's hit is written only on success; after a miss it holds whatever it held before.
    hit = cb.best;
    return true;
}

int PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                             std::vector<RaycastHit>& hits, const QueryFilter& filter) {
    Impl& w = *impl_;
    w.Flush();
    // Cleared before the checks, so a rejected cast also leaves an empty list and no hits from an
    // earlier query.
    hits.clear();
    Vec3 dir;
    if (!PrepareCast("RaycastAll", origin, direction, maxDistance, dir)) return 0;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCallback cb(w, filter.layerMask, w.QueryTriggersOn(filter), from, to, maxDistance);
    cb.all = &hits;
    w.world.rayTest(from, to, cb);
    // Bullet's order depends on how its trees are laid out. Ties on distance are settled by object
    // id and then collider index, so equal hits come out in a fixed order.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.objectId != b.objectId) return a.objectId < b.objectId;
        return a.collider.index < b.collider.index;
    });
    return int(hits.size());
}

bool PhysicsWorld::Linecast(const Vec3& start, const Vec3& end, RaycastHit& hit, const QueryFilter& filter) {
    if (!start.IsFinite() || !end.IsFinite()) {
        Warn("Linecast with a non-finite end; no hit");
        return false;
    }
    Vec3 d = end - start;
    float len = d.Magnitude();
    // Leaving here also avoids the zero-direction warning that PrepareCast would give for the same
    // length.
    if (len < 1e-8f) return false; // a point crosses nothing
    // The raw difference is passed on because PrepareCast scales it. From (0, 0, 0) to (0, 3, 4)
    // this casts along (0, 0.6, 0.8) for 5 units. Lines longer than kMaxQueryDistance are cut to
    // it.
    return Raycast(start, d, len, hit, filter);
}

bool PhysicsWorld::SphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                              RaycastHit& hit, const QueryFilter& filter) {
    Impl& w = *impl_;
    w.Flush();
    Vec3 dir;
    if (!PrepareCast("SphereCast", origin, direction, maxDistance, dir)) return false;
    // Written as a negated comparison so that NaN is refused together with zero and negative
    // radii.
    if (!(radius > 0.0f) || !std::isfinite(radius)) {
        Warn("SphereCast with radius {}; no hit", radius);
        return false;
    }
    btSphereShape sphere(radius);
    // Both ends share one rotation, so the shape slides without turning.
    btTransform from(btQuaternion::getIdentity(), ToBt(origin));
    btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
    SweepCallback cb(w, filter.layerMask, w.QueryTriggersOn(filter), maxDistance);
    w.world.convexSweepTest(&sphere, from, to, cb);
    if (!cb.hasHit()) return false;
    hit = cb.best;
    return true;
}

bool PhysicsWorld::BoxCast(const Vec3& center, const Vec3& halfExtents, const Vec3& direction, const Quat& orientation,
                           float maxDistance, RaycastHit& hit, const QueryFilter& filter) {
    Impl& w = *impl_;
    w.Flush();
    Vec3 dir;
    if (!PrepareCast("BoxCast", center, direction, maxDistance, dir)) return false;
    if (!halfExtents.IsFinite() || !(halfExtents.x > 0.0f && halfExtents.y > 0.0f && halfExtents.z > 0.0f) ||
        !orientation.IsFinite()) {
        Warn("BoxCast with half extents ({}, {}, {}) or a bad orientation; no hit", halfExtents.x, halfExtents.y,
             halfExtents.z);
        return false;
    }
    btBoxShape box(ToBt(halfExtents));
    // Taking the smaller value keeps a margin that is already below 0.005.
    box.setMargin(std::min(box.getMargin(), 0.005f)); // Bullet rounds box edges by the margin
    btQuaternion q = ToBt(orientation.Normalized());
    btTransform from(q, ToBt(center));
    btTransform to(q, ToBt(center + dir * maxDistance));
    SweepCallback cb(w, filter.layerMask, w.QueryTriggersOn(filter), maxDistance);
    w.world.convexSweepTest(&box, from, to, cb);
    if (!cb.hasHit()) return false;
    hit = cb.best;
    return true;
}

// Finds the colliders that touch a convex shape and leaves their indices in queryColliders. The
// broadphase trees supply candidates by bounding box, then Bullet's closest-point algorithm for
// each pair reports contacts to OverlapResult. The query buffers are shared by all overlap queries
// on this world, so a caller must read the result before starting the next one.
void PhysicsWorld::Impl::OverlapShape(const btConvexShape& shape, const btTransform& pose, const QueryFilter& filter,
                                      bool firstOnly) {
    queryColliders.clear();
    queryCandidates.clear();
    // The cast is needed because the setter takes a non-const pointer. The object stores the
    // pointer and does not own the shape, so each query sets its own shape first.
    queryObject.setCollisionShape(const_cast<btConvexShape*>(&shape));
    queryObject.setWorldTransform(pose);
    btVector3 lo, hi;
    shape.getAabb(pose, lo, hi);
    btDbvtVolume bounds = btDbvtVolume::FromMM(lo, hi);
    CandidateCollector collect;
    collect.out = &queryCandidates;
    collect.mask = filter.layerMask;
    collect.triggers = QueryTriggersOn(filter);
    // Both broadphase trees (moving and resting proxies), with a stack kept between queries.
    for (btDbvt& tree : broadphase.m_sets)
        if (tree.m_root) tree.collideTVNoStackAlloc(tree.m_root, bounds, queryStack, collect);

    btCollisionObjectWrapper queryWrap(nullptr, &shape, &queryObject, pose, -1, -1);
    for (const btCollisionObject* o : queryCandidates) {
        btCollisionObjectWrapper targetWrap(nullptr, o->getCollisionShape(), o, o->getWorldTransform(), -1, -1);
        btCollisionAlgorithm* algo = dispatcher.findAlgorithm(&queryWrap, &targetWrap, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        // No algorithm means this pair of shapes cannot be tested, and the candidate counts as not
        // touching.
        if (!algo) continue;
        OverlapResult result(*this, &queryWrap, &targetWrap, filter.layerMask, firstOnly ? nullptr : &queryColliders);
        algo->processCollision(&queryWrap, &targetWrap, world.getDispatchInfo(), &result);
        // The dispatcher builds algorithms in memory it manages, so the destructor is called by
        // hand and the memory is then given back. Both steps must happen for each candidate,
        // before the early return below.
        algo->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algo);
        if (firstOnly && result.found) {
            // The 0 is a marker that makes the list non-empty, not the index of the collider
            // found. CheckSphere looks only at whether the list is empty.
            queryColliders.push_back(0);
            return;
        }
    }
    // Ordering by object id, then by collider index, makes the result independent of the order in
    // which the trees gave up their candidates.
    std::sort(queryColliders.begin(), queryColliders.end(), [this](uint32_t a, uint32_t b) {
        uint64_t oa = colliders[a].objectId, ob = colliders[b].objectId;
        return oa != ob ? oa < ob : a < b;
    });
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, std::vector<ColliderId>& out,
                                const QueryFilter& filter) {
    Impl& w = *impl_;
    w.Flush();
    out.clear();
    if (!center.IsFinite() || !std::isfinite(radius) || radius < 0.0f) {
        Warn("OverlapSphere with centre ({}, {}, {}) and radius {}; nothing found", center.x, center.y, center.z,
             radius);
        return 0;
    }
    // Radius 0 is allowed and acts as a point query with a sphere of 0.0001.
    w.querySphere.setUnscaledRadius(std::max(radius, 1e-4f));
    w.OverlapShape(w.querySphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), filter, false);
    for (uint32_t ci : w.queryColliders) out.push_back(w.ColliderHandle(ci));
    return int(out.size());
}

int PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                             std::vector<ColliderId>& out, const QueryFilter& filter) {
    Impl& w = *impl_;
    w.Flush();
    out.clear();
    if (!center.IsFinite() || !halfExtents.IsFinite() || !orientation.IsFinite() || halfExtents.x < 0.0f ||
        halfExtents.y < 0.0f || halfExtents.z < 0.0f) {
        Warn("OverlapBox with centre ({}, {}, {}) and half extents ({}, {}, {}); nothing found", center.x, center.y,
             center.z, halfExtents.x, halfExtents.y, halfExtents.z);
        return 0;
    }
    // Each axis is raised on its own, so a flat box (1, 0, 1) is tested as (1, 0.0001, 1).
    btBoxShape box(ToBt(Vec3::Max(halfExtents, Vec3(1e-4f, 1e-4f, 1e-4f))));
    box.setMargin(std::min(box.getMargin(), 0.005f));
    w.OverlapShape(box, btTransform(ToBt(orientation.Normalized()), ToBt(center)), filter, false);
    for (uint32_t ci : w.queryColliders) out.push_back(w.ColliderHandle(ci));
    return int(out.size());
}

bool PhysicsWorld::CheckSphere(const Vec3& center, float radius, const QueryFilter& filter) {
    Impl& w = *impl_;
    w.Flush();
    if (!center.IsFinite() || !std::isfinite(radius) || radius < 0.0f) {
        Warn("CheckSphere with centre ({}, {}, {}) and radius {}; nothing found", center.x, center.y, center.z,
             radius);
        return false;
    }
    w.querySphere.setUnscaledRadius(std::max(radius, 1e-4f));
    // Asking for the first touch only stops the search at the first candidate that passes and
    // skips the sort.
    w.OverlapShape(w.querySphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), filter, true);
    return !w.queryColliders.empty();
}

} // namespace kestrel::physics
