#include "common/SimplePool.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {
/// The live pools of every world in the process. A pool lists itself when created and leaves when
/// destroyed (or deleted without a destroy call), so no entry outlives its pool; lookups go by world,
/// and there is one pool per game scene, so the list stays a handful long.
std::vector<SimplePool*>& LivePools() {
    static std::vector<SimplePool*> pools;
    return pools;
}

/// A copy first wakes in the middle of a fire fight, so each of its parts that declares "Prewarm" sets
/// aside now, while the map loads, what that first showing would otherwise allocate (an effect's
/// curves and particles, a sound's name).
void Prewarm(GameObject& copy, std::vector<Component*>& parts) {
    parts.clear();
    copy.GetComponentsInChildren(parts, /*includeInactive=*/true);
    for (Component* part : parts)
        if (part->type().FindMethod("Prewarm")) part->CallMethod("Prewarm");
}
} // namespace

void ObjectsPool::Reflect(TypeInfo<ObjectsPool>& t) {
    t.field("obj", &ObjectsPool::obj).doc("template object; copies are made of it");
    t.field("numberObjects", &ObjectsPool::numberObjects).doc("copies made at start");
}

void SimplePool::Reflect(TypeInfo<SimplePool>& t) {
    t.field("ObjectsList", &SimplePool::ObjectsList)
        .doc("slots in order: 0 gun sound, 1 muzzle flash, 2 wall impact, 3 tracer");
}

SimplePool* SimplePool::Of(World& world) {
    for (SimplePool* p : LivePools())
        if (&p->world() == &world && !p->destroyPending()) return p;
    return nullptr;
}

GameObject* SimplePool::GiveObj(World& world, int32_t slot) {
    SimplePool* pool = Of(world);
    if (!pool) {
        log::Warning("SimplePool: no pool in this world; slot {} yields nothing", slot);
        return nullptr;
    }
    return pool->Give(slot);
}

void SimplePool::Takeobj(GameObject& object) {
    if (SimplePool* pool = Of(object.world())) {
        pool->Take(object);
        return;
    }
    // The pool has gone (scene unloading): the copy still leaves the game.
    if (object.activeSelf()) object.SetActive(false);
}

GameObject* SimplePool::Give(int32_t slot) {
    if (slot < 0 || slot >= numObjectsList) {
        // A scene that lacks the slot is a set-up fault; the shot goes on without the effect.
        log::Warning("SimplePool: no slot {} (the pool has {})", slot, numObjectsList);
        return nullptr;
    }
    for (const Ref<GameObject>& copy : stObjects[static_cast<size_t>(slot)]) {
        // A copy someone destroyed outright is skipped rather than handed out.
        GameObject* go = copy.get();
        if (go && !go->activeSelf() && !go->destroyPending()) return go;
    }
    log::Warning("Objects in the pool are over!");
    return nullptr;
}

void SimplePool::Take(GameObject& object) {
    if (object.activeSelf()) object.SetActive(false);
    Transform* home = thisTransform.get();
    if (home && object.transform().parent() != home) object.transform().SetParent(home, true);
}

void SimplePool::Awake() {
    thisTransform = &transform();
    numObjectsList = static_cast<int32_t>(ObjectsList.size());
    LivePools().push_back(this);
    listed_ = true;
    Fill();
}

void SimplePool::Fill() {
    numberObjects.assign(ObjectsList.size(), 0);
    stObjects.assign(ObjectsList.size(), {});
    // Copies are built under an inactive holder and switched off there, so none of them wakes, plays
    // or schedules anything before a taker first activates it, whatever the template's own state.
    std::vector<Component*> parts;
    GameObject* holder = world().CreateGameObject("PoolStaging");
    holder->SetActive(false);
    holder->transform().SetParent(&transform(), false);
    for (size_t s = 0; s < ObjectsList.size(); ++s) {
        const ObjectsPool& entry = ObjectsList[s];
        GameObject* original = entry.obj.get();
        const int32_t n = std::max<int32_t>(0, entry.numberObjects);
        if (!original) {
            log::Warning("SimplePool on {}: slot {} has no template", gameObject().name, s);
            continue;
        }
        numberObjects[s] = n;
        auto& copies = stObjects[s];
        copies.reserve(static_cast<size_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            GameObject* copy = world().Instantiate(*original, original->transform().position(),
                                                   original->transform().rotation(), &holder->transform());
            copy->SetActive(false);
            copy->transform().SetParent(&transform(), true);
            Prewarm(*copy, parts);
            copies.emplace_back(copy);
        }
    }
    world().Destroy(holder);
}

void SimplePool::Unlist() {
    if (!listed_) return;
    std::erase(LivePools(), this);
    listed_ = false;
}

void SimplePool::OnDestroy() {
    Unlist();
}

SimplePool::~SimplePool() {
    Unlist();
}

} // namespace kestrel
