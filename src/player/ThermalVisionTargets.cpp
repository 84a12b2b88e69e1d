#include "player/ThermalVisionTargets.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"

namespace kestrel {

void ThermalVisionTargets::Reflect(TypeInfo<ThermalVisionTargets>& t) { t.field("Outline", &ThermalVisionTargets::Outline); }

void ThermalVisionTargets::Awake() {
    if (GameObject* outline = Outline.get()) outline->SetActive(false);
}

void ThermalVisionTargets::ShowAll(World& world, bool show) {
    // Once per switch of the vision, not per frame: the list is built where it is needed.
    std::vector<ThermalVisionTargets*> targets;
    world.FindObjectsOfType(targets, true);
    for (ThermalVisionTargets* target : targets)
        if (GameObject* outline = target->Outline.get()) outline->SetActive(show);
}

} // namespace kestrel
