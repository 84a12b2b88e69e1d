// Turning Bullet's contact manifolds into ordered enter/stay/exit events after each step.
#include <algorithm>

#include "platform/physics/PhysicsWorldImpl.h"

namespace kestrel::physics {
namespace {

// Bullet keeps contact points a little past touching; beyond this they are not a contact for events.
constexpr float kTouchDistance = 0.01f;

} // namespace

void PhysicsWorld::Impl::DropPairsOf(uint32_t ci) {
    auto involves = [ci](const PairRec& p) { return p.colLo == ci || p.colHi == ci; };
    std::erase_if(prevTriggers, involves);
    std::erase_if(prevContacts, involves);
}

void PhysicsWorld::Impl::ClearStaleManifolds() {
    // Bullet keeps a contact point while it still looks valid, which a point that jumped along the
    // normal does. Trigger overlaps and anything placed by hand are recomputed from scratch instead.
    // Pairs where neither side is awake are not recomputed by Bullet, so they keep their points.
    int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(m);
        if (mf->getNumContacts() == 0) continue;
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        if (!o0->isActive() && !o1->isActive()) continue;
        bool trigger = (o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        bool placed = false;
        for (const btCollisionObject* j : jumped) placed |= j == o0 || j == o1;
        if (trigger || placed) mf->clearManifold();
    }
    jumped.clear();
}

void PhysicsWorld::Impl::GatherPairs() {
    curTriggers.clear();
    curContacts.clear();
    auto pointVelocity = [&](int collider, const btVector3& at) {
        int bi = colliders[size_t(collider)].body;
        if (bi < 0) return btVector3(0, 0, 0);
        const BodyRec& b = bodies[size_t(bi)];
        return b.preStepLinear + b.preStepAngular.cross(at - b.rb->getCenterOfMassPosition());
    };
    auto add = [&](int c0, int c1, const btManifoldPoint& p, int count, bool trigger) {
        const ColliderRec& a = colliders[size_t(c0)];
        const ColliderRec& b = colliders[size_t(c1)];
        bool swap = a.objectId != b.objectId ? b.objectId < a.objectId : c1 < c0;
        PairRec r;
        r.objLo = swap ? b.objectId : a.objectId;
        r.objHi = swap ? a.objectId : b.objectId;
        r.colLo = uint32_t(swap ? c1 : c0);
        r.colHi = uint32_t(swap ? c0 : c1);
        r.count = count;
        if (trigger) {
            curTriggers.push_back(r);
            return;
        }
        // Bullet's normal points from body 1 toward body 0.
        r.point = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
        r.normal = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
        r.relVel = pointVelocity(int(r.colLo), r.point) - pointVelocity(int(r.colHi), r.point);
        curContacts.push_back(r);
    };

    int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* mf = dispatcher.getManifoldByIndexInternal(m);
        int n = mf->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = mf->getBody0();
        const btCollisionObject* o1 = mf->getBody1();
        bool trigger = (o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE;
        float limit = trigger ? 0.0f : kTouchDistance;
        bool compound = o0->getUserIndex() < 0 || o1->getUserIndex() < 0;
        if (!compound) {
            int best = 0;
            for (int k = 1; k < n; ++k)
                if (mf->getContactPoint(k).getDistance() < mf->getContactPoint(best).getDistance()) best = k;
            const btManifoldPoint& p = mf->getContactPoint(best);
            if (p.getDistance() <= limit) add(o0->getUserIndex(), o1->getUserIndex(), p, n, trigger);
            continue;
        }
        // Children of a compound share one manifold; each point names its child.
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& p = mf->getContactPoint(k);
            if (p.getDistance() > limit) continue;
            int c0 = ColliderOf(o0, p.m_index0), c1 = ColliderOf(o1, p.m_index1);
            if (c0 >= 0 && c1 >= 0) add(c0, c1, p, 1, trigger);
        }
    }

    // Merge duplicates (compound points, or one pair seen twice), keeping the deepest point.
    auto mergeSorted = [](std::vector<PairRec>& v) {
        std::sort(v.begin(), v.end(), PairKeyLess);
        size_t out = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (out > 0 && PairKeyEqual(v[out - 1], v[i])) {
                v[out - 1].count += v[i].count;
                continue;
            }
            v[out++] = v[i];
        }
        v.resize(out);
    };
    mergeSorted(curTriggers);
    mergeSorted(curContacts);
}

void PhysicsWorld::Impl::DiffPairs() {
    triggerEvents.clear();
    collisionEvents.clear();

    auto emitTrigger = [&](const PairRec& p, ContactPhase phase) {
        if (colliders[p.colLo].isTrigger)
            triggerEvents.push_back({phase, ColliderHandle(p.colLo), ColliderHandle(p.colHi), p.objLo, p.objHi});
        if (colliders[p.colHi].isTrigger)
            triggerEvents.push_back({phase, ColliderHandle(p.colHi), ColliderHandle(p.colLo), p.objHi, p.objLo});
    };
    auto emitCollision = [&](const PairRec& p, ContactPhase phase) {
        CollisionEvent e;
        e.phase = phase;
        e.a = ColliderHandle(p.colLo);
        e.b = ColliderHandle(p.colHi);
        e.objectA = p.objLo;
        e.objectB = p.objHi;
        e.bodyA = BodyHandle(colliders[p.colLo].body);
        e.bodyB = BodyHandle(colliders[p.colHi].body);
        e.point = FromBt(p.point);
        e.normal = FromBt(p.normal).Normalized();
        e.relativeVelocity = FromBt(p.relVel);
        e.contactCount = p.count;
        collisionEvents.push_back(e);
    };

    // Both lists are sorted by key, so one merge walk yields events already in object-id order.
    auto diff = [](const std::vector<PairRec>& prev, const std::vector<PairRec>& cur, auto&& emit, bool stay) {
        size_t i = 0, j = 0;
        while (i < prev.size() || j < cur.size()) {
            if (j < cur.size() && (i == prev.size() || PairKeyLess(cur[j], prev[i]))) {
                emit(cur[j++], ContactPhase::Enter);
            } else if (i < prev.size() && (j == cur.size() || PairKeyLess(prev[i], cur[j]))) {
                emit(prev[i++], ContactPhase::Exit);
            } else {
                if (stay) emit(cur[j], ContactPhase::Stay);
                ++i;
                ++j;
            }
        }
    };
    diff(prevTriggers, curTriggers, emitTrigger, true);
    diff(prevContacts, curContacts, emitCollision, false);
    prevTriggers.swap(curTriggers);
    prevContacts.swap(curContacts);
}

} // namespace kestrel::physics
