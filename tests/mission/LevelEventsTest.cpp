// The scripted maps' events on a tiny site: each trigger fires once, the crash site's waves come in
// fives until the limit and its extract offer stands at the kill goal, the subway moves phase by phase
// only when a phase's hostiles are gone (an arrested one still holds it), and the explosion lands and
// flashes the operator while the train's shakes stop on their schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/DetectObstruction.h"
#include "common/MissionOperator.h"
#include "game/GameTypes.h"
#include "mission/DetectPlayerEvent.h"
#include "mission/LevelEventManager.h"
#include "mission/Manager.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "platform/fx/CameraShake.h"
#include "platform/physics/PhysicsService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiText.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

/// The local operator as the events see it: its body, shakes and lean, and the gestures asked of it
/// by name, each written to the world's record.
class FakeOperator final : public MissionOperator {
public:
    Ref<Rigidbody> rb;
    Ref<CameraShake> shake1, shake2;
    int falls = 0;
    void SetClassHealth(int32_t) override {}
    void GiveKit(const OperatorKit&) override {}
    OperatorKit Kit() const override { return {}; }
    void LeaveStartRoom() override {}
    void PlaceAt(const Vec3& position, const Quat&) override {
        Record("Placed " + std::to_string(static_cast<int>(position.x)) + " " + std::to_string(static_cast<int>(position.y)));
    }
    void ReadyGun() override {}
    Camera* ViewCamera() const override { return nullptr; }
    void DieOutOfBounds() override {}
    Rigidbody* Body() const override { return rb.get(); }
    CameraShake* ViewShake() const override { return shake1.get(); }
    CameraShake* DamageShake() const override { return shake2.get(); }
    void ForgetFall() override { ++falls; }
    void CoverEyes() { Record("CoverEyes"); }
    void HandFly() { Record("HandFly"); }
    void GetFlashedUnconditionally(float seconds) { Record("Flashed " + std::to_string(static_cast<int>(seconds))); }
    void TeleportAI(Vec3 at) { Record("Teammate " + std::to_string(static_cast<int>(at.x))); }
    static void Reflect(TypeInfo<FakeOperator>& t) {
        t.field("rb", &FakeOperator::rb);
        t.field("shake1", &FakeOperator::shake1);
        t.field("shake2", &FakeOperator::shake2);
        t.invokable("CoverEyes", &FakeOperator::CoverEyes);
        t.invokable("HandFly", &FakeOperator::HandFly);
        t.invokable("GetFlashedUnconditionally", &FakeOperator::GetFlashedUnconditionally);
        t.invokable("TeleportAI", &FakeOperator::TeleportAI);
    }
    static std::vector<std::string>* log;

private:
    static void Record(std::string e) { log->push_back(std::move(e)); }
};
std::vector<std::string>* FakeOperator::log = nullptr;

/// A hostile as the events know it: something that learns the map's index by name.
class FakeHostile final : public Component {
public:
    int32_t level = -1;
    void UpdateLevel(int32_t index) { level = index; }
    static void Reflect(TypeInfo<FakeHostile>& t) {
        t.field("level", &FakeHostile::level);
        t.invokable("UpdateLevel", &FakeHostile::UpdateLevel);
    }
};

json Obj(const std::string& id, json components = json::array(), json children = json::array(), Vec3 at = {}) {
    return {{"id", id}, {"name", id}, {"transform", {{"position", {at.x, at.y, at.z}}}}, {"components", components},
            {"children", children}};
}

/// The controller with its progress text and extract button, the operator, a few volumes and the
/// event component with `fields` (its references name the objects here).
struct Site {
    TestWorld tw;
    LevelEventManager* ev = nullptr;
    Manager* m = nullptr;
    FakeOperator* op = nullptr;

