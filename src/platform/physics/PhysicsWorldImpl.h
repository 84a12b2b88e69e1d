#pragma once
// Internal state of PhysicsWorld. Only platform/physics sources include this (it pulls in Bullet).
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SlotMap.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/PhysicsWorld.h"

namespace kestrel::physics {

struct ColliderRec {
    // What queries and events read first, together at the front (just behind the slot's generation).
    bool isTrigger = false;
    bool enabled = true;
    int8_t layer = 0;
    int32_t body = -1;                               ///< attached body index
    uint64_t objectId = 0;
    int childIndex = -1;                             ///< index in the body's compound shape
    int32_t nextOnBody = -1;                         ///< the next collider attached to the same body
    bool queued = false;                             ///< waiting for Flush
    bool objectInWorld = false;
    ShapeDesc shape;
    std::string name;
    PhysicMaterial material;
    btTransform ownerPose = btTransform::getIdentity(); ///< standalone colliders: owner's world pose
    btTransform local = btTransform::getIdentity();     ///< owner's pose in the body owner's frame
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btStridingMeshInterface> meshInterface;
    std::shared_ptr<const MeshData> meshKeepAlive; ///< triangles the mesh interface points into
    /// Own Bullet object: standalone colliders and triggers that follow a body. Solid colliders of a
    /// body live in the body's shape instead.
    std::unique_ptr<btCollisionObject> object;

    bool IsSolidPartOfBody() const { return body >= 0 && !isTrigger && enabled; }
};

struct BodyRec {
    BodyDesc desc;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    /// Attached colliders in attach order, threaded through ColliderRec::nextOnBody, so a ragdoll's
    /// bones attaching to fresh bodies allocate no list each.
    int32_t firstCollider = -1;
    int32_t lastCollider = -1;
    btTransform offset = btTransform::getIdentity(); ///< Bullet frame in the owner's frame
    btTransform ownerPose = btTransform::getIdentity();
    btTransform prevOwnerPose = btTransform::getIdentity();
    btTransform lastGood = btTransform::getIdentity(); ///< Bullet frame, for recovery from NaN
    btVector3 preStepLinear{0, 0, 0};
    btVector3 preStepAngular{0, 0, 0};
    bool inWorld = false;
    bool movedByCaller = false; ///< teleported or moved since the last step
    int solidCount = 0;
    bool queued = false;
};

struct JointRec {
    enum class Kind : uint8_t { Spring, ConeTwist, Hinge };
    Kind kind = Kind::Spring;
    int32_t bodyA = -1;
    int32_t bodyB = -1; ///< -1: the world
    SpringJointDesc spring;
    std::unique_ptr<btTypedConstraint> constraint;
};

using ColliderRecs = SlotMap<ColliderRec, ColliderTag>;
using BodyRecs = SlotMap<BodyRec, BodyTag>;
using JointRecs = SlotMap<JointRec, JointTag>;

/// Walks a body's attached colliders (indices), in attach order.
class AttachedColliders {
public:
    AttachedColliders(const ColliderRecs& colliders, const BodyRec& body)
        : colliders_(&colliders), first_(body.firstCollider) {}
    struct Iterator {
        const ColliderRecs* colliders;
        int32_t index;
        uint32_t operator*() const { return uint32_t(index); }
        Iterator& operator++() {
            index = (*colliders)[uint32_t(index)].nextOnBody;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return index != o.index; }
    };
    Iterator begin() const { return {colliders_, first_}; }
    Iterator end() const { return {colliders_, -1}; }

private:
    const ColliderRecs* colliders_;
    int32_t first_;
};

/// A touching pair, keyed so that sorting orders by object ids first. `lo` belongs to the lower id.
struct PairRec {
    uint64_t objLo = 0, objHi = 0;
    uint32_t colLo = 0, colHi = 0;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0}; ///< from hi toward lo
    btVector3 relVel{0, 0, 0}; ///< lo minus hi
    int count = 0;
};
inline bool PairKeyLess(const PairRec& a, const PairRec& b) {
    if (a.objLo != b.objLo) return a.objLo < b.objLo;
    if (a.objHi != b.objHi) return a.objHi < b.objHi;
    if (a.colLo != b.colLo) return a.colLo < b.colLo;
    return a.colHi < b.colHi;
}
inline bool PairKeyEqual(const PairRec& a, const PairRec& b) {
    return a.objLo == b.objLo && a.objHi == b.objHi && a.colLo == b.colLo && a.colHi == b.colHi;
}

/// Broadphase rule: the layer matrix, and at least one side simulated (static pairs never meet, and
/// kinematic or static pairs only when one side is a trigger). A body never meets its own triggers.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        int fa = a->getCollisionFlags(), fb = b->getCollisionFlags();
        constexpr int fixed = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT;
        if ((fa & fixed) && (fb & fixed)) {
            if ((fa & btCollisionObject::CF_STATIC_OBJECT) && (fb & btCollisionObject::CF_STATIC_OBJECT)) return false;
            if (!((fa | fb) & btCollisionObject::CF_NO_CONTACT_RESPONSE)) return false;
        }
        return a->getUserIndex2() < 0 || a->getUserIndex2() != b->getUserIndex2();
    }
};

