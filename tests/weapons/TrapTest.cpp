// The map's traps as an operator meets them: each way a wire trap goes off, each way to make it safe,
// what a flash trap does against a blast trap, and barbed wire.
#include "../player/OperatorFixture.h"
#include "GunFixture.h"
#include "support/DailyMissions.h"
#include "common/DetectObstruction.h"
#include "platform/render/LineRenderer.h"
#include "weapons/BarbedWire.h"
#include "weapons/Grenade.h"
#include "weapons/WireTrap.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

constexpr int kTrapHandled = 5;

/// A wire trap whose charge sits at `at` with its wire running 1.4 m along +x at ankle height.
json Trap(const std::string& name, Vec3 at, json overrides = json::object()) {
    return {{"name", name}, {"prefab", "Level/WireTrap"}, {"transform", {{"position", {at.x, at.y, at.z}}}},
            {"overrides", overrides}};
}

struct Traps : OperatorWorld {
    void Scene(json extra) {
        extra.push_back(DailyMissions({kTrapHandled}));
        Arena(extra, {0, 0, -2});
        tw.RunFor(1.0f); // the gun comes out
    }
    /// Found whether active or not: a trap that went off stays in the scene, switched off.
    WireTrap& trap(const std::string& name = "Trap") {
        for (WireTrap* t : tw->FindObjectsOfType<WireTrap>(true))
            if (t->gameObject().name == name) return *t;
        throw std::runtime_error("no trap " + name);
    }
    bool Gone(const std::string& name = "Trap") { return !trap(name).gameObject().activeInHierarchy(); }
    /// The operator steps to `feet` and stays a moment.
    void StandAt(Vec3 feet) {
        op().transform().SetPosition(feet + Vec3{0, 1, 0});
        rb().SetVelocity({});
        tw.RunFor(0.2f);
    }
    /// Trap reports the daily missions have counted (the tracker outlives the scenes of a table's rows).
    size_t Handled() { return DailyReports(tw.world()).size(); }
    bool Flashed() { return player().canvasAnims && player().canvasAnims->GetBool("Flashed"); }
    GameObject& Drop(const std::string& path, Vec3 at) {
        GameObject* g = tw->InstantiateResource(path, at);
        EXPECT_NE(g, nullptr) << path;
        if (auto* body = g->GetComponent<Rigidbody>()) body->desc.isKinematic = true;
        return *g;
    }
};

/// A door-like slab 1.8 m along +x from the trap's charge, for the anchor to be tied to.
json Post(Vec3 at) {
    return Box("Post", at, {0.2f, 1, 1}, "Door", json::array({{{"type", "Rigidbody"}, {"isKinematic", true}}}));
}

} // namespace