    explicit Site(json fields, json extra = json::array(), const std::function<void(TestWorld&)>& before = {}) {
        RegisterGameTypes(tw.types());
        tw.types().Register<FakeOperator>();
        tw.types().Register<FakeHostile>();
        if (before) before(tw);
        tw->AddService<PhysicsService>(tw.world());
        FakeOperator::log = &tw.events();
        json objects = {
            Obj("manager", {{{"type", "Manager"}, {"ProgressBar", "#progress"}, {"ExtractNowButton", "#extract"},
                             {"AllyObject", "#ally"}, {"audioManager", "#manager"}, {"levelindex", 5}},
                            {{"type", "AudioManager"}}}),
            Obj("progress", {{{"type", "UiText"}}}),
            Obj("extract"),
            Obj("ally"),
            Obj("op",
                {{{"type", "Rigidbody"}, {"useGravity", false}, {"mass", 1.0}},
                 {{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}},
                 {{"type", "CameraShake"}},
                 {{"type", "FakeOperator"}, {"rb", "#op"}, {"shake1", "#op"}, {"shake2", "#shake2"}}},
                json::array({Obj("shake2", {{{"type", "CameraShake"}}})}), {0, 50, 0}),
        };
        for (const char* v : {"hull", "fly", "fly2", "door", "sway"}) objects.push_back(Obj(v, {{{"type", "DetectObstruction"}}}));
        objects.push_back(Obj("exit", {{{"type", "DetectPlayerEvent"}}}));
        for (const json& e : extra) objects.push_back(e);
        json events = {{"type", "LevelEventManager"}};
        events.update(fields);
        objects.push_back(Obj("events", {events}));
        auto r = tw.LoadScene(json{{"objects", objects}}, "Site");
        EXPECT_TRUE(r.ok()) << r.FirstError();
        ev = tw->FindObjectOfType<LevelEventManager>();

        m = tw->FindObjectOfType<Manager>();
        op = tw->FindObjectOfType<FakeOperator>();
        m->player = op;
        m->gameStart = true;
    }
    void Enter(const char* volume) { tw->Find(volume)->GetComponent<DetectObstruction>()->AddObject(op->gameObject()); }
    void Leave(const char* volume) { tw->Find(volume)->GetComponent<DetectObstruction>()->RemoveObject(op->gameObject()); }
    const std::string& Progress() { return tw->Find("progress")->GetComponent<UiText>()->text; }
    bool ExtractShown() { return m->ExtractNowButton.get()->activeSelf(); }
    int Count(const std::string& e) { return static_cast<int>(std::count(tw.events().begin(), tw.events().end(), e)); }
};

} // namespace

TEST(LevelEvents, ThePlanesTriggersEachFireOnceAndTheOpenDoorExtracts) {
    Site site({{"IsPlane", true}, {"explosionTrigger", "#hull"}, {"flyTrigger", "#fly"}, {"flyTrigger2", "#fly2"},
               {"endTrigger", "#door"}, {"jumpOutTrigger", "#exit"}, {"FlyForce", 600.0}, {"JumpOutForce", {0, 0, 300}},
               {"CamShakeLoop", true}, {"CamshakeloopPower", 0.5}, {"CamshakeloopFreq", 2.0}});
    site.tw.Step();
    EXPECT_EQ(site.Progress(), "Eliminate all hostiles");
    EXPECT_GT(site.op->ViewShake()->shaker().ActiveCount(), 0u) << "the cabin's continuous shake is not running";

    // Walking in, out and in again fires the hull breach once.
    site.Enter("hull");
    site.tw.Step();
    site.Leave("hull");
    site.tw.Step();
    site.Enter("hull");
    site.tw.Step();
    EXPECT_TRUE(site.ev->planeHullBreach);
    EXPECT_EQ(site.Count("CoverEyes"), 1);

    // The first lurch lifts the operator for 2 s, as no fall, and then lets go.
    site.Enter("fly");
    site.tw.Step();
    EXPECT_TRUE(site.ev->IsFly);
    site.tw.RunFor(1.0f);
    EXPECT_GT(site.op->Body()->velocity().y, 1.0f);
    EXPECT_GT(site.op->falls, 40);
    site.tw.RunFor(1.1f);
    EXPECT_FALSE(site.ev->IsFly);
    const int falls = site.op->falls;
    site.Leave("fly");
    site.tw.Step();
    site.Enter("fly");
    site.tw.RunFor(0.5f);
    EXPECT_FALSE(site.ev->IsFly) << "the first lurch lifted a second time";
    EXPECT_EQ(site.op->falls, falls);

    site.Enter("fly2");
    site.tw.Step();
    EXPECT_TRUE(site.ev->Fly2Triggered);

    site.Enter("door");
    site.tw.Step();
    EXPECT_TRUE(site.ev->planeDoorBreach);
    EXPECT_EQ(site.Progress(), "Jump out of plane");
    EXPECT_EQ(site.Count("CoverEyes"), 2);

    // The open door pulls each frame; the first frame in it extracts.
    site.tw->Find("exit")->GetComponent<DetectPlayerEvent>()->Triggered = true;
    const float zBefore = site.op->Body()->velocity().z;
    site.tw.RunFor(0.5f);
    EXPECT_GT(site.op->Body()->velocity().z, zBefore + 1.0f);
    EXPECT_EQ(site.Count("HandFly"), 1);
    EXPECT_TRUE(site.m->GameEnd);
    EXPECT_TRUE(site.m->LevelComplete);
}

