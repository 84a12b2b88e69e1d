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
Vec3 Abs(const Vec3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

/// A body that is simulated moves, so nothing it carries is scenery.
bool CarriedByMovingBody(const GameObject& go) {
    auto* body = go.GetComponentInParent<Rigidbody>();
    return body && body->enabled() && !body->desc.isKinematic;
}

void AddCollider(const Collider& c, NavGeometry& out) {
    const Transform& t = c.transform();
    Vec3 scale = Abs(t.lossyScale());
    Vec3 center = t.TransformPoint(c.center);
    Quat rotation = t.rotation();
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        out.AddBox(center, Vec3::Scale(box->size, scale) * 0.5f, rotation);
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        float r = sphere->radius * std::max({scale.x, scale.y, scale.z});
        out.AddBox(center, {r, r, r}, rotation);
    } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        Vec3 half{capsule->radius, capsule->radius, capsule->radius};
        half[std::clamp(capsule->direction, 0, 2)] = std::max(capsule->radius, capsule->height * 0.5f);
        out.AddBox(center, Vec3::Scale(half, scale), rotation);
    } else if (auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
        if (!mesh->mesh || mesh->mesh->vertices.empty()) return;
        if (!mesh->convex && !mesh->mesh->indices.empty()) {
            out.AddMesh(mesh->mesh->vertices, mesh->mesh->indices,
                        t.localToWorldMatrix() * Matrix4::Translate(c.center));
            return;
        }
        Bounds b(mesh->mesh->vertices.front(), {});
        for (const Vec3& v : mesh->mesh->vertices) b.Encapsulate(v);
        out.AddBox(t.TransformPoint(c.center + b.center), Vec3::Scale(b.extents, scale), rotation);
    }
}
} // namespace

void StaticColliderSource::CollectNavGeometry(World& world, LayerMask layers, NavGeometry& out) {
    world.VisitObjects([&](GameObject& go) {
        if (!go.activeInHierarchy() || !layers.Contains(go.layer())) return;
        std::vector<Collider*> colliders;
        go.GetComponents(colliders);
        if (colliders.empty() || CarriedByMovingBody(go)) return;
        for (Collider* c : colliders)
            if (c->enabled() && !c->isTrigger) AddCollider(*c, out);
    });
}

} // namespace kestrel
