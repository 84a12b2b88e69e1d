// The same scene built through PhysicsWorld and straight on Bullet: 2,000 boxes and 44 capsules on an
// 8,000-triangle ground, stepped 500 times, then 10,000 mixed queries. Prints how much slower (or
// faster) our layer is than the raw library as "ratio <name> <ours/raw>".
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/physics/PhysicsWorld.h"

using namespace kestrel;
using namespace kestrel::physics;

namespace {

// Must stay equal to what the grid in BoxPlacements can hold: 50 columns by 20 rows by 2 layers is
// 2,000. A larger count starts a third layer above the others.
constexpr int kBoxes = 2000;
constexpr int kCapsules = 44;
// main advances in blocks of 25, so keep this a multiple of 25; 510 would really run 525 steps
// while the report still printed 510.
constexpr int kSteps = 500;
constexpr int kQueries = 10000;
constexpr int kGridX = 80, kGridZ = 50; // 4,000 quads = 8,000 triangles
// With 80 by 50 cells the ground spans 120 by 75 units centred on the origin, which covers the
// -55..55 and -35..35 range that query origins are drawn from.
constexpr float kCell = 1.5f;
// Only the raw world is handed this value. PhysicsWorld::Step takes no time argument, so the two
// simulations agree only while this equals the layer's own step.
constexpr float kDt = 0.02f;
constexpr float kSleep = 0.2f;

/// A fixed sequence so both worlds get the same scene and the same queries.
struct Lcg {
    uint32_t s = 12345;
    float Next() {
        // Unsigned arithmetic wraps modulo 2^32, which is the modulus the generator relies on.
        s = s * 1664525u + 1013904223u;
        // Keeps the top 24 bits, since the low bits of such a generator repeat quickly. A float
        // holds any 24-bit integer exactly, so the result is at least 0 and strictly below 1.
        return float(s >> 8) / float(1u << 24);
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// Height stays within 0.4 of zero. The lowest box centre is at 1.5 and a unit box reaches at most
// about 0.87 from its centre, so no body starts inside the ground.
float GroundHeight(float x, float z) { return 0.4f * std::sin(x * 0.15f) * std::cos(z * 0.2f); }

// Builds 81 by 51 vertices row by row, then two triangles per cell. The raw world reads these
// arrays in place, so the returned mesh has to outlive it.
std::shared_ptr<MeshData> GroundMesh() {
    auto m = std::make_shared<MeshData>();
    for (int z = 0; z <= kGridZ; ++z)
        for (int x = 0; x <= kGridX; ++x) {
            float px = (float(x) - kGridX / 2.0f) * kCell, pz = (float(z) - kGridZ / 2.0f) * kCell;
            m->vertices.push_back({px, GroundHeight(px, pz), pz});
        }
    for (int z = 0; z < kGridZ; ++z)
        for (int x = 0; x < kGridX; ++x) {
            // One row holds kGridX + 1 vertices, so c lies directly behind a in z. For the first
            // cell a, b, c, d are 0, 1, 81, 82, giving triangles 0-81-1 and 1-81-82, both wound so
            // that their normals point up.
            uint32_t a = uint32_t(z * (kGridX + 1) + x), b = a + 1, c = a + kGridX + 1, d = c + 1;
            m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
        }
    return m;
}

struct Placement {
    Vec3 position;
    Quat rotation;
    // Full edge lengths; the raw side halves them because Bullet takes half extents.
    Vec3 size;
};

// All draws come from one sequence, so adding, removing or reordering one changes the boxes after
// it and makes results incomparable with earlier runs.
std::vector<Placement> BoxPlacements() {
    Lcg r;
    std::vector<Placement> out;
    for (int i = 0; i < kBoxes; ++i) {
        // Box 1234, for example, gets column 34, row 4 and layer 1, so it sits at x 19.8, z -19.2
        // and y between 3.1 and 3.4. Columns are 2.2 apart and rows 3.2, more than a unit box's
        // diagonal of about 1.73, so neighbours within a layer start clear of each other.
        int col = i % 50, row = (i / 50) % 20, layer = i / 1000;
        Vec3 p{(float(col) - 25.0f) * 2.2f, 1.5f + float(layer) * 1.6f + r.Range(0, 0.3f), (float(row) - 10.0f) * 3.2f};
        out.push_back({p, Quat::Euler(r.Range(0, 40), r.Range(0, 360), 0), {r.Range(0.5f, 1.0f), r.Range(0.5f, 1.0f), r.Range(0.5f, 1.0f)}});
    }
    return out;
}

std::vector<Vec3> CapsulePlacements() {
    std::vector<Vec3> out;
    // Eleven columns by four rows, 9 units apart: capsule 0 stands at x -43.9, z -16.4 and capsule
    // 43 at x 46.1, z 10.6.
    for (int i = 0; i < kCapsules; ++i) out.push_back({(float(i % 11) - 5.0f) * 9.0f + 1.1f, 1.5f, (float(i / 11) - 2.0f) * 9.0f + 1.6f});
    return out;
}

// main uses the numeric values to select batches and to index its name and timing arrays, so the
// order here must match kindNames.
enum class QueryKind { Ray, Sphere, Box, OverlapSphere, OverlapBox };
struct Query {
    QueryKind kind;
    Vec3 origin, direction, extents;
    Quat rotation;
    float radius, distance;
};

// Fills in all fields for each query whatever its kind, so the number of draws per query is
// constant and changing the mix of kinds leaves positions and sizes as they were.
std::vector<Query> Queries() {
    Lcg r;
    r.s = 777;
    std::vector<Query> out;
    for (int i = 0; i < kQueries; ++i) {
        Query q;
        int k = i % 10;
        // Out of every ten queries four are rays, two sphere casts, two box casts, one a sphere
        // overlap and one a box overlap: 4,000, 2,000, 2,000, 1,000 and 1,000 in total.
        q.kind = k < 4 ? QueryKind::Ray : k < 6 ? QueryKind::Sphere : k < 8 ? QueryKind::Box : k < 9 ? QueryKind::OverlapSphere : QueryKind::OverlapBox;
        q.origin = {r.Range(-55, 55), r.Range(0.5f, 6), r.Range(-35, 35)};
        // The y range leans downwards so that most casts head for the ground and the bodies.
        q.direction = Vec3{r.Range(-1, 1), r.Range(-1, 0.2f), r.Range(-1, 1)}.Normalized();
        // A zero direction would make the cast's start and end the same point.
        if (q.direction.SqrMagnitude() == 0) q.direction = Vec3::Down();
        q.extents = {r.Range(0.1f, 0.6f), r.Range(0.1f, 0.6f), r.Range(0.1f, 0.6f)};
        q.rotation = Quat::Euler(0, r.Range(0, 360), 0);
        q.radius = r.Range(0.1f, 1.5f);
        q.distance = r.Range(5, 40);
        out.push_back(q);
    }
    return out;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Ours -----------------------------------------------------------------------------------------------

struct Ours {
    PhysicsWorld world;
    std::vector<BodyId> bodies;
    std::vector<RaycastHit> hits;
    std::vector<ColliderId> found;
    std::vector<Pose> drawn; // where a game would write transforms back

    // Adds boxes before capsules, in list order, exactly as Raw::Build does; main later compares
    // the two worlds body by body on that assumption. The ground is a collider without a body, so
    // it takes no slot in bodies.
    void Build(const std::shared_ptr<MeshData>& ground, const std::vector<Placement>& boxes, const std::vector<Vec3>& capsules) {
        ColliderDesc g;
        g.shape = ShapeDesc::Mesh(ground);
        g.objectId = 1;
        world.CreateCollider(g);
        uint64_t id = 10;
        auto add = [&](const Vec3& at, const Quat& rot, const ShapeDesc& shape, float mass, uint8_t freeze) {
            BodyDesc d;
            d.objectId = id;
            d.position = at;
            d.rotation = rot;
            d.mass = mass;
            // Bullet bodies have no damping unless told otherwise and the raw side leaves that
            // alone, so drag has to be zero here for the motions to match.
            d.angularDrag = 0;
            d.freeze = freeze;
            BodyId b = world.CreateBody(d);
            ColliderDesc c;
            c.shape = shape;
            // The id advances only after both the body and its collider have received it, so the
            // pair shares one object id.
            c.objectId = id++;
            world.AttachCollider(world.CreateCollider(c), b);
            bodies.push_back(b);
        };
        for (const Placement& p : boxes) add(p.position, p.rotation, ShapeDesc::Box(p.size), 1.0f, kFreezeNone);
        for (const Vec3& p : capsules) add(p, Quat::Identity(), ShapeDesc::Capsule(0.3f, 1.8f), 70.0f, kFreezeRotation);
        drawn.resize(bodies.size());
    }
    void Step() {
        world.Step();
        // Indexing by b.index relies on the body indices lying below the number of bodies created,
        // which is the size Build gave drawn.
        for (BodyId b : world.MovedBodies()) drawn[b.index] = world.GetBodyPose(b);
    }
    // Casts return 1 or 0 and overlaps return a count, so main can sum the results into a hit
    // total comparable with Raw::Run.
    int Run(const Query& q) {
        RaycastHit hit;
        QueryFilter f{kAllLayers, QueryTriggers::Ignore};
        switch (q.kind) {
        case QueryKind::Ray: return world.Raycast(q.origin, q.direction, q.distance, hit, f) ? 1 : 0;
        case QueryKind::Sphere: return world.SphereCast(q.origin, q.radius, q.direction, q.distance, hit, f) ? 1 : 0;
        case QueryKind::Box: return world.BoxCast(q.origin, q.extents, q.direction, q.rotation, q.distance, hit, f) ? 1 : 0;
        case QueryKind::OverlapSphere: return world.OverlapSphere(q.origin, q.radius, found, f);
        case QueryKind::OverlapBox: return world.OverlapBox(q.origin, q.extents * 3.0f, q.rotation, found, f);
        }
        return 0;
    }
};

// Raw Bullet -------------------------------------------------------------------------------------------

btVector3 Bt(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }

// Member order matters: the world holds pointers to the configuration, dispatcher, broadphase and
// solver, so they are declared first and destroyed after it.
struct Raw {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<btTransform> drawn;
    std::vector<const btCollisionObject*> found;

    ~Raw() {
        // The bodies vector is destroyed before the world, which would otherwise still list freed
        // bodies when its own destructor runs.
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    void Build(const std::shared_ptr<MeshData>& ground, const std::vector<Placement>& boxes, const std::vector<Vec3>& capsules) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false); // as our layer does: static bounds only change when moved
        btIndexedMesh part;
        part.m_numTriangles = int(ground->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(ground->indices.data());
        // Twelve bytes is three 32-bit indices, and the vertex stride below is three packed
        // floats. Bullet reads through these pointers rather than copying, so the layout of
        // MeshData and these strides must change together.
        part.m_triangleIndexStride = 12;
        part.m_numVertices = int(ground->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(ground->vertices.data());
        part.m_vertexStride = 12;
        mesh = std::make_unique<btTriangleIndexVertexArray>();
        mesh->addIndexedMesh(part, PHY_INTEGER);
        auto add = [&](std::unique_ptr<btCollisionShape> shape, const btTransform& t, float mass) {
            btVector3 inertia(0, 0, 0);
            // Mass 0 marks a static body in Bullet. The triangle mesh takes that path, and it has
            // no local inertia to compute.
            if (mass > 0) shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
            info.m_startWorldTransform = t;
            // Bullet multiplies the friction of the two touching bodies, so the square root gives
            // 0.6 at each contact.
            info.m_friction = std::sqrt(0.6f);
            info.m_restitution = 0;
            auto body = std::make_unique<btRigidBody>(info);
            body->setSleepingThresholds(kSleep, kSleep);
            world.addRigidBody(body.get());
            shapes.push_back(std::move(shape));
            bodies.push_back(std::move(body));
            // The pointer stays valid as the vector grows, because the body itself lives on the
            // heap.
            return bodies.back().get();
        };
        // The ground goes in first and becomes bodies[0], which shifts the dynamic bodies by one
        // against Ours::bodies.
        add(std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true), btTransform::getIdentity(), 0);
        for (const Placement& p : boxes) add(std::make_unique<btBoxShape>(Bt(p.size * 0.5f)), btTransform(Bt(p.rotation), Bt(p.position)), 1.0f);
        for (const Vec3& p : capsules) {
            // Bullet's capsule height excludes the two round caps, so a total height of 1.8 with
            // radius 0.3 becomes a cylinder of 1.2.
            btRigidBody* b = add(std::make_unique<btCapsuleShape>(0.3f, 1.8f - 2.0f * 0.3f), btTransform(btQuaternion::getIdentity(), Bt(p)), 70.0f);
            // A zero angular factor stops contacts from turning the capsule, the counterpart of
            // kFreezeRotation.
            b->setAngularFactor(btVector3(0, 0, 0));
        }
        drawn.resize(bodies.size());
    }
    void Step() {
        // With zero allowed substeps Bullet advances once by exactly the time given, with no
        // accumulator and no interpolation between steps.
        world.stepSimulation(kDt, 0, kDt);
        for (size_t i = 1; i < bodies.size(); ++i)
            if (bodies[i]->isActive()) drawn[i] = bodies[i]->getWorldTransform();
    }

    // Same rule as ours: what the shape starts inside is not a hit of the cast.
    struct Sweep : btCollisionWorld::ClosestConvexResultCallback {
        using ClosestConvexResultCallback::ClosestConvexResultCallback;
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
            // Returning the current closest fraction leaves the search limit as it was, so the
            // sweep goes on looking for a later hit.
            if (r.m_hitFraction <= 0) return m_closestHitFraction;
            return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };
    struct Overlap : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*>* out;
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper* b, int, int) override {
            // A positive distance means the shapes are near each other but still separated.
            if (cp.getDistance() > 0) return 0;
            const btCollisionObject* o = b->getCollisionObject();
            // Bullet reports contact points, not objects; a box touching at four points must still
            // count once.
            if (std::find(out->begin(), out->end(), o) == out->end()) out->push_back(o);
            return 0;
        }
    };
    int Run(const Query& q) {
        // Bullet casts between two points, so distance is only right when direction has unit
        // length, as Queries ensures.
        btVector3 from = Bt(q.origin), to = Bt(q.origin + q.direction * q.distance);
        switch (q.kind) {
        case QueryKind::Ray: {
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            world.rayTest(from, to, cb);
            return cb.hasHit() ? 1 : 0;
        }
        case QueryKind::Sphere:
        case QueryKind::Box: {
            btSphereShape sphere(q.radius);
            btBoxShape box(Bt(q.extents));
            // The margin rounds a box's edges in convex tests. Taking the minimum can only shrink
            // it, never enlarge one that is already smaller.
            box.setMargin(std::min(box.getMargin(), 0.005f));
            btQuaternion rot = q.kind == QueryKind::Box ? Bt(q.rotation) : btQuaternion::getIdentity();
            Sweep cb(from, to);
            const btConvexShape* shape = q.kind == QueryKind::Box ? static_cast<btConvexShape*>(&box) : &sphere;
            world.convexSweepTest(shape, btTransform(rot, from), btTransform(rot, to), cb);
            return cb.hasHit() ? 1 : 0;
        }
        case QueryKind::OverlapSphere:
        case QueryKind::OverlapBox: {
            btSphereShape sphere(q.radius);
            btBoxShape box(Bt(q.extents * 3.0f));
            box.setMargin(std::min(box.getMargin(), 0.005f));
            // The probe is never added to the world, so it cannot disturb the simulation or turn
            // up in later queries.
            btCollisionObject probe;
            probe.setCollisionShape(q.kind == QueryKind::OverlapBox ? static_cast<btCollisionShape*>(&box) : &sphere);
            probe.setWorldTransform(btTransform(q.kind == QueryKind::OverlapBox ? Bt(q.rotation) : btQuaternion::getIdentity(), from));
            // Overlap only appends, so results of the previous query have to go first.
            found.clear();
            Overlap cb;
            cb.out = &found;
            world.contactTest(&probe, cb);
            return int(found.size());
        }
        }
        return 0;
    }
};

} // namespace

int main() {
    // Declared before the two worlds and therefore destroyed after them, which the raw mesh needs
    // since it points into these arrays.
    auto ground = GroundMesh();
    auto boxes = BoxPlacements();
    auto capsules = CapsulePlacements();
    auto queries = Queries();

    Ours ours;
    Raw raw;
    ours.Build(ground, boxes, capsules);
    raw.Build(ground, boxes, capsules);

    // Alternate short runs of each so a busy machine slows both alike.
    double oursStep = 0, rawStep = 0;
    for (int done = 0; done < kSteps; done += 25) {
        auto t0 = Clock::now();
        for (int i = 0; i < 25; ++i) ours.Step();
        auto t1 = Clock::now();
        for (int i = 0; i < 25; ++i) raw.Step();
        auto t2 = Clock::now();
        oursStep += Seconds(t0, t1);
        rawStep += Seconds(t1, t2);
    }

    // Per kind, best of five alternating rounds.
    const char* kindNames[] = {"ray", "sphere cast", "box cast", "overlap sphere", "overlap box"};
    double oursKind[5], rawKind[5];
    long oursHits = 0, rawHits = 0;
    for (int k = 0; k < 5; ++k) {
        std::vector<Query> batch;
        for (const Query& q : queries)
            if (int(q.kind) == k) batch.push_back(q);
        // Starts far above any real time so the first round always replaces it.
        oursKind[k] = rawKind[k] = 1e30;
        for (int round = 0; round < 5; ++round) {
            long oh = 0, rh = 0;
            auto t0 = Clock::now();
            for (const Query& q : batch) oh += ours.Run(q);
            auto t1 = Clock::now();
            for (const Query& q : batch) rh += raw.Run(q);
            auto t2 = Clock::now();
            // Interference from other work only adds time, so the fastest round is the closest to
            // the true cost.
            oursKind[k] = std::min(oursKind[k], Seconds(t0, t1));
            rawKind[k] = std::min(rawKind[k], Seconds(t1, t2));
            // Queries do not move anything, so later rounds would only count the same hits again.
            if (round == 0) {
                oursHits += oh;
                rawHits += rh;
            }
        }
    }
    double oursQuery = 0, rawQuery = 0;
    // The totals add the best round of each kind, so they need not come from one continuous run.
    for (int k = 0; k < 5; ++k) {
        oursQuery += oursKind[k];
        rawQuery += rawKind[k];
        std::printf("  %-15s ours %.2f ms  raw %.2f ms\n", kindNames[k], oursKind[k] * 1e3, rawKind[k] * 1e3);
    }

    // Both worlds should have simulated exactly the same thing, or the timings compare different work.
    int differing = 0;
    for (size_t i = 0; i < ours.bodies.size(); ++i) {
        Vec3 a = ours.world.GetBodyPose(ours.bodies[i]).position;
        // The extra one skips the ground in raw.bodies.
        btVector3 b = raw.bodies[i + 1]->getWorldTransform().getOrigin();
        // Positions are compared without tolerance, so even a last-bit rounding difference counts.
        // Rotations are not compared. The whole condition adds 0 or 1 per body.
        differing += a.x != b.x() || a.y != b.y() || a.z != b.z();
    }
    std::printf("bodies whose final pose differs between the two worlds: %d\n", differing);
    std::printf("physics_step   ours %.1f ms  raw %.1f ms  (%d steps, %d boxes, %d capsules, %zu triangles)\n",
                oursStep * 1e3, rawStep * 1e3, kSteps, kBoxes, kCapsules, ground->indices.size() / 3);
    std::printf("physics_queries ours %.2f ms  raw %.2f ms  (%d queries; hits ours %ld raw %ld)\n", oursQuery * 1e3,
                rawQuery * 1e3, kQueries, oursHits, rawHits);
    // Above 1 the layer is slower than raw Bullet: 12 ms against 10 ms prints 1.200.
    std::printf("ratio physics_queries %.3f\n", oursQuery / rawQuery);
    std::printf("ratio physics_step %.3f\n", oursStep / rawStep);
    return 0;
}
