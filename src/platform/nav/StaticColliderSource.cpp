#include "platform/nav/StaticColliderSource.h"

#include <algorithm>
#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace kestrel {

namespace {
// Mirrored objects have negative scale, which would otherwise produce negative half sizes.
Vec3 Abs(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

/// Anything on a body moves, simulated or driven by a script (another player's avatar is a kinematic
/// body its owner moves), so nothing a body carries is scenery. Left in, the mesh would depend on who
/// stood where when it was baked, and peers would disagree about it.
bool CarriedByBody(const GameObject& go) {
    auto* body = go.GetComponentInParent<Rigidbody>();
    return body && body->enabled();
}

/// Orders two colliders' triangles by their content alone, so the soup is the same whatever order
/// the objects were created in (a joiner's scene arrives in another order than the host's).
bool BakesBefore(const NavGeometry& a, const NavGeometry& b) {
    if (a.vertices.size() != b.vertices.size()) return a.vertices.size() < b.vertices.size();
    if (a.indices.size() != b.indices.size()) return a.indices.size() < b.indices.size();
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const Vec3 &p = a.vertices[i], &q = b.vertices[i];
        if (p.x != q.x) return p.x < q.x;
        if (p.y != q.y) return p.y < q.y;
        if (p.z != q.z) return p.z < q.z;
    }
    if (a.indices != b.indices) return a.indices < b.indices;
    return a.areas < b.areas;
}

void AddCollider(const Collider& c, NavGeometry& out) {
    const Transform& t = c.transform();
    Vec3 scale = Abs(t.lossyScale());
    Vec3 center = t.TransformPoint(c.center);
    Quat rotation = t.rotation();
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        out.AddBox(center, Vec3::Scale(box->size, scale) * 0.5f, rotation);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        // The largest axis sets the radius: radius 0.5 under scale (1, 2, 1) gives r = 1 and a box
        // 2 wide on each side.
        float r = sphere->radius * std::max({scale.x, scale.y, scale.z});
        out.AddBox(center, {r, r, r}, rotation);
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        Vec3 half{capsule->radius, capsule->radius, capsule->radius};
        // Radius 0.5, height 2 and direction 1 give half sizes (0.5, 1, 0.5). A height below the
        // diameter falls back to the radius, and the clamp keeps the axis index valid.
        half[std::clamp(capsule->direction, 0, 2)] = std::max(capsule->radius, capsule->height * 0.5f);
        out.AddBox(center, Vec3::Scale(half, scale), rotation);
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
        if (!mesh->mesh || mesh->mesh->vertices.empty()) return;
        if (!mesh->convex && !mesh->mesh->indices.empty()) {
            out.AddMesh(mesh->mesh->vertices, mesh->mesh->indices,
                        t.localToWorldMatrix() * Matrix4::Translate(c.center));
            return;
        }
        // Convex meshes and meshes without indices end up here. Starting from a real vertex keeps
        // the local origin out of the box unless the mesh reaches it.
        Bounds b(mesh->mesh->vertices.front(), {});
        for (const Vec3& v : mesh->mesh->vertices) b.Encapsulate(v);
        out.AddBox(t.TransformPoint(c.center + b.center), Vec3::Scale(b.extents, scale), rotation);
    }
}
} // namespace

void StaticColliderSource::CollectNavGeometry(World& world, LayerMask layers, NavGeometry& out) {
    std::vector<NavGeometry> pieces;
    std::vector<Collider*> colliders;
    world.VisitObjects([&](GameObject& go) {
        if (!go.activeInHierarchy() || !layers.Contains(go.layer())) return;
        colliders.clear();
        go.GetComponents(colliders);
        if (colliders.empty() || CarriedByBody(go)) return;
        for (Collider* c : colliders) {
            if (!c->enabled() || c->isTrigger) continue;
            NavGeometry piece;
            AddCollider(*c, piece);
            if (!piece.Empty()) pieces.push_back(std::move(piece));
        }
    });
    std::sort(pieces.begin(), pieces.end(), BakesBefore);
    for (const NavGeometry& piece : pieces) out.Append(piece);
}

} // namespace kestrel
