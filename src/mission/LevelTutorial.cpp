/*
 * Runs a one-way state machine held in the float `part`, whose value picks the condition being
 * tested. Each frame first resets the operator's and gun's counters through reflection, by field
 * name, then tests trigger volumes, pop-up targets, the trap and the wall. A condition that holds
 * raises targets or removes a barrier, and moves `part` on. Awake lowers the target groups
 * beforehand, so that a station can bring its own up. The ending is a delayed call by name that
 * goes through the Manager.
 */
#include "mission/LevelTutorial.h"

#include <nlohmann/json.hpp>

#include "common/DetectObstruction.h"
#include "common/HeldGun.h"
#include "common/MissionOperator.h"
#include "common/PopUpTarget.h"
#include "mission/Manager.h"
#include "platform/core/GameObject.h"
#include "platform/core/LoadContext.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {

/// Magazines, flashbangs and door charges the tutorial never lets run out.
constexpr int32_t kMagazines = 10, kFlashbangs = 1, kDoorCharges = 1;

// Empty references and objects without a PopUpTarget are skipped, so a group may have gaps; false
// raises the targets.
void SetAll(const std::vector<Ref<GameObject>>& targets, bool down) {
    for (const Ref<GameObject>& t : targets)
        if (GameObject* go = t.get())
            if (auto* target = go->GetComponent<PopUpTarget>()) target->SetDown(down);
}

/// An empty group counts as all down.
bool AllDown(const std::vector<Ref<GameObject>>& targets) {
    for (const Ref<GameObject>& t : targets) {
        GameObject* go = t.get();
        // A missing object, or one without a PopUpTarget, does not hold the group back: with three
        // entries, one gone and two down, the result is true.
        auto* target = go ? go->GetComponent<PopUpTarget>() : nullptr;
        if (target && !target->IsDown()) return false;
    }
    return true;
}

bool Occupied(const Ref<DetectObstruction>& trigger) {
    const DetectObstruction* d = trigger.get();
    return d && d->Obstruction;
}

void Remove(const Ref<GameObject>& blocker) {
    if (GameObject* go = blocker.get()) go->SetActive(false);
}

const FieldInfo* FieldOf(const Component& c, std::string_view name) { return c.type().FindField(name); }

/// The fields below belong to the operator and its gun, which the mission reaches only by name.
void KeepAtLeast(Component& c, std::string_view name, int32_t value) {
    const FieldInfo* f = FieldOf(c, name);
    if (!f) return;
    // Write and Read are named from the JSON side: Write returns the field's value as JSON, Read
    // stores JSON into the field.
    const nlohmann::json now = f->access->Write(&c);
    // An exact match is left alone and anything else is replaced: with a value of 10, a field at 9
    // goes back to 10 and one at 12 comes down to 10.
    if (now.is_number_integer() && now.get<int32_t>() == value) return;
    LoadContext ctx;
    f->access->Read(&c, nlohmann::json(value), ctx, "");
}

// Goes through the components in turn, since the caller knows the field's name but not its owner;
// a false or non-boolean field does not end the search.
bool ReflectedFlag(const GameObject& go, std::string_view name) {
    for (const auto& c : go.components()) {
        const FieldInfo* f = FieldOf(*c, name);
        if (!f) continue;
        const nlohmann::json v = f->access->Write(c.get());
        if (v.is_boolean() && v.get<bool>()) return true;
    }
    return false;
}

} // namespace

