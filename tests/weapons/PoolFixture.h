#pragma once
// A game scene's pool with the four slots the takers rely on, each with a few copies of a small template.
#include "WeaponsFixture.h"
#include "common/SimplePool.h"

namespace kestrel::test {

enum Slot : int32_t { kGunSound = 0, kMuzzleFlash = 1, kWallImpact = 2, kTracer = 3 };

/// The templates, under a root of their own; `impactActive` leaves the impact template switched on, as a
/// scene might, to show that its copies still start asleep.
inline json PoolScene(int copies, bool impactActive = false, json extraObjects = json::array()) {
    json gunSound = {{"id", "t-sound"},
                     {"name", "GunSound"},
                     {"active", false},
                     {"components",
                      {{{"type", "AudioSource"}, {"maxDistance", 300.0}},
                       {{"type", "GunSoundManager"},
                        {"AllSounds", {"Shot/Rifle", "Shot/Pistol", "Shot/Suppressed"}},
                        {"source", "#t-sound"}}}}};
    json flash = {{"id", "t-flash"},
                  {"name", "MuzzleFlash"},
                  {"active", false},
                  {"components",
                   {{{"type", "ParticleSystem"}, {"playOnAwake", false}},
                    {{"type", "PlayParticle"}, {"particle", "#t-flash"}}}}};
    json impact = {{"id", "t-impact"},
                   {"name", "WallImpact"},
                   {"active", impactActive},
                   {"components",
                    {{{"type", "AudioSource"}},
                     {{"type", "ImpactScript"},
                      {"despawnTimer", 2.0},
                      {"deactivateInstead", true},
                      {"impactSounds", {"Step/Concrete", "Step/Metal"}},
                      {"audioSource", "#t-impact"}},
                     {{"type", "BulletDecal"}}}}};
    json tracer = {{"id", "t-tracer"},
                   {"name", "Tracer"},
                   {"active", false},
                   {"components", {{{"type", "BulletScriptPlayer"}, {"destroyAfter", 0.5}}}}};
    json slots = json::array();
    for (const char* id : {"#t-sound", "#t-flash", "#t-impact", "#t-tracer"})
        slots.push_back({{"obj", id}, {"numberObjects", copies}});
    json objects = {{{"name", "Templates"},
                     {"transform", At({0, -50, 0})},
                     {"children", {gunSound, flash, impact, tracer}}},
                    {{"name", "Pool"}, {"components", {{{"type", "SimplePool"}, {"ObjectsList", slots}}}}}};
    for (const json& o : extraObjects)
        objects.push_back(o);
    return objects;
}

/// Takes a copy of `slot` the way the gun does: placed, then activated.
inline GameObject* TakeAt(World& world, int32_t slot, Vec3 at, Quat rotation = Quat::Identity()) {
    GameObject* go = SimplePool::GiveObj(world, slot);
    if (!go) return nullptr;
    go->transform().SetPositionAndRotation(at, rotation);
    go->SetActive(true);
    return go;
}

} // namespace kestrel::test
