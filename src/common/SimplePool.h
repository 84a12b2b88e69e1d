#pragma once
// The game scene's pool of pre-created one-shot objects (gun sounds, muzzle flashes, wall impacts,
// tracers), so that automatic fire from the operator and every avatar creates nothing. Slots are fixed
// by their takers:
//
//     0 gun sound (GunSoundManager)   1 muzzle flash   2 wall impact (ImpactScript)   3 tracer
//     (BulletScriptPlayer)   4 blood   5 grenade blast   6 flashbang burst   7 EMP pulse   8 tear-gas
//     cloud (the thrown gadgets)
//
// A taker asks `GiveObj` for a copy, places and activates it; the copy hands itself back with `Takeobj`.
// Copies are made while the map loads, and each part of them that declares "Prewarm" sets its memory
// aside then, so a copy's first showing mid-mission allocates nothing.
// The pool is reached class-wide, without a reference, but per world: several worlds in one process
// (peers side by side in a test) each have their own.
#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace kestrel {

template <class T> class TypeInfo;

/// One slot of the pool as the scene sets it: a template and how many copies of it to make.
struct ObjectsPool {
    /// The template; copies are made of it, it is never handed out itself.
    Ref<GameObject> obj;
    /// Copies made at start.
    int32_t numberObjects = 100;

    static void Reflect(TypeInfo<ObjectsPool>& t);
};

class SimplePool final : public Component {
public:
    /// Slots in slot order (see the table above).
    std::vector<ObjectsPool> ObjectsList;

    // Filled when the pool is created.
    /// The parent of every pooled copy.
    Ref<Transform> thisTransform;
    /// Number of slots.
    int32_t numObjectsList = 0;
    /// Copies per slot.
    std::vector<int32_t> numberObjects;
    /// The copies of each slot, in creation order.
    std::vector<std::vector<Ref<GameObject>>> stObjects;

    /// The first inactive copy of `slot`, in creation order, neither activated nor moved; the taker
    /// places and activates it. Null, with the warning "Objects in the pool are over!", when every
    /// copy is in use; null with a warning naming the slot when the world has no pool or no such slot.
    static GameObject* GiveObj(World& world, int32_t slot);
    /// Puts a copy back: deactivated, and under the pool again if something re-parented it.
    static void Takeobj(GameObject& object);
    /// This world's pool, or null.
    static SimplePool* Of(World& world);

    /// Instance forms of the two calls above.
    GameObject* Give(int32_t slot);
    void Take(GameObject& object);

    void Awake() override;
    void OnDestroy() override;
    ~SimplePool() override;
    static void Reflect(TypeInfo<SimplePool>& t);

private:
    void Fill();
    void Unlist();
    bool listed_ = false;
};

} // namespace kestrel