TEST_F(Traps, EachTriggerSetsTheTrapOffOnceAndCountsTheDailyMission) {
    struct Row {
        const char* how;
        std::function<void(Traps&)> act;
    };
    const std::vector<Row> rows = {
        {"walking into the wire", [](Traps& t) { t.StandAt({0.1f, 0, 3}); }},
        {"a door opened far enough to stretch the wire past 0.8 m",
         [](Traps& t) {
             t.tw->Find("Post")->transform().SetPosition({1.1f + 0.9f, 0.5f, 3});
             t.tw.RunFor(0.2f);
         }},
        {"the anchor's door blown away", [](Traps& t) {
             t.tw->Destroy(t.tw->Find("Post"));
             t.tw.RunFor(1.1f);
         }},
        {"a grenade", [](Traps& t) {
             t.Drop("Gadgets/GrenadeThrowable", {-3, 0.3f, 3}).GetComponent<Grenade>()->timer = 0.2f;
             t.tw.RunFor(0.5f);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        Scene({Trap("Trap", {-0.7f, 0, 3}), Post({1.1f, 0.5f, 3})});
        ASSERT_FALSE(Gone()) << "a wire tied to a door is laid without going off";
        const size_t before = Handled();
        row.act(*this);
        EXPECT_TRUE(trap().exploded);
        EXPECT_TRUE(Gone());
        EXPECT_EQ(Handled(), before + 1) << "once, however often it is set off";
    }
}

TEST_F(Traps, ADoorSwungLessThanTheStretchLimitLeavesTheTrapArmed) {
    Scene({Trap("Trap", {-0.7f, 0, 3}), Post({1.1f, 0.5f, 3})});
    tw->Find("Post")->transform().SetPosition({1.1f + 0.6f, 0.5f, 3});
    tw.RunFor(0.3f);
    EXPECT_FALSE(trap().exploded);
    // The wire follows the anchor, so walking into it where it now runs still sets it off.
    StandAt({1.3f, 0, 3});
    EXPECT_TRUE(trap().exploded);
}

TEST_F(Traps, ABlastTrapHurtsAndAFlashTrapBlindsOnlyWithinAMetreOfItsCharge) {
    // The flash trap's wire is longer, so its far end is 2.5 m from the charge.
    Scene({Trap("Blast", {-0.7f, 0, 3}),
           Trap("Flash", {-0.7f, 0, 9}, {{"@WireTrap/isFlashTrap", true}, {"Anchor/position", {3, 0.15, 0}}})});
    const int32_t full = player().health;
    EXPECT_FALSE(trap("Blast").flashbangModel->activeSelf());
    EXPECT_TRUE(trap("Blast").grenadeModel->activeSelf());
    EXPECT_TRUE(trap("Flash").flashbangModel->activeSelf());
    EXPECT_FALSE(trap("Flash").grenadeModel->activeSelf());

    StandAt({1.8f, 0, 9}); // on the flash trap's wire, 2.5 m from its charge
    EXPECT_TRUE(trap("Flash").exploded);
    EXPECT_FALSE(Flashed()) << "2.5 m from the charge";
    EXPECT_EQ(player().health, full) << "a flash trap hurts no one";

    tw.RunFor(2.5f);
    StandAt({-0.5f, 0, 3}); // on the blast trap's wire, beside its charge
    EXPECT_TRUE(trap("Blast").exploded);
    EXPECT_LT(player().health, full);
    EXPECT_FALSE(Flashed());
}

TEST_F(Traps, AFlashTrapTrippedBesideItsChargeBlinds) {
    Scene({Trap("Flash", {-0.7f, 0, 3}, {{"@WireTrap/isFlashTrap", true}})});
    StandAt({-0.3f, 0, 3});
    EXPECT_TRUE(Flashed());
}

TEST_F(Traps, AKnifedOrEmpedTrapIsSafeToWalkThroughItsWireReelsInAndAShotStillSetsItOff) {
    struct Row {
        const char* how;
        std::function<void(Traps&)> act;
    };
    const std::vector<Row> rows = {
        // The knife reaches the trap through the wire's collider, by the names a map's traps carry.
        {"the knife on the wire",
         [](Traps& t) {
             GameObject& wire = *t.tw->Find("Trap/Wire");
             ASSERT_TRUE(wire.CompareTag("MineString"));
             Component* c = wire.transform().parent()->gameObject().GetComponent(*t.tw->types().Find("WireTrap"));
             ASSERT_NE(c, nullptr);
             c->CallMethod("Disable");
         }},
        {"an EMP", [](Traps& t) {
             t.Drop("Gadgets/EMPThrowable", {-3, 0.3f, 3});
             t.tw.RunFor(2.6f);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        Scene({Trap("Trap", {-0.7f, 0, 3})});
        const size_t before = Handled();
        row.act(*this);
        tw.Step();
        EXPECT_TRUE(trap().disabled);
        EXPECT_FALSE(trap().exploded);
        tw.RunFor(1.0f);
        EXPECT_FALSE(trap().rend->enabled()) << "the wire is reeled in within a second";
        EXPECT_LT(Vec3::Distance(tw->Find("Trap/Anchor")->transform().position(),
                                 tw->Find("Trap/Wire Start")->transform().position()),
                  0.05f);
        StandAt({0.1f, 0, 3});
        EXPECT_FALSE(trap().exploded) << "walking where the wire was";
        EXPECT_EQ(Handled(), before + 1);

        // A disarmed trap is still a charge.
        trap().Explode();
        tw.Step();
        EXPECT_TRUE(trap().exploded);
        EXPECT_EQ(Handled(), before + 2) << "disarmed, then set off";
    }
}

struct TrapOnRange : GunWorld {};

TEST_F(TrapOnRange, AShotAtTheChargeSetsItOff) {
    // Hung at the rig's eye height 6 m down range, wire pointing away from the line of fire.
    Range({{"MagazineSize", 30}}, {Trap("Trap", {0, 1, 6})});
    Hold("Fire1", 0.02f);
    tw.Step();
    WireTrap* trap = tw->FindObjectsOfType<WireTrap>(true).at(0);
    EXPECT_TRUE(trap->exploded);
    EXPECT_FALSE(trap->gameObject().activeInHierarchy());
}

TEST_F(Traps, BarbedWireSlowsAnOperatorWalkingIntoItAndAGrenadeClearsItAndTheSlowing) {
    Scene({{{"name", "Coil"}, {"prefab", "Level/BarbedWire"}, {"transform", {{"position", {0, 0, 3}}}}}});
    StandAt({0, 0, 3});
    EXPECT_TRUE(player().Slowed);
    Drop("Gadgets/GrenadeThrowable", {-3.5f, 0.3f, 3}).GetComponent<Grenade>()->timer = 0.1f;
    tw.RunFor(0.4f);
    EXPECT_EQ(tw->Find("Coil"), nullptr);
    EXPECT_FALSE(player().Slowed);
}
