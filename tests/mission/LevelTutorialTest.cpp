// The tutorial's stations on a small course of their own: they open in their fixed order, several in
// one frame when their conditions already hold, and the last targets down end it as a tutorial.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ai/EnemyDecoy.h"
#include "common/DetectObstruction.h"
#include "game/GameTypes.h"
#include "mission/LevelTutorial.h"
#include "mission/Manager.h"
#include "platform/core/Reflect.h"
#include "platform/core/TypeRegistry.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

/// Stands for the wire trap: the two flags the tutorial reads, by name as the trap declares them.
class TrapFlags final : public Component {
public:
    bool disabled = false, exploded = false;
    static void Reflect(TypeInfo<TrapFlags>& t) {
        t.field("disabled", &TrapFlags::disabled);
        t.field("exploded", &TrapFlags::exploded);
    }
};

/// A course whose volumes are entered by hand and whose targets are two per group.
struct Course {
    TestWorld tw{TestWorld::Options{1, true}};
    LevelTutorial* tut = nullptr;
    /// Objects the course switches off, which a search by name no longer finds.
    std::map<std::string, GameObject*> held;

    Course() {
        RegisterGameTypes(tw.types());
        tw.types().Register<TrapFlags>();
        json objects = json::array();
        objects.push_back({{"name", "Manager"}, {"components", {{{"type", "Manager"}}}}});
        auto add = [&](const std::string& id, json components) {
            objects.push_back({{"id", id}, {"name", id}, {"components", std::move(components)}});
        };
        json groups = json::object();
        for (const char* g : {"range", "entry", "flash", "second", "last"}) {
            for (int i = 0; i < 2; ++i) {
                const std::string id = std::string(g) + std::to_string(i);
                add(id, {{{"type", "EnemyDecoy"}}});
                groups[g].push_back("#" + id);
            }
        }
        for (const char* id : {"trigRange", "trigEntry", "trigFlash", "trigSecond"}) add(id, {{{"type", "DetectObstruction"}}});
        for (const char* id : {"blockRange", "blockFlash", "blockWire", "wall", "banner"}) add(id, json::array());
        add("trap", {{{"type", "TrapFlags"}}});
        add("course", {{{"type", "LevelTutorial"}, {"TriggerPartShooting", "#trigRange"}, {"BlockerPartShooting", "#blockRange"},
                        {"decoyShootingPart", groups["range"]}, {"decoyPart2", groups["entry"]}, {"TriggerPart2", "#trigEntry"},
                        {"TriggerPartFlash", "#trigFlash"}, {"enemiesPartFlash", groups["flash"]}, {"blockerPartFlash", "#blockFlash"},
                        {"BlockerPartWire", "#blockWire"}, {"wireTrap", "#trap"}, {"TriggerPartSecondLast", "#trigSecond"},
                        {"enemiesPartSecondLast", groups["second"]}, {"BreakableWallPartLast", "#wall"},
                        {"enemiesPartLast", groups["last"]}, {"completeText", "#banner"}}});
        auto r = tw.LoadScene(json{{"objects", objects}}, "Course");
        EXPECT_TRUE(r.ok()) << r.FirstError();
        for (const char* id : {"blockRange", "blockFlash", "blockWire", "wall", "banner"}) held[id] = tw->Find(id);
        held["banner"]->SetActive(false);
        tut = tw->FindObjectOfType<LevelTutorial>();
    }
    EnemyDecoy& Target(const std::string& id) { return *tw->Find(id)->GetComponent<EnemyDecoy>(); }
    void Enter(const char* trigger) { tw->Find(trigger)->GetComponent<DetectObstruction>()->AddObject(*tw->Find("Manager")); }
    void Shoot(const char* group) {
        for (int i = 0; i < 2; ++i) Target(group + std::to_string(i)).Shot = true;
    }
    bool Up(const char* group) { return !Target(std::string(group) + "0").Shot && !Target(std::string(group) + "1").Shot; }
    bool Shown(const char* id) { return held.at(id)->activeSelf(); }
    void SetTrap(const char* flag) {
        auto* trap = tw->Find("trap")->GetComponent<TrapFlags>();
        (std::string_view(flag) == "disabled" ? trap->disabled : trap->exploded) = true;
    }
};

} // namespace

