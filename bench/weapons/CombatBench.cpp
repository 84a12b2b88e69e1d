// A fire fight: 4 operators and 40 hostiles, every one holding its trigger for 10 s of simulated time
// with a hip-fire spread. The operators fire at the hostiles' bodies through a half-width plywood panel
// and at the wall behind them; the hostiles fire back at the wall behind the operators. Each shot is
// the gun's ray (and its continuation through the panel), its damage or wall impact, its muzzle flash,
// gun sound and tracer from the scene's pool, and every half second the hostiles' alert.
//
// "ours" runs the guns (GunScript) and the pool (SimplePool); "raw" is the same scene with the guns
// switched off and a loop that makes the same ray casts, damage calls and overlaps, and takes the same
// pooled objects straight from the pool's lists. The pooled effects (tracers, impacts, sounds) run on
// both sides. Prints `ratio combat_tick <ours/raw>` (median of paired trials) and
// `ratio combat_allocs_per_tick <heap allocations per frame of ours after warm-up>`.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameTypes.h"
#include "ai/EnemyHealth.h"
#include "mission/Manager.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/diag/HeapCounter.h"
#include "platform/fx/FxTypes.h"
#include "platform/net/RoomService.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/UiTypes.h"
#include "weapons/GunScript.h"
#include "common/GunSoundManager.h"
#include "common/SimplePool.h"
#include "player/SoundCamshakeRadius.h"

using namespace kestrel;
using nlohmann::json;

namespace {

constexpr float kDt = 0.02f;
constexpr int kFramesPerTrial = 500; // 10 s simulated
constexpr int kTrials = 7;
// 10 s simulated: every pooled copy has been used and every list has grown to its working size.
constexpr int kWarmUpFrames = 500;
constexpr int kOperators = 4, kHostiles = 40;
constexpr float kFireRate = 0.1f, kHipError = 0.03f, kDamage = 20.0f;
constexpr int32_t kSound = 0, kFlash = 1, kImpact = 2, kTracer = 3, kBlood = 4;

json At(float x, float y, float z) { return {{"position", {x, y, z}}}; }

json Box(const char* name, const char* tag, Vec3 at, Vec3 size) {
    return {{"name", name}, {"tag", tag}, {"transform", At(at.x, at.y, at.z)},
            {"components", {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}}}};
}

json Shooter(const char* name, Vec3 at, float yaw, int id) {
    const std::string cam = "cam" + std::to_string(id), muzzle = "muzzle" + std::to_string(id);
    return {{"id", cam},
            {"name", name},
            {"transform", {{"position", {at.x, at.y, at.z}}, {"rotation", {0, yaw, 0}}}},
            {"components", {{{"type", "Camera"}}, {{"type", "CameraShake"}}}},
            {"children",
             {{{"name", "Gun"},
               {"components",
                {{{"type", "GunScript"}, {"cam", "#" + cam}, {"camshake", "#" + cam}, {"muzzlePos", "#" + muzzle},
                  {"enemylayer", {"Default"}}, {"FireRate", kFireRate}, {"MagazineSize", 1e6}, {"GunDamage", kDamage},
                  {"hipfire_error", kHipError}, {"move_error", 0.0}, {"soundRange", 6.0}, {"Shake", 0.05}},
                 {{"type", "SoundCamshakeRadius"}}}},
               {"children", {{{"id", muzzle}, {"name", "Muzzle"}, {"transform", At(0.2f, -0.2f, 0.5f)}}}}}}}};
}

