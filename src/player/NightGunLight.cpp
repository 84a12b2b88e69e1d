#include "player/NightGunLight.h"

#include "common/MissionHub.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"

namespace kestrel {

void NightGunLight::Reflect(TypeInfo<NightGunLight>& t) { t.field("light", &NightGunLight::light); }

void NightGunLight::Start() { hub_ = world().FindObjectOfType<MissionHub>(); }

void NightGunLight::Update() {
    Light* l = light.get();
    if (!l) return;
    // The hub learns day or night when the map is chosen, after this starts: follow it.
    const MissionHub* hub = hub_.get();
    const bool night = hub && hub->nightmode == 1;
    if (l->gameObject().activeSelf() != night) l->gameObject().SetActive(night);
}

} // namespace kestrel
