/*
 * Finds which player head a hostile can see, by gathering the colliders on the player head layer
 * inside a view box and casting a line to each from an eye point. Awake must run first, as it
 * finds the EnemyAI and MissionHub without which BoxCast gives no result. Each BoxCast starts by
 * clearing Object, which then holds the answer until the next cast. Both boxes fill the same list,
 * found_, one after the other.
 */
#include "ai/DetectObsParent.h"

#include <vector>

#include "ai/EnemyAI.h"
#include "common/MissionHub.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/net/RoomClient.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"

namespace kestrel {

void DetectObsParent::Reflect(TypeInfo<DetectObsParent>& t) {
    t.field("box1", &DetectObsParent::box1);
    t.field("box2", &DetectObsParent::box2);
    t.field("Enemy", &DetectObsParent::Enemy);
    t.field("Object", &DetectObsParent::Object);
    t.field("m", &DetectObsParent::m);
    t.field("enemyHead", &DetectObsParent::enemyHead).doc("world metres");
    t.field("offsetPlayer", &DetectObsParent::offsetPlayer).doc("metres");
    t.invokable("BoxCast", &DetectObsParent::BoxCast);
}

void DetectObsParent::Awake() {
    Enemy = GetComponentInParent<EnemyAI>();
    m = world().FindObjectOfType<MissionHub>();
    offsetPlayer = Vec3{};
    // A view box can hold every operator of a full room; room for their heads now, while the map
    // loads, so the first sighting mid-mission allocates nothing.
    found_.reserve(net::RoomOptions{}.maxPlayers);
}

void DetectObsParent::BoxCast() {
    // Cleared before the checks below, so a cast that cannot run leaves no head from an earlier
    // one.
    Object.Reset();
    EnemyAI* enemy = Enemy.get();
    MissionHub* manager = m.get();
    PhysicsService* physics = PhysicsService::Of(world());
    if (!enemy || !manager || !physics) return;
    if (enemy->IsMelee) enemyHead = enemy->transform().position() + Vec3{0, 0.2f, 0};
    else if (GameObject* head = enemy->head.get()) enemyHead = head->transform().position();
    else enemyHead = enemy->transform().position();

    // The overlap's span is reused by the next query, and each candidate needs a line cast.
    std::vector<Ref<Collider>>& found = found_;
    auto overlap = [&](const Ref<GameObject>& box) {
        found.clear();
        GameObject* b = box.get();
        if (!b) return;
        Transform& t = b->transform();
        // OverlapBox takes half sizes: a box object scaled 4 by 2 by 6 is searched 2, 1 and 3
        // metres each way from its centre.
        for (Collider* c : physics->OverlapBox(t.position(), t.lossyScale() * 0.5f, t.rotation(),
                                               manager->PlayerHeadLayer))
            found.emplace_back(c);
    };
    auto visible = [&](Collider& c) {
        return !physics->Linecast(enemyHead, c.transform().position() + offsetPlayer, manager->WallFloorOpaqueOnly);
    };

    overlap(box2);
    for (const Ref<Collider>& c : found)
        if (c && visible(*c)) {
            // A clear head in box2 ends the search, so box1 is not even queried.
            Object = &c->gameObject();
            return;
        }
    overlap(box1);
    for (const Ref<Collider>& c : found)
        if (c && visible(*c)) Object = &c->gameObject();
}

} // namespace kestrel