TEST(LevelEvents, TheShipSwaysOnceAndShakesOnlyWithTheOperatorOnBoard) {
    Site site({{"IsShip", true}, {"SwayTrigger", "#sway"}, {"CamShakeLoop", true}, {"CamshakeloopPower", 0.5},
               {"CamshakeloopFreq", 2.0}});
    site.tw.Step();
    EXPECT_EQ(site.op->ViewShake()->shaker().ActiveCount(), 0u) << "the deck shook a player still in the start room";
    site.m->PlayerOnLevel = true;
    site.tw.Step();
    EXPECT_GT(site.op->ViewShake()->shaker().ActiveCount(), 0u);
    site.Enter("sway");
    site.tw.Step();
    EXPECT_TRUE(site.ev->isSway);
}

namespace {

json Wave(const char* name) { return {{"name", name}, {"components", {{{"type", "FakeHostile"}}}}}; }

void WriteWaves(TestWorld& tw);

Site CrashSite(int killsNeeded) {
    json nodes = json::array();
    for (int i = 0; i < 3; ++i) nodes.push_back(Obj("node" + std::to_string(i), json::array(), json::array(), {i * 10.0f, 1.25f, 0}));
    json extra = nodes;
    for (const char* t : {"Shotgunner", "Rifleman", "Brute"}) extra.push_back(Obj(t));
    return Site({{"IsCrash", true}, {"enemiesToSpawn", {"#Shotgunner", "#Rifleman", "#Brute"}},
                 {"spawns", {"#node0", "#node1", "#node2"}}, {"enemyKillsNeeded", killsNeeded}},
                extra, WriteWaves);
}

void WriteWaves(TestWorld& tw) {
    for (const char* t : {"Shotgunner", "Rifleman", "Brute"})
        tw.WriteData(std::string("resources/Spawnables/EnemySubPrefabs/") + t + ".json", Wave(t));
}

std::vector<FakeHostile*> Spawned(TestWorld& tw) {
    std::vector<FakeHostile*> out;
    for (FakeHostile* h : tw->FindObjectsOfType<FakeHostile>()) out.push_back(h);
    return out;
}

} // namespace

TEST(LevelEvents, CrashWavesComeInFivesUntilThirtyFiveOnTheGroundUnderTheNodes) {
    Site site = CrashSite(100);
    site.tw.Step();
    site.tw.RunFor(8.1f);
    EXPECT_EQ(site.Progress(), "Survive");
    EXPECT_TRUE(Spawned(site.tw).empty());
    // Waves at 10, 25, 40 ... 100 s after the start.
    const struct {
        float at;
        size_t count;
    } steps[] = {{10.1f, 5}, {24.9f, 5}, {25.1f, 10}, {99.9f, 30}, {100.1f, 35}, {130.0f, 35}};
    float now = 8.12f;
    for (const auto& s : steps) {
        site.tw.RunFor(s.at - now);
        now = s.at;
        EXPECT_EQ(Spawned(site.tw).size(), s.count) << "at " << s.at << " s";
    }
    EXPECT_EQ(site.ev->enemiesSpawned % 5, 0);
    EXPECT_GE(site.ev->enemiesSpawned, 40);
    for (FakeHostile* h : Spawned(site.tw)) {
        EXPECT_NEAR(h->transform().position().y, 0.0f, 1e-4f) << "a wave hostile hangs at its node's height";
        EXPECT_EQ(h->level, 5) << "a wave hostile did not learn the map (and with it, not to surrender)";
    }
}

TEST(LevelEvents, TheCrashSitesExtractOfferStandsAtTheKillGoalWhileWavesStillCome) {
    Site site = CrashSite(12);
    site.tw.RunFor(30.0f);
    site.m->EnemiesKilled = 11;
    site.tw.Step();
    EXPECT_FALSE(site.ExtractShown());
    site.m->EnemiesKilled = 12;
    site.tw.Step();
    EXPECT_TRUE(site.ExtractShown());
    EXPECT_TRUE(site.ev->IsInvoking("SpawnEnemiesLow"));
}

namespace {

/// Three phase parents of two hostiles each, two landing points and the train's component.
Site Subway() {
    json extra = json::array();
    for (int phase = 1; phase <= 3; ++phase) {
        json hostiles = json::array();
        for (int i = 0; i < 2; ++i) {
            // The second of each phase sits one level deeper, as a hostile inside a carriage would.
            json h = Obj("h" + std::to_string(phase) + std::to_string(i), {{{"type", "FakeHostile"}}});
            hostiles.push_back(i == 0 ? h : Obj("car" + std::to_string(phase), json::array(), json::array({h})));
        }
        extra.push_back(Obj("phase" + std::to_string(phase), json::array(), hostiles));
    }
    extra.push_back(Obj("land0", json::array(), json::array(), {7, 0, 0}));
    extra.push_back(Obj("land1", json::array(), json::array(), {7, 0, 0}));
    return Site({{"IsSubway", true}, {"enemiesParent1_A", "#phase1"}, {"enemiesParent2_A", "#phase2"},
                 {"enemiesParent3_A", "#phase3"}, {"afterExplosionSpawns", {"#land0", "#land1"}},
                 {"CamshakeloopPower", 0.5}, {"CamshakeloopFreq", 2.0}, {"Camshake2loopPower", 0.5}, {"Camshake2loopFreq", 2.0}},
                extra);
}

} // namespace