TEST(LevelTutorial, StationsOpenOneAfterAnotherInTheirOrder) {
    Course c;
    ASSERT_TRUE(c.tut);
    c.tw.Step();
    for (const char* g : {"range", "entry", "flash", "second", "last"}) EXPECT_FALSE(c.Up(g)) << g << " stands before its station";

    // Shooting the range before entering it changes nothing: its targets rise only on entry.
    c.Shoot("range");
    c.tw.Step();
    EXPECT_EQ(c.tut->part, 0.0f);
    c.Enter("trigRange");
    c.tw.Step();
    EXPECT_EQ(c.tut->part, 1.0f);
    EXPECT_TRUE(c.Up("range"));
    EXPECT_TRUE(c.Shown("blockRange")) << "the barrier opened on targets still standing";
    c.Shoot("range");
    c.tw.Step();
    EXPECT_EQ(c.tut->part, 1.5f);
    EXPECT_FALSE(c.Shown("blockRange"));

    // The flashbang room opens on its approach whether or not the entry room was cleared.
    c.Enter("trigEntry");
    c.tw.Step();
    EXPECT_TRUE(c.Up("entry"));
    c.Enter("trigFlash");
    c.tw.Step();
    EXPECT_EQ(c.tut->part, 3.0f);
    EXPECT_FALSE(c.Shown("blockFlash"));
    EXPECT_TRUE(c.Up("flash"));
    EXPECT_TRUE(c.Shown("blockWire"));

    c.SetTrap("disabled");
    c.tw.Step();
    EXPECT_EQ(c.tut->part, 4.5f);
    EXPECT_FALSE(c.Shown("blockWire"));
    c.Enter("trigSecond");
    c.tw.Step();
    EXPECT_EQ(c.tut->part, 5.0f);
    EXPECT_TRUE(c.Up("second"));
    EXPECT_FALSE(c.Up("last"));
    c.held.at("wall")->SetActive(false);
    c.tw.Step();
    EXPECT_EQ(c.tut->part, 6.0f);
    EXPECT_TRUE(c.Up("last"));
    EXPECT_FALSE(c.Shown("banner"));
    c.Shoot("last");
    c.tw.Step();
    EXPECT_EQ(c.tut->part, 7.0f);
    EXPECT_TRUE(c.Shown("banner"));
    EXPECT_TRUE(c.tut->IsInvoking("MissionEnd"));
}

TEST(LevelTutorial, StationsWhoseConditionsAlreadyHoldOpenInTheSameFrame) {
    Course c;
    c.tw.Step();
    // Every volume occupied, the trap blown and the wall broken before the course is walked: one
    // frame runs from the start up to the last room, where the targets now stand.
    c.Enter("trigRange");
    c.Enter("trigEntry");
    c.Enter("trigFlash");
    c.Enter("trigSecond");
    c.SetTrap("exploded");
    c.held.at("wall")->SetActive(false);
    c.tw.Step();
    EXPECT_EQ(c.tut->part, 1.0f) << "the range waits for its risen targets";
    c.Shoot("range");
    c.tw.Step();
    EXPECT_EQ(c.tut->part, 6.0f);
    EXPECT_TRUE(c.Up("entry") && c.Up("flash") && c.Up("second") && c.Up("last"));
    for (const char* b : {"blockRange", "blockFlash", "blockWire"}) EXPECT_FALSE(c.Shown(b)) << b;
}

TEST(LevelTutorial, TheLastTargetsDownEndTheMissionAsATutorial) {
    Course c;
    c.tut->part = 6.0f;
    c.Shoot("last");
    c.tw.Step();
    Manager* m = c.tw->FindObjectOfType<Manager>();
    ASSERT_TRUE(m);
    c.tw.RunFor(2.9f);
    EXPECT_FALSE(m->GameEnd);
    c.tw.RunFor(0.2f);
    EXPECT_TRUE(m->tutorial);
    EXPECT_TRUE(m->GameEnd && m->LevelComplete);
}

