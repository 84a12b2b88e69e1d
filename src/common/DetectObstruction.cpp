#include "common/DetectObstruction.h"

#include <algorithm>

#include "common/Mortal.h"
#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace kestrel {

namespace {

/// Player is a game type above this folder; a detector only needs to know whether one sits above it.
bool HasPlayerAbove(const GameObject& go) {
    for (const Transform* t = &go.transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (c->type().name() == "Player") return true;
    return false;
}

/// A detector carried by a body never counts that body's own colliders (its capsule, its other parts).
bool CarriesMe(const Collider& col, const GameObject& me) {
    const Rigidbody* body = col.attachedRigidbody();
    return body && me.transform().IsChildOf(body->transform());
}

bool Live(const Ref<Collider>& c) {
    const Collider* p = c.get();
    return p && p->isActiveAndEnabled();
}

} // namespace

void DetectObstruction::Reflect(TypeInfo<DetectObstruction>& t) {
    t.field("ObjectTagName", &DetectObstruction::ObjectTagName).doc("empty: every solid collider");
    t.field("ObjectTagNames", &DetectObstruction::ObjectTagNames);
    t.field("Obstruction", &DetectObstruction::Obstruction);
    t.field("CheckPV", &DetectObstruction::CheckPV);
    t.field("PV", &DetectObstruction::PV);
    t.field("detectObjectsUpdate", &DetectObstruction::detectObjectsUpdate);
    t.field("detectObjectsUpdateSlow", &DetectObstruction::detectObjectsUpdateSlow);
    t.field("DetectEnemy", &DetectObstruction::DetectEnemy);
    t.field("DetectPlayer", &DetectObstruction::DetectPlayer);
    t.field("DetectDownedPlayer", &DetectObstruction::DetectDownedPlayer);
    t.field("Object", &DetectObstruction::Object);
    t.field("count", &DetectObstruction::count);
    t.invokable("UpdateObjects", &DetectObstruction::UpdateObjects);
    t.invokable("NoObstruction", &DetectObstruction::NoObstruction);
    t.invokable("Prewarm", &DetectObstruction::Prewarm);
}

void DetectObstruction::Prewarm() {
    // Room for a crowd of occupants, each with a few colliders, while the map loads: the first crowd
    // entering the volume mid-mission then allocates nothing. A ragdoll's every bone is an occupant
    // of its own, so a body falling in a doorway brings a dozen. A gadget's volume, which wakes in
    // play, has it set aside when its copy is prepared.
    constexpr size_t kOccupants = 16, kCollidersEach = 4;
    if (spareInside_.capacity() >= kOccupants * 2) return;
    Object.reserve(kOccupants);
    inside_.reserve(kOccupants);
    spareInside_.reserve(kOccupants * 2);
    spareInside_.resize(kOccupants);
    for (auto& cols : spareInside_) cols.reserve(kCollidersEach);
    seen_.reserve(kOccupants * kCollidersEach);
    seenBefore_.reserve(kOccupants * kCollidersEach);
}

void DetectObstruction::Awake() {
    Prewarm();
    const std::string& tag = ObjectTagName;
    if ((tag == "Wall" && HasPlayerAbove(gameObject())) || tag == "Player" || tag == "enemy" || tag == "LampTrap" ||
        tag == "Minicam")
        detectObjectsUpdate = true;
    if (tag == "enemy") DetectEnemy = true;
    if (tag == "Player") DetectPlayer = true;
    if (tag == "DownedPlayer") DetectDownedPlayer = true;
    if (detectObjectsUpdateSlow) InvokeRepeating("UpdateObjects", 1.0f, 1.0f);
}

bool DetectObstruction::Watches(const Collider& col) const {
    if (ObjectTagName.empty()) return true;
    if (col.CompareTag(ObjectTagName)) return true;
    return std::any_of(ObjectTagNames.begin(), ObjectTagNames.end(),
                       [&](const std::string& name) { return col.CompareTag(name); });
}

void DetectObstruction::OnTriggerEnter(Collider& col) {
    if (col.isTrigger || CarriesMe(col, gameObject())) return;
    if (Watches(col)) {
        AddObject(col.gameObject());
        Track(col);
    }
    if (CheckPV)
        if (auto* view = col.gameObject().GetComponent<net::NetworkView>()) PV = view;
}

void DetectObstruction::OnTriggerStay(Collider& col) {
    if (col.isTrigger) return;
    auto it = std::find(Object.begin(), Object.end(), &col.gameObject());
    if (it != Object.end()) Track(col);
}

void DetectObstruction::Track(Collider& col) {
    auto it = std::find(Object.begin(), Object.end(), &col.gameObject());
    if (it == Object.end()) return;
    auto& cols = inside_[size_t(it - Object.begin())];
    if (std::find(cols.begin(), cols.end(), &col) == cols.end()) cols.emplace_back(&col);
    // Once each: a disabled detector still hears its volume but does not purge, so this must not grow.
    if (std::find(seen_.begin(), seen_.end(), &col) == seen_.end()) seen_.emplace_back(&col);
}

void DetectObstruction::DropUnseen() {
    for (size_t i = 0; i < Object.size();) {
        auto& cols = inside_[i];
        // Entries added by hand have no colliders to watch; they stay until removed by hand.
        if (cols.empty()) {
            ++i;
            continue;
        }
        // A collider can stop being reported without a leave event (switched off or destroyed
        // inside, or moved onto another body); two silent steps in a row mean gone.
        std::erase_if(cols, [&](const Ref<Collider>& c) {
            return std::find(seen_.begin(), seen_.end(), c) == seen_.end() &&
                   std::find(seenBefore_.begin(), seenBefore_.end(), c) == seenBefore_.end();
        });
        if (cols.empty()) RemoveAt(i);
        else ++i;
    }
    seenBefore_.swap(seen_);
    seen_.clear();
}

void DetectObstruction::OnTriggerExit(Collider& col) {
    if (col.isTrigger) return;
    GameObject& obj = col.gameObject();
    auto it = std::find(Object.begin(), Object.end(), &obj);
    if (it == Object.end()) return;
    // Colliders switched off inside never report leaving; they no longer hold the entry either.
    auto& cols = inside_[size_t(it - Object.begin())];
    std::erase_if(cols, [&](const Ref<Collider>& c) { return c == &col || !Live(c); });
    if (cols.empty()) RemoveObject(obj);
}

void DetectObstruction::AddObject(GameObject& obj) {
    if (std::find(Object.begin(), Object.end(), &obj) != Object.end()) return;
    Object.emplace_back(&obj);
    // An occupant's collider list is one that an earlier occupant left, so coming and going allocates nothing.
    if (spareInside_.empty()) {
        inside_.emplace_back();
    } else {
        inside_.push_back(std::move(spareInside_.back()));
        spareInside_.pop_back();
    }
    count += 1.0f;
    if (count >= 1.0f) Obstruction = true;
}

void DetectObstruction::RemoveObject(GameObject& obj) {
    auto it = std::find(Object.begin(), Object.end(), &obj);
    if (it != Object.end()) RemoveAt(size_t(it - Object.begin()));
}

void DetectObstruction::RemoveAt(size_t i) {
    count -= 1.0f;
    if (count < 1.0f) Obstruction = false;
    Object.erase(Object.begin() + std::ptrdiff_t(i));
    inside_[i].clear();
    spareInside_.push_back(std::move(inside_[i]));
    inside_.erase(inside_.begin() + std::ptrdiff_t(i));
}

bool DetectObstruction::IsStale(const GameObject* obj) const {
    // Destroyed or switched-off occupants send no leave event, so they are always dropped here;
    // otherwise a removed door or a despawned player would hold the volume forever.
    if (!obj || obj->destroyPending() || !obj->activeInHierarchy()) return true;
    if (!detectObjectsUpdate) return false;
    if (DetectPlayer && !obj->CompareTag("Player")) return true;
    if (DetectDownedPlayer && !obj->CompareTag("DownedPlayer")) return true;
    if (DetectEnemy) {
        // Objects tagged "enemy" always carry the health part; one without it is simply kept.
        const auto* enemy = obj->GetComponentInParent<Mortal>();
        if (enemy && enemy->IsDead()) return true;
    }
    return false;
}

void DetectObstruction::FixedUpdate() {
    DropUnseen();
    if (count < 1.0f) {
        Obstruction = false;
        return;
    }
    Obstruction = true;
    for (size_t i = 0; i < Object.size();) {
        if (IsStale(Object[i].get())) RemoveAt(i);
        else ++i;
    }
}

void DetectObstruction::UpdateObjects() {
    for (size_t i = 0; i < Object.size();) {
        if (!Object[i].get()) RemoveAt(i);
        else ++i;
    }
}

} // namespace kestrel