TEST(LevelEvents, TheSubwayMovesOnOnlyWhenAPhasesHostilesAreGoneAndAnArrestedOneHoldsIt) {
    Site site = Subway();
    auto kill = [&](const char* id) { site.tw->Find(id)->SetActive(false); };
    site.tw.Step();
    EXPECT_EQ(site.Progress(), "Stop the bomb train");
    EXPECT_TRUE(site.ev->phase1);

    // Phase 2 cleared first: nothing moves while phase 1 stands.
    kill("h20");
    kill("h21");
    site.tw.RunFor(5.1f);
    EXPECT_TRUE(site.ev->phase1);
    EXPECT_EQ(site.ev->enemiesParent1.size(), 2u);
    EXPECT_TRUE(site.ev->enemiesParent2.empty());

    // h11 is arrested, and an arrested hostile's object stays: phase 1 holds on it.
    kill("h10");
    site.tw.RunFor(4.0f);
    EXPECT_TRUE(site.ev->phase1);
    EXPECT_EQ(site.ev->enemiesParent1.size(), 1u);

    // The last of phase 1 gone: one check passes phase 2 as well and sets the explosion going.
    kill("h11");
    site.tw.RunFor(4.0f);
    EXPECT_FALSE(site.ev->phase1);
    EXPECT_FALSE(site.ev->phase2);
    EXPECT_TRUE(site.ev->phase3);
    EXPECT_TRUE(site.ev->IsInvoking("SubwayExplosion"));
    EXPECT_FALSE(site.ExtractShown());

    site.tw.RunFor(4.0f);
    kill("h30");
    kill("h31");
    site.tw.RunFor(4.0f);
    EXPECT_FALSE(site.ev->phase3);
    EXPECT_TRUE(site.ExtractShown());
}

TEST(LevelEvents, TheSubwayExplosionLandsAndFlashesTheOperatorAndTheTrainsShakesStopOnSchedule) {
    Site site = Subway();
    for (const char* id : {"h10", "h11"}) site.tw->Find(id)->SetActive(false);
    site.tw.Step();
    site.tw.RunFor(5.1f); // the first check: phase 1 is clear, the train moves off and shakes
    ASSERT_TRUE(site.ev->phase2);
    CameraShaker& view = site.op->ViewShake()->shaker();
    CameraShaker& damage = site.op->DamageShake()->shaker();
    site.tw.RunFor(2.8f);
    EXPECT_TRUE(site.ev->CamShakeLoop);
    EXPECT_GT(view.ActiveCount(), 0u);
    EXPECT_GT(damage.ActiveCount(), 0u);
    site.tw.RunFor(0.4f); // 3 s after the check, and the last shake's 0.1 s fade
    EXPECT_FALSE(site.ev->CamShakeLoop);
    EXPECT_EQ(view.ActiveCount(), 0u);
    EXPECT_EQ(damage.ActiveCount(), 0u);

    // Phase 2 cleared: 3 s later the blast; the shake of this phase runs 4 s.
    for (const char* id : {"h20", "h21"}) site.tw->Find(id)->SetActive(false);
    site.tw.RunFor(0.8f); // the second check, 4 s after the first
    ASSERT_TRUE(site.ev->phase3);
    site.tw.RunFor(2.8f);
    EXPECT_EQ(site.Count("Flashed 2"), 0);
    site.tw.RunFor(0.2f);
    EXPECT_EQ(site.Count("Flashed 2"), 1) << "the blast does not flash the operator for 2 s";
    EXPECT_EQ(site.Count("Placed 7 1"), 1) << "the operator did not land 1 m above a landing point";
    EXPECT_EQ(site.Count("Teammate 7"), 1) << "the teammate did not land beside the operator";
    EXPECT_TRUE(site.ev->CamShakeLoop);
    site.tw.RunFor(1.1f);
    EXPECT_FALSE(site.ev->CamShakeLoop);
    EXPECT_EQ(site.Count("CoverEyes"), 0);
    site.tw.RunFor(0.6f);
    EXPECT_EQ(site.Count("CoverEyes"), 1);
    EXPECT_EQ(site.Progress(), "Eliminate all hostiles");
}