void LevelTutorial::Reflect(TypeInfo<LevelTutorial>& t) {
    t.field("TriggerPartShooting", &LevelTutorial::TriggerPartShooting).doc("shooting-range entry");
    t.field("BlockerPartShooting", &LevelTutorial::BlockerPartShooting).doc("barrier after the range");
    t.field("decoyShootingPart", &LevelTutorial::decoyShootingPart);
    t.field("decoyPart2", &LevelTutorial::decoyPart2);
    t.field("TriggerPart2", &LevelTutorial::TriggerPart2);
    t.field("TriggerPartFlash", &LevelTutorial::TriggerPartFlash);
    t.field("enemiesPartFlash", &LevelTutorial::enemiesPartFlash);
    t.field("blockerPartFlash", &LevelTutorial::blockerPartFlash);
    t.field("BlockerPartWire", &LevelTutorial::BlockerPartWire);
    t.field("wireTrap", &LevelTutorial::wireTrap);
    t.field("TriggerPartSecondLast", &LevelTutorial::TriggerPartSecondLast);
    t.field("enemiesPartSecondLast", &LevelTutorial::enemiesPartSecondLast);
    t.field("BreakableWallPartLast", &LevelTutorial::BreakableWallPartLast);
    t.field("enemiesPartLast", &LevelTutorial::enemiesPartLast);
    t.field("completeText", &LevelTutorial::completeText);
    t.field("part", &LevelTutorial::part).doc("station: 0, 1, 1.5, 2, 3, 4.5, 5, 6, 7");
    // Invoke finds the method by this string, so it must match the one scheduled in Advance.
    t.invokable("MissionEnd", &LevelTutorial::MissionEnd);
}

void LevelTutorial::Awake() {
    m = world().FindObjectOfType<Manager>();
    for (const auto* group : {&decoyShootingPart, &decoyPart2, &enemiesPartFlash, &enemiesPartSecondLast, &enemiesPartLast})
        SetAll(*group, true);
}

void LevelTutorial::Update() {
    // Awake may have found no Manager, and both the stocking and the ending go through it.
    if (!m) m = world().FindObjectOfType<Manager>();
    KeepStocked();
    Advance();
}

void LevelTutorial::KeepStocked() {
    Manager* manager = m.get();
    MissionOperator* op = manager ? manager->player.get() : nullptr;
    if (!op) return;
    KeepAtLeast(*op, "FlashAmount", kFlashbangs);
    KeepAtLeast(*op, "Breach_Amount", kDoorCharges);
    // The drawn gun is the one active under the operator.
    if (HeldGun* gun = op->gameObject().GetComponentInChildren<HeldGun>()) KeepAtLeast(*gun, "magazines", kMagazines);
}

bool LevelTutorial::TrapDealtWith() const {
    const GameObject* trap = wireTrap.get();
    // A trap already gone (blown up and removed) has been dealt with.
    return !trap || ReflectedFlag(*trap, "disabled") || ReflectedFlag(*trap, "exploded");
}

// Separate ifs rather than an else chain let one call pass several stations. Comparing floats with
// == works because the station values, 1.5 and 4.5 included, are exact in binary.
void LevelTutorial::Advance() {
    if (part == 0.0f && Occupied(TriggerPartShooting)) {
        SetAll(decoyShootingPart, false);
        part = 1.0f;
    }
    // Targets raised this frame are standing, so the barrier waits for them to be shot down again.
    if (part == 1.0f && AllDown(decoyShootingPart)) {
        Remove(BlockerPartShooting);
        part = 1.5f;
    }
    if (part == 1.5f && Occupied(TriggerPart2)) {
        SetAll(decoyPart2, false);
        part = 2.0f;
    }
    // Entering the volume is enough here: the second-room targets raised just above are not tested
    // for being down.
    if (part == 2.0f && Occupied(TriggerPartFlash)) {
        Remove(blockerPartFlash);
        SetAll(enemiesPartFlash, false);
        part = 3.0f;
    }
    if (part == 3.0f && TrapDealtWith()) {
        Remove(BlockerPartWire);
        part = 4.5f;
    }
    if (part == 4.5f && Occupied(TriggerPartSecondLast)) {
        SetAll(enemiesPartSecondLast, false);
        part = 5.0f;
    }
    if (part == 5.0f) {
        const GameObject* wall = BreakableWallPartLast.get();
        if (!wall || !wall->activeSelf()) {
            SetAll(enemiesPartLast, false);
            part = 6.0f;
        }
    }
    if (part == 6.0f && AllDown(enemiesPartLast)) {
        if (GameObject* text = completeText.get()) text->SetActive(true);
        Invoke("MissionEnd", 3.0f);
        // Leaving 6 at once keeps the next frame from scheduling MissionEnd again during its three
        // seconds.
        part = 7.0f;
    }
}

void LevelTutorial::MissionEnd() {
    Manager* manager = m.get();
    if (!manager) return;
    // Set before the call, so the flag already holds while ExtractNow runs.
    manager->tutorial = true;
    manager->ExtractNow();
}

} // namespace kestrel
