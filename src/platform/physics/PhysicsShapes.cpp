// Building Bullet shapes from collider descriptions, with bad sizes and meshes repaired and reported.
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "platform/physics/PhysicsWorldImpl.h"

namespace kestrel::physics {
namespace {

constexpr float kMinSize = 0.001f; // metres: the thinnest wall a collider can be

// A negative length keeps its size and loses its sign, so -2 becomes 2, while 0 becomes 0.001. NaN
// or infinity gives the fallback instead, because nothing usable is left in the value. A positive
// length under kMinSize is raised without a warning.
float RepairLength(float v, float fallback, const ColliderRec& c, const char* what) {
    if (!std::isfinite(v)) {
        Warn("collider of '{}' (object {}) has a non-finite {}; using {}", c.name, c.objectId, what, fallback);
        return fallback;
    }
    if (v <= 0.0f) {
        float fixed = std::max(std::fabs(v), kMinSize);
        Warn("collider of '{}' (object {}) has a {} of {}; using {}", c.name, c.objectId, what, v, fixed);
        return fixed;
    }
    return std::max(v, kMinSize);
}

/// Drops triangles with out-of-range indices or non-finite corners; returns null when all were fine.
std::shared_ptr<MeshData> RepairMesh(const MeshData& m, const ColliderRec& c) {
    size_t bad = 0;
    auto good = [&](size_t t) {
        for (int k = 0; k < 3; ++k) {
            uint32_t i = m.indices[t * 3 + size_t(k)];
            // The index is checked before it is used to read the vertex, so the order of this
            // condition matters.
            if (i >= m.vertices.size() || !m.vertices[i].IsFinite()) return false;
        }
        return true;
    };
    // Integer division leaves out an unfinished last triangle: 7 indices make 2 triangles, and the
    // single index left over is reported as one more bad triangle.
    size_t triangles = m.indices.size() / 3;
    for (size_t t = 0; t < triangles; ++t) bad += good(t) ? 0 : 1;
    // Null tells the caller to keep using the shared mesh, so a good mesh is never copied.
    if (bad == 0 && m.indices.size() % 3 == 0) return nullptr;
    Warn("mesh collider of '{}' (object {}) has {} bad triangles; they are left out", c.name, c.objectId,
         bad + (m.indices.size() % 3 ? 1 : 0));
    auto fixed = std::make_shared<MeshData>();
    // The vertices are copied whole, bad ones included, so the kept indices still point at the
    // right corners.
    fixed->vertices = m.vertices;
    for (size_t t = 0; t < triangles; ++t)
        if (good(t)) fixed->indices.insert(fixed->indices.end(), m.indices.begin() + long(t * 3),
                                           m.indices.begin() + long(t * 3 + 3));
    return fixed;
}

} // namespace

void PhysicsWorld::Impl::BuildColliderShape(uint32_t index, bool attached) {
    ColliderRec& c = colliders[index];
    // Freed from user to used: the triangle shape reads through the mesh interface, which in turn
    // reads the arrays held by meshKeepAlive.
    c.btShape.reset();
    c.meshInterface.reset();
    c.meshKeepAlive.reset();
    // A reference, so repaired sizes and centre are written back to the record. Later code that
    // places the shape by its centre then reads the repaired value.
    ShapeDesc& s = c.shape;
    if (!s.center.IsFinite()) {
        Warn("collider of '{}' (object {}) has a non-finite centre; using zero", c.name, c.objectId);
        s.center = {};
    }
    // The hull chosen for a moving body changes only this local copy. The record still says Mesh,
    // which is how attaching and detaching know that the shape must be built again in its other
    // form.
    ShapeType type = s.type;
    if ((type == ShapeType::Mesh || type == ShapeType::Convex) && (!s.mesh || s.mesh->vertices.empty())) {
        Warn("mesh collider of '{}' (object {}) has no mesh; using a small box", c.name, c.objectId);
        s.type = type = ShapeType::Box;
        s.size = {0.01f, 0.01f, 0.01f};
    }
    // Bullet simulates triangle soups only when they never move, so a moving body gets the hull.
    if (type == ShapeType::Mesh && attached) type = ShapeType::Convex;

    switch (type) {
    case ShapeType::Box: {
        Vec3 size{RepairLength(s.size.x, 1.0f, c, "box width"), RepairLength(s.size.y, 1.0f, c, "box height"),
                  RepairLength(s.size.z, 1.0f, c, "box depth")};
        s.size = size;
        // Bullet takes half extents: a box of 2 x 1 x 4 m is passed as 1, 0.5, 2.
        c.btShape = std::make_unique<btBoxShape>(ToBt(size * 0.5f));
        break;
    }
    case ShapeType::Sphere:
        s.radius = RepairLength(s.radius, 0.5f, c, "radius");
        c.btShape = std::make_unique<btSphereShape>(s.radius);
        break;
    case ShapeType::Capsule: {
        s.radius = RepairLength(s.radius, 0.5f, c, "radius");
        s.height = RepairLength(s.height, 2.0f, c, "height");
        if (s.direction < 0 || s.direction > 2) {
            Warn("capsule of '{}' (object {}) has axis {}; using y", c.name, c.objectId, s.direction);
            s.direction = 1;
        }
        // Our height includes both caps; Bullet's is the straight part only.
        float straight = std::max(0.0f, s.height - 2.0f * s.radius);
        // Height 2 with radius 0.5 leaves a straight part of 1. Height 1 with radius 1 would leave
        // -1, so it is held at 0 and the capsule becomes a ball 2 m tall.
        if (s.direction == 0) c.btShape = std::make_unique<btCapsuleShapeX>(s.radius, straight);
        else if (s.direction == 2) c.btShape = std::make_unique<btCapsuleShapeZ>(s.radius, straight);
        else c.btShape = std::make_unique<btCapsuleShape>(s.radius, straight);
        break;
    }
    case ShapeType::Convex: {
        std::vector<btVector3> points;
        points.reserve(s.mesh->vertices.size());
        for (const Vec3& v : s.mesh->vertices)
            if (v.IsFinite()) points.push_back(ToBt(v));
        if (points.size() != s.mesh->vertices.size())
            Warn("convex collider of '{}' (object {}) has non-finite vertices; they are left out", c.name, c.objectId);
        auto hull = std::make_unique<btConvexHullShape>();
        // Passing false puts off the bounds update for each point; the single recalcLocalAabb
        // below makes up for it and must follow the last addPoint.
        for (const btVector3& p : points) hull->addPoint(p, false);
        hull->recalcLocalAabb();
        hull->setMargin(0.01f); // the hull's margin grows it outward; keep it within contact tolerance
        c.btShape = std::move(hull);
        break;
    }
    case ShapeType::Mesh: {
        std::shared_ptr<const MeshData> mesh = s.mesh;
        if (auto fixed = RepairMesh(*mesh, c)) mesh = fixed;
        if (mesh->indices.empty()) {
            Warn("mesh collider of '{}' (object {}) has no triangles; using a small box", c.name, c.objectId);
            // Half extents of 0.005 make the same 0.01 m box that a missing mesh gets, but here
            // the record keeps its Mesh type.
            c.btShape = std::make_unique<btBoxShape>(btVector3(0.005f, 0.005f, 0.005f));
            break;
        }
        // This description only points into the mesh's arrays and copies nothing, so the arrays
        // must live as long as the shape. The record therefore takes hold of both the interface
        // and the mesh below.
        btIndexedMesh part;
        part.m_numTriangles = int(mesh->indices.size() / 3);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(mesh->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(uint32_t);
        part.m_numVertices = int(mesh->vertices.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(mesh->vertices.data());
        part.m_vertexStride = sizeof(Vec3);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        auto array = std::make_unique<btTriangleIndexVertexArray>();
        array->addIndexedMesh(part, PHY_INTEGER);
        c.btShape = std::make_unique<btBvhTriangleMeshShape>(array.get(), true);
        c.meshInterface = std::move(array);
        c.meshKeepAlive = std::move(mesh);
        break;
    }
    }
    // Tags the shape with its collider's slot, so the collider can be found from the shape alone,
    // even when it is one child of a compound.
    c.btShape->setUserIndex(int(index));
}

void PhysicsWorld::Impl::ApplyMaterial(btCollisionObject& o, const PhysicMaterial& m) const {
    // Bullet multiplies the two sides; storing square roots makes that a geometric mean.
    o.setFriction(std::sqrt(Clamp(std::isfinite(m.friction) ? m.friction : 0.6f, 0.0f, 10.0f)));
    // The clamp comes before the root, so a negative setting cannot turn into NaN. With frictions
    // 0.36 and 0.64 the stored values are 0.6 and 0.8, and Bullet's product is 0.48, the geometric
    // mean.
    o.setRestitution(std::sqrt(Clamp(std::isfinite(m.bounciness) ? m.bounciness : 0.0f, 0.0f, 1.0f)));
}

} // namespace kestrel::physics