struct PhysicsWorld::Impl {
    explicit Impl(const PhysicsSettings& s);
    ~Impl();

    PhysicsSettings settings;
    PhysicsLayers layers;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter pairFilter;
    btEmptyShape emptyShape;

    // Records link to each other by slot index (a collider's body, a body's colliders); ids are only
    // what the API hands out.
    ColliderRecs colliders;
    BodyRecs bodies;
    JointRecs joints;
    struct Pending {
        bool body;
        uint32_t index;
    };
    std::vector<Pending> pending;

    uint64_t stepCount = 0;
    /// Objects placed by hand since the last step; their contact points are stale.
    std::vector<const btCollisionObject*> jumped;
    std::vector<BodyId> moved;
    std::vector<TriggerEvent> triggerEvents;
    std::vector<CollisionEvent> collisionEvents;
    std::vector<PairRec> prevTriggers, curTriggers, prevContacts, curContacts;

    // Scratch reused by queries so none allocates once warmed up.
    btAlignedObjectArray<const btDbvtNode*> queryStack;
    std::vector<const btCollisionObject*> queryCandidates;
    std::vector<uint32_t> queryColliders;
    /// A body's solid colliders while it is rebuilt (bodies carried with moving colliders rebuild often).
    std::vector<uint32_t> rebuildSolids;
    btSphereShape querySphere{1.0f};
    btCollisionObject queryObject;

    // Handles --------------------------------------------------------------------------------------
    ColliderRec* Col(ColliderId id, const char* op);
    const ColliderRec* Col(ColliderId id) const;
    BodyRec* Body(BodyId id, const char* op);
    const BodyRec* Body(BodyId id) const;
    ColliderId ColliderHandle(uint32_t index) const { return colliders.handleAt(index); }
    BodyId BodyHandle(int32_t index) const { return index < 0 ? BodyId{} : bodies.handleAt(uint32_t(index)); }

    // Colliders and bodies ---------------------------------------------------------------------------
    AttachedColliders AttachedTo(const BodyRec& b) const { return {colliders, b}; }
    void LinkToBody(uint32_t colliderIndex, uint32_t bodyIndex);
    void UnlinkFromBody(uint32_t colliderIndex, uint32_t bodyIndex);
    /// Room for as many queued changes, moved bodies and query finds as there are records.
    void KeepSideListsWithRecords();
    void BuildColliderShape(uint32_t index, bool attached);
    void ApplyMaterial(btCollisionObject& o, const PhysicMaterial& m) const;
    // Structural changes are queued and applied together before the next step or query, so building
    // a body from several colliders touches Bullet once.
    void QueueBody(uint32_t index);
    /// Takes the body out of Bullet with no shape, before a shape it uses is freed.
    void ReleaseShapes(uint32_t index);
    void QueueCollider(uint32_t index);
    void Flush();
    void DoRefreshStandalone(uint32_t index);
    void PlaceStandalone(ColliderRec& c);
    void RemoveStandaloneFromWorld(ColliderRec& c);
    void DoRebuildBody(uint32_t index);
    void ApplyBodyMotion(BodyRec& b);
    void UpdateFollowers(const BodyRec& b);
    void PlaceBody(BodyRec& b, const btTransform& ownerPose, bool keepVelocityForKinematic);
    void DropPairsOf(uint32_t colliderIndex);
    void SetBodyInWorld(BodyRec& b, bool inWorld);
    void RefreshAllFilters();
    /// Collider index of a Bullet object (and, for compound bodies, its child), or -1.
    int ColliderOf(const btCollisionObject* o, int childIndex) const {
        int u = o->getUserIndex();
        if (u >= 0) return u;
        const btCollisionShape* s = o->getCollisionShape();
        if (s && s->isCompound() && childIndex >= 0) {
            auto* cs = static_cast<const btCompoundShape*>(s);
            if (childIndex < cs->getNumChildShapes()) return cs->getChildShape(childIndex)->getUserIndex();
        }
        return -1;
    }

    // Stepping ----------------------------------------------------------------------------------------
    void ApplySpringJoints();
    void ClearStaleManifolds();
    void AfterStep();
    void GatherPairs();
    void DiffPairs();
    void DestroyJointsOf(int32_t bodyIndex);

    // Queries -----------------------------------------------------------------------------------------
    bool QueryTriggersOn(const QueryFilter& f) const {
        return f.triggers == QueryTriggers::Collide ||
               (f.triggers == QueryTriggers::UseWorldDefault && settings.queriesHitTriggers);
    }
    void OverlapShape(const btConvexShape& shape, const btTransform& pose, const QueryFilter& filter, bool firstOnly);
};

template <class... A> void Warn(fmt::format_string<A...> f, A&&... a) {
    log::Warning("physics: {}", fmt::format(f, std::forward<A>(a)...));
}

} // namespace kestrel::physics
