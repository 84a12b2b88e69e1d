#pragma once
// What a thrown gadget's effect reaches: the colliders in a sphere, copied out of the physics query so
// the effect may query physics again (a hostile that dies spawns its ragdoll), and each body, hostile
// or component taken once however many of its colliders the sphere touches. Nothing here allocates:
// the copy is a fixed buffer on the stack.
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "platform/core/LayerMask.h"
#include <cstdint>
#include "platform/math/Vec3.h"

namespace kestrel {

class Collider;
class GameObject;
class World;

/// Colliders one effect looks at; a blast in a crowded room stays far below this.
inline constexpr size_t kGadgetReach = 256;

struct GadgetReach {
    std::array<Collider*, kGadgetReach> colliders{};
    size_t count = 0;

    /// Fills with the colliders within `radius` metres of `center` on `mask` (nearest first).
    void Sphere(World& world, const Vec3& center, float radius, LayerMask mask = LayerMask::Everything());
    /// Fills with the colliders in the box of `halfExtents` around `center` (world axes).
    void Box(World& world, const Vec3& center, const Vec3& halfExtents, LayerMask mask = LayerMask::Everything());
    std::span<Collider* const> all() const { return {colliders.data(), count}; }

    /// Calls `fn(T&)` once for each distinct `T` on the colliders' own objects.
    template <class T, class F> void EachOnce(F&& fn) const {
        for (size_t i = 0; i < count; ++i) {
            T* t = On<T>(i);
            if (!t || SeenBefore(i, t)) continue;
            fn(*t);
        }
    }

private:
    template <class T> T* On(size_t i) const;
    template <class T> bool SeenBefore(size_t i, const T* t) const {
        for (size_t j = 0; j < i; ++j)
            if (On<T>(j) == t) return true;
        return false;
    }
};

/// The layer of hostiles' main colliders, which every hostile effect of a gadget searches.
LayerMask HostileMainLayer(World& world);

/// Calls `method` on the components of `go` whose type is named `type` (traps and security cameras,
/// which the gadgets reach by name); true when one took it.
bool CallOnTyped(GameObject& go, std::string_view type, std::string_view method);

/// Shows a local, unnetworked effect (a blast's flash and smoke) from its slot of the scene's pool.
void SpawnEffect(World& world, int32_t poolSlot, const Vec3& position);

} // namespace kestrel

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"

namespace kestrel {
template <class T> T* GadgetReach::On(size_t i) const {
    Collider* c = colliders[i];
    return c ? c->gameObject().GetComponent<T>() : nullptr;
}
} // namespace kestrel