json CombatScene() {
    auto pooled = [](const char* name, json comps) {
        return json{{"name", name}, {"active", false}, {"components", comps}};
    };
    json templates = {
        pooled("Sound", {{{"type", "AudioSource"}, {"spatialBlend", 1.0}},
                         {{"type", "GunSoundManager"}, {"AllSounds", {"Shot/Rifle"}}}}),
        pooled("Flash", {{{"type", "ParticleSystem"}, {"playOnAwake", false}, {"rateOverTime", 0}, {"burstCount", 8},
                          {"maxParticles", 16}, {"startLifetime", {0.03, 0.06}}},
                         {{"type", "PlayParticle"}},
                         {{"type", "DestroyIn"}, {"Timer_", 0.06}, {"DeactivateInstead", true}}}),
        pooled("Impact", {{{"type", "AudioSource"}},
                          {{"type", "ImpactScript"}, {"despawnTimer", 1.0}, {"deactivateInstead", true},
                           {"impactSounds", {"Step/Concrete"}}},
                          {{"type", "BulletDecal"}}}),
        pooled("Tracer", {{{"type", "BulletScriptPlayer"}, {"destroyAfter", 1.0}, {"speed", 30}}}),
        pooled("Blood", {{{"type", "DestroyIn"}, {"Timer_", 0.3}, {"DeactivateInstead", true}}}),
    };
    // Each pooled sound and tracer lives up to a second: 44 guns at 10 shots a second need 440 of each.
    json slots = json::array();
    for (int n : {512, 64, 512, 512, 128}) slots.push_back({{"numberObjects", n}});
    for (size_t i = 0; i < slots.size(); ++i) slots[i]["obj"] = "#t" + std::to_string(i);
    for (size_t i = 0; i < templates.size(); ++i) templates[i]["id"] = "t" + std::to_string(i);

    json objects = {
        {{"name", "Templates"}, {"transform", At(0, -50, 0)}, {"children", templates}},
        {{"name", "Pool"}, {"components", {{{"type", "SimplePool"}, {"ObjectsList", slots}}}}},
        {{"name", "Manager"}, {"components", {{{"type", "Manager"}, {"EnemyMainLayer", "EnemyMainCol"}}}}},
        Box("Back Wall", "Wall", {0, 2, 30}, {80, 4, 0.5f}),
        Box("Front Wall", "Wall", {0, 2, -5}, {80, 4, 0.5f}),
        Box("Panel", "Penetrable", {-10, 1.5f, 10}, {20, 3, 0.05f}),
    };
    for (int i = 0; i < kOperators; ++i) objects.push_back(Shooter("Operator", {-6.0f + 4.0f * i, 1.5f, 0}, 0, i));
    for (int i = 0; i < kHostiles; ++i) {
        const float x = -20.0f + i;
        json hostile = {{"name", "Hostile"},
                        {"tag", "enemy"},
                        {"layer", "EnemyMainCol"},
                        {"transform", At(x, 0, 20)},
                        {"components",
                         {{{"type", "EnemyHealth"}, {"Health", 100}, {"Invincible", true}},
                          {{"type", "CapsuleCollider"}, {"radius", 0.3}, {"height", 1.8}, {"center", {0, 0.9, 0}},
                           {"isTrigger", true}}}},
                        {"children", {Box("Body", "EnemyCollider", {0, 1.2f, 0}, {0.6f, 1.2f, 0.3f})}}};
        objects.push_back(hostile);
        objects.push_back(Shooter("Hostile Gun", {x, 1.5f, 19.6f}, 180, kOperators + i));
    }
    return {{"objects", objects}};
}

struct Fight {
    TypeRegistry types;
    std::unique_ptr<World> world;
    std::vector<GunScript*> guns;
    PhysicsService* physics = nullptr;
    SimplePool* pool = nullptr;
    Manager* manager = nullptr;
    bool ours;

    struct Raw {
        GunScript* gun;
        Camera* cam;
        Transform* muzzle;
        SoundCamshakeRadius* emit;
        float timer = -0.5f, alert = 0.0f, a = 0.5f, b = 0.5f;
    };
    std::vector<Raw> raws;
    std::vector<Collider*> scratch;
    long hits = 0;

    explicit Fight(bool ourSide) : ours(ourSide) {
        RegisterGameTypes(types);
        world = std::make_unique<World>(types, WorldOptions{7, KESTREL_BENCH_DATA_DIR});
        world->AddService<PhysicsService>(*world);
        auto r = world->LoadSceneJson(CombatScene(), "Combat");
        if (!r.ok()) {
            std::fprintf(stderr, "%s\n", r.FirstError().c_str());
            std::exit(1);
        }
        physics = PhysicsService::Of(*world);
        pool = SimplePool::Of(*world);
        manager = world->FindObjectOfType<Manager>();
        // Only its masks are wanted: its frame is the mission flow's (start-room sign, progress text),
        // which has nothing to do with the fight and builds its texts anew every frame.
        manager->SetEnabled(false);
        guns = world->FindObjectsOfType<GunScript>();
        world->Frame(kDt);
        for (GunScript* g : guns) {
            g->DrawGun();
            g->GameStart();
            if (!ours) {
                g->SetEnabled(false);
                raws.push_back({g, g->cam.get(), g->muzzlePos.get(), g->soundEmit.get()});
            }
        }
        scratch.reserve(64);
        world->input().SetButton("Fire1", true);
    }

    void Frame() {
        if (!ours) RawShots();
        world->Frame(kDt);
    }

    GameObject* Take(int32_t slot, const Vec3& at, const Quat& rotation) {
        for (const Ref<GameObject>& copy : pool->stObjects[static_cast<size_t>(slot)]) {
            GameObject* go = copy.get();
            if (go && !go->activeSelf()) {
                go->transform().SetPositionAndRotation(at, rotation);
                go->SetActive(true);
                return go;
            }
        }
        return nullptr;
    }

