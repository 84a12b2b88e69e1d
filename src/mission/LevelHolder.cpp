/*
 * Ties a map to the mission controller, thins out its placed objects and applies its sound and
 * light once the mission runs. Awake registers the holder with the network object manager and the
 * controller, and Start tries the controller again if it was not found. SetupObjects works on the
 * three object lists, which shrink as entries are removed. Update waits for the controller's
 * gameStart, applies the look a single time and then stays idle behind Started.
 */
#include "mission/LevelHolder.h"

#include "platform/render/Light.h"

#include <algorithm>
#include <cmath>

#include "mission/Manager.h"
#include "mission/NetObjectDestroy.h"
#include "mission/NetObjectManager.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderSettings.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"

namespace kestrel {

void LevelHolder::Reflect(TypeInfo<LevelHolder>& t) {
    t.field("manager", &LevelHolder::manager);
    t.field("levelindex", &LevelHolder::levelindex);
    t.field("spawns", &LevelHolder::spawns);
    t.field("TrapsDivision", &LevelHolder::TrapsDivision).doc("fraction 0..1 of Traps deactivated at set-up");
    t.field("EnemyDivision", &LevelHolder::EnemyDivision).doc("fraction 0..1 of Enemies removed at set-up");
    t.field("BagsDivision", &LevelHolder::BagsDivision).doc("fraction 0..1 of Bags removed at set-up");
    t.field("Traps", &LevelHolder::Traps);
    t.field("Enemies", &LevelHolder::Enemies);
    t.field("Bags", &LevelHolder::Bags);
    t.field("ambientColor", &LevelHolder::ambientColor);
    t.field("nightSunScale", &LevelHolder::nightSunScale).doc("the sun's strength at night, as a share of the day's");
    t.field("nightSunColor", &LevelHolder::nightSunColor);
    t.field("skybox", &LevelHolder::skybox).doc("day sky");
    t.field("Started", &LevelHolder::Started);
    t.invokable("SetupObjects", &LevelHolder::SetupObjects);
    t.invokable("NightVisionOn", &LevelHolder::NightVisionOn);
}

// For example, 0.5 of 7 entries gives 3.5 and removes 3, while 2.0 of 10 gives 20 and is held to
// 10.
int32_t LevelHolder::Removals(float division, size_t size) {
    // A division above 1 would ask for more removals than there are entries, and a random pick from
    // an emptied list has nothing to pick; a negative or non-number division removes nothing.
    float n = std::trunc(division * static_cast<float>(size));
    // Written as a negation because every comparison with NaN is false, so NaN leaves here too.
    // The upper bound is likewise compared as a float, before the cast, since converting a value
    // too large for the integer is undefined.
    if (!(n > 0.0f)) return 0;
    return n >= static_cast<float>(size) ? static_cast<int32_t>(size) : static_cast<int32_t>(n);
}

void LevelHolder::Awake() {
    // The network object manager may have woken first and found no holder yet.
    if (auto* objects = world().FindObjectOfType<NetObjectManager>(true)) objects->Register(*this);
    Register();
}

void LevelHolder::Start() {
    // A controller built in the same load after this holder is there by now.
    if (!manager) Register();
    if (!manager) log::Warning("level: \"{}\" found no mission controller to register with", gameObject().name);
}

// The holder is stored before DetectMap runs, because that call reads the map through it. Start
// comes back here only while `manager` is unset, so a successful registration is not repeated.
void LevelHolder::Register() {
    if (!manager) manager = world().FindObjectOfType<Manager>(true);
    Manager* m = manager.get();
    if (!m) return;
    m->levelholder = this;
    m->DetectMap();
}

// Each pick is erased, so no entry is drawn twice. An entry whose object is already gone still
// uses up one of the `n` draws.
void LevelHolder::RemoveRandom(std::vector<Ref<NetObjectDestroy>>& list, int32_t n, bool deactivate) {
    for (int32_t k = 0; k < n && !list.empty(); ++k) {
        size_t i = static_cast<size_t>(world().random().Range(0, static_cast<int>(list.size())));
        if (NetObjectDestroy* obj = list[i].get()) {
            if (deactivate) obj->Deactivate();
            else obj->DestroyObjectNow();
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void LevelHolder::SetupObjects() {
    RemoveRandom(Traps, Removals(TrapsDivision, Traps.size()), true);
    RemoveRandom(Enemies, Removals(EnemyDivision, Enemies.size()), false);
    auto* profile = world().GetService<ProfileStoreService>();
    // Runs after the random removal, when the list holds only the hostiles that were spared, so
    // none is destroyed twice.
    if (profile && profile->store().GetInt("DisableEnemies") == 1)
        for (const auto& e : Enemies)
            if (NetObjectDestroy* obj = e.get()) obj->DestroyObjectNow();
    RemoveRandom(Bags, Removals(BagsDivision, Bags.size()), false);
}

namespace {

/// The settings the frame is drawn with: the game scene and the map may each carry one.
RenderSettings* ActiveSettings(World& world) {
    if (auto* render = world.GetService<RenderService>())
        if (RenderSettings* rs = render->activeSettings()) return rs;
    // Reached when there is no render service or it has no active settings.
    return world.FindObjectOfType<RenderSettings>(true);
}

} // namespace

void LevelHolder::SetAmbient(const Color& c) {
    if (RenderSettings* rs = ActiveSettings(world())) rs->ambientColor = c;
}

void LevelHolder::SetSky(const SkyMaterial& sky) {
    if (RenderSettings* rs = ActiveSettings(world())) rs->skybox = sky;
}

// Multiplies the current strength, so a sun of 1.0 becomes 0.08 with the default scale, and a
// second call would take it to 0.0064. The Started latch in Update keeps it to one call.
void LevelHolder::DimSun() {
    for (Light* light : world().FindObjectsOfType<Light>())
        if (light->desc.type == LightType::Directional) {
            light->desc.intensity *= nightSunScale;
            light->desc.color = nightSunColor;
        }
}

// Update writes the ambient light when it applies the map's look, so this lasts only if called
// after that.
void LevelHolder::NightVisionOn() { SetAmbient({0.607f, 0.607f, 0.607f, 1.0f}); }

void LevelHolder::Update() {
    Manager* m = manager.get();
    if (Started || !m || !m->gameStart) return;
    // The map is recognised by the exact name of this object; renaming it in the scene loses its
    // own ambience.
    const std::string& map = gameObject().name;
    if (map == "Plane") m->PlaySound("AmbiencePlane");
    else if (map == "Ship") m->PlaySound("AmbienceShip");
    else if (map == "Subway") m->PlaySound("AmbienceSubway");
    else if (m->nightmode == 0) m->PlaySound("Ambience");
    Started = true;
    // The day look goes on first and the night values then replace it, so this order matters.
    SetAmbient(ambientColor);
    SetSky(skybox);
    if (m->nightmode == 1) {
        SetAmbient({0.1f, 0.1f, 0.1f, 1.0f});
        SetSky(m->NightMaterial);
        DimSun();
    }
    // The subway takes the night sky in either mode, but keeps its day ambient light unless it is
    // night.
    if (map == "Subway") SetSky(m->NightMaterial);
}

} // namespace kestrel
