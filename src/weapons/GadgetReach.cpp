/*
 * Turns physics overlap queries into a fixed list of colliders and gives gadgets three small
 * helpers: a call by type and method name, a pooled effect, and the hostile layer lookup. Sphere
 * and Box clear the count before anything else, so one GadgetReach can be filled again and a query
 * that cannot run leaves it empty.
 */
#include "weapons/GadgetReach.h"

#include <algorithm>

#include "common/SimplePool.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsService.h"

namespace kestrel {

namespace {
void CopyOut(std::span<Collider* const> hits, GadgetReach& reach) {
    // Hits past the buffer are dropped: 300 hits fill the 256 slots and count becomes 256.
    reach.count = std::min(hits.size(), reach.colliders.size());
    std::copy_n(hits.begin(), reach.count, reach.colliders.begin());
}
} // namespace

void GadgetReach::Sphere(World& world, const Vec3& center, float radius, LayerMask mask) {
    count = 0;
    auto* physics = world.GetService<PhysicsService>();
    if (!physics || radius <= 0.0f) return;
    CopyOut(physics->OverlapSphere(center, radius, mask), *this);
}

void GadgetReach::Box(World& world, const Vec3& center, const Vec3& halfExtents, LayerMask mask) {
    count = 0;
    auto* physics = world.GetService<PhysicsService>();
    if (!physics) return;
    CopyOut(physics->OverlapBox(center, halfExtents, Quat::Identity(), mask), *this);
}

bool CallOnTyped(GameObject& go, std::string_view type, std::string_view method) {
    bool any = false;
    for (const auto& c : go.components())
        if (c->type().name() == type && c->type().FindMethod(method)) any = c->CallMethod(method) || any;
    return any;
}

void SpawnEffect(World& world, int32_t poolSlot, const Vec3& position) {
    GameObject* effect = SimplePool::GiveObj(world, poolSlot);
    if (!effect) return;
    effect->transform().SetPositionAndRotation(position, Quat::Identity());
    effect->SetActive(true);
}

LayerMask HostileMainLayer(World& world) {
    const int layer = world.layers().IndexOf("EnemyMainCol");
    // A world without that layer yields an empty mask, so a search finds no hostiles.
    return layer < 0 ? LayerMask::Nothing() : LayerMask::Of(layer);
}

} // namespace kestrel