    /// One ray of the shot and, through the panel, its continuation: what the gun's hit ray does.
    void Ray(Raw& s) {
        Random& random = world->random();
        const kestrel::Ray ray = s.cam->ViewportPointToRay({s.a, s.b});
        RaycastHit hit;
        const LayerMask mask = s.gun->enemylayer;
        if (!physics->Raycast(ray.origin, ray.direction, hit, 100.0f, mask)) return;
        s.muzzle->LookAt(hit.point);
        float penalty = 0.0f;
        for (int pass = 0; pass < 2 && hit.collider; ++pass) {
            GameObject& go = hit.collider->gameObject();
            if (go.CompareTag("Wall")) {
                Take(kImpact, hit.point, Quat::LookRotation(hit.normal));
                break;
            }
            if (go.CompareTag("Penetrable")) {
                penalty += 0.1f;
                if (pass == 1 ||
                    !physics->Raycast(hit.point + ray.direction * 0.001f, ray.direction, hit, 100.0f, mask))
                    break;
                continue;
            }
            if (go.CompareTag("EnemyCollider")) {
                Take(kBlood, hit.point, Quat::LookRotation(hit.normal));
                if (auto* health = go.GetComponentInParent<EnemyHealth>()) health->GetDamage(kDamage / (penalty + 1));
                ++hits;
            }
            break;
        }
        s.a = 0.5f + random.Range(-kHipError, kHipError);
        s.b = 0.5f + random.Range(-kHipError, kHipError);
    }

    void RawShots() {
        for (Raw& s : raws) {
            s.timer -= kDt;
            s.alert -= kDt;
            if (s.timer >= 0.0f) continue;
            s.timer = kFireRate;
            Ray(s);
            Take(kTracer, s.muzzle->position() - s.muzzle->forward() * 0.2f, s.muzzle->rotation());
            Take(kFlash, s.muzzle->position(), s.muzzle->rotation());
            if (GameObject* sound = Take(kSound, s.gun->transform().position(), Quat::Identity()))
                if (auto* player = sound->GetComponent<GunSoundManager>()) player->soundIndex = 0;
            if (s.alert < 0.0f) {
                s.alert = 0.5f;
                s.emit->SoundAlert(6.0f);
                const Transform& view = s.cam->transform();
                scratch.clear();
                for (Collider* c : physics->OverlapBox(view.position() + view.forward() * 50.0f, {3, 3, 50},
                                                       view.rotation(), manager->EnemyMainLayer))
                    scratch.push_back(c);
                for (Collider* c : scratch)
                    if (c->gameObject().CompareTag("enemy")) ++hits;
            }
        }
    }
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double Trial(Fight& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerTrial; ++i) f.Frame();
    return Seconds(start);
}

/// A trial of ours with the heap counter on: every malloc, calloc, realloc and operator new it makes.
double CountedTrial(Fight& f, uint64_t& allocations) {
    const uint64_t before = diag::HeapAllocations();
    diag::SetHeapCounting(true);
    const double seconds = Trial(f);
    diag::SetHeapCounting(false);
    allocations += diag::HeapAllocations() - before;
    return seconds;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

float Health(World& w) {
    float sum = 0.0f;
    for (EnemyHealth* h : w.FindObjectsOfType<EnemyHealth>()) sum += h->Health;
    return sum;
}

} // namespace

int main() {
    log::SetLevel(log::Level::Warning);
    Fight ours(true), raw(false);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        ours.Frame();
        raw.Frame();
    }
    const float healthBefore = Health(*ours.world);
    double oursAllocFrames = 0;
    uint64_t oursAllocs = 0;
    std::vector<double> ratios, a, b;
    for (int trial = 0; trial < kTrials; ++trial) {
        // Alternate which side goes first, so neither always runs on a warmer cache.
        double o = 0, r = 0;
        if (trial % 2 == 0) {
            o = CountedTrial(ours, oursAllocs);
            r = Trial(raw);
        } else {
            r = Trial(raw);
            o = CountedTrial(ours, oursAllocs);
        }
        oursAllocFrames += kFramesPerTrial;
        a.push_back(o);
        b.push_back(r);
        ratios.push_back(o / r);
    }
    std::printf("ours: %.1f us/frame, %.0f damage dealt in the trials\n", Median(a) / kFramesPerTrial * 1e6,
                (healthBefore - Health(*ours.world)));
    std::printf("raw:  %.1f us/frame, %ld hits and alerts\n", Median(b) / kFramesPerTrial * 1e6, raw.hits);
    std::printf("ratio combat_tick %.3f\n", Median(ratios));
    std::printf("ratio combat_allocs_per_tick %.3f\n", static_cast<double>(oursAllocs) / oursAllocFrames);
    return 0;
}
