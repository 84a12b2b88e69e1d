/*
 * Drives detector zones through physics steps and checks which objects they hold. A typical test
 * loads zones and movers from JSON, steps once with the movers parked outside, moves them in and
 * steps again so that the overlaps are noticed before it reads the result. The occupant list, its
 * count and the obstruction flag describe the same state and are compared with each other. Later
 * tests change an occupant or the detector itself without a normal exit, to see that nothing stale
 * keeps a zone blocked.
 */
#include <gtest/gtest.h>

#include "game/GameTypes.h"
#include "ai/AiFixture.h"
#include "common/DetectObstruction.h"
#include "common/DetectObstructionChild.h"
#include "ai/EnemyHealth.h"
#include "platform/physics/Collider.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

/// Stands for the operator: a "Wall" detector purges only below a component of this name.
class Player final : public Component {};

// A zone without a given position is centred on kIn and reaches 1 m to each side along x, so kOut
// at x = 10 is well clear of it.
constexpr Vec3 kIn{0, 0, 0};
constexpr Vec3 kOut{10, 0, 0};

std::vector<std::string> Names(const DetectObstruction& d) {
    std::vector<std::string> out;
    // An entry can turn null once its object is destroyed. Writing "<gone>" lets a stale entry
    // show up in the comparison instead of being dereferenced.
    for (const auto& r : d.Object) out.push_back(r ? r->name : "<gone>");
    return out;
}

struct DetectObstructionWorld : AiWorld {
    // The scene must contain an object named exactly "Zone"; tests with other zone names look
    // those up themselves.
    DetectObstruction& zone() { return Comp<DetectObstruction>("Zone"); }
    // The invariant between the three members: count is the list size as a float, and Obstruction
    // is true from one occupant upwards. It does not hold right after NoObstruction(), which
    // clears the flag alone.
    void ExpectConsistent() {
        EXPECT_EQ(zone().count, float(zone().Object.size()));
        EXPECT_EQ(zone().Obstruction, zone().count >= 1.0f);
    }
};

// One row of the entry rule: the first two members configure the zone, the next two describe the
// arriving collider, and counted is the expected outcome.
struct EntryCase {
    std::string tagName;
    std::vector<std::string> tagNames;
    std::string enteringTag;
    bool trigger;
    bool counted;
};

TEST_F(DetectObstructionWorld, EntryRuleByTagAndTagList) {
    const EntryCase cases[] = {
        {"Player", {}, "Player", false, true},
        {"Player", {}, "enemy", false, false},
        {"Wall", {"Glass", "Door"}, "Glass", false, true},
        {"Wall", {"Glass", "Door"}, "Wall", false, true},
        {"Wall", {"Glass"}, "Props", false, false},
        // An empty tag watches every solid collider, whatever the list holds.
        {"", {"Glass"}, "Untagged", false, true},
        // A trigger never counts.
        {"", {}, "Untagged", true, false},
    };
    for (const EntryCase& c : cases) {
        // Each row builds its own world, so an occupant or pending event of one row cannot affect
        // the next. The game types and the physics service have to be in place before LoadScene
        // creates components that use them.
        TestWorld local{TestWorld::Options{1, true}};
        RegisterGameTypes(local.types());
        local->AddService<PhysicsService>(local.world());
        json mover = Mover("Thing", c.enteringTag, kOut);
        // Relies on Mover putting the collider second in its component list; if that order
        // changes, the flag lands on another component.
        mover["components"][1]["isTrigger"] = c.trigger;
        auto r = local.LoadScene(
            json{{"objects", {Zone("Zone", {{"ObjectTagName", c.tagName}, {"ObjectTagNames", c.tagNames}}), mover}}});
        ASSERT_TRUE(r.ok()) << r.FirstError();
        // This step runs with the mover still outside, so the move that follows is a real entry
        // and not an overlap present from the start.
        local.Step();
        local->Find("Thing")->transform().SetPosition(kIn);
        local.Step(2);
        auto& d = *local->Find("Zone")->GetComponent<DetectObstruction>();
        EXPECT_EQ(d.Obstruction, c.counted) << "watch '" << c.tagName << "', entering '" << c.enteringTag << "'";
        EXPECT_EQ(d.count, c.counted ? 1.0f : 0.0f);
    }
}

TEST_F(DetectObstructionWorld, CreationDecidesUpdateModes) {
    // The watched tag alone selects the modes. Four tags switch on the regular update, but only
    // "Player" and "enemy" also set a flag of their own, and "DownedPlayer" sets its flag without
    // the update.
    struct Row {
        std::string tag;
        bool update, enemy, player, downed;
    };
    const Row rows[] = {{"Player", true, false, true, false},   {"enemy", true, true, false, false},
                        {"LampTrap", true, false, false, false}, {"Minicam", true, false, false, false},
                        {"DownedPlayer", false, false, false, true}, {"Wall", false, false, false, false},
                        {"", false, false, false, false}};
    json objects = json::array();
    // Placed 5 m apart and high up, so that the zones do not overlap each other.
    for (size_t i = 0; i < std::size(rows); ++i)
        objects.push_back(Zone("Z" + std::to_string(i), {{"ObjectTagName", rows[i].tag}}, {float(i) * 5, 50, 0}));
    objects.push_back(Zone("Slow", {{"detectObjectsUpdateSlow", true}}, {0, 80, 0}));
    Load(objects);
    for (size_t i = 0; i < std::size(rows); ++i) {
        auto& d = Comp<DetectObstruction>("Z" + std::to_string(i));
        EXPECT_EQ(d.detectObjectsUpdate, rows[i].update) << rows[i].tag;
        EXPECT_EQ(d.DetectEnemy, rows[i].enemy) << rows[i].tag;
        EXPECT_EQ(d.DetectPlayer, rows[i].player) << rows[i].tag;
        EXPECT_EQ(d.DetectDownedPlayer, rows[i].downed) << rows[i].tag;
    }
    // Slow mode works through a scheduled call to UpdateObjects. Z0 has the regular update on and
    // must not schedule that call as well.
    EXPECT_TRUE(Comp<DetectObstruction>("Slow").IsInvoking("UpdateObjects"));
    EXPECT_FALSE(Comp<DetectObstruction>("Z0").IsInvoking("UpdateObjects"));
}

TEST_F(DetectObstructionWorld, WallDetectorPurgesOnlyUnderAnOperator) {
    // Registration must come before Load, or the "Player" component type in the JSON cannot be
    // resolved. The two zones have the same tag and differ only in what they hang under.
    tw.Register<Player>();
    json own = Zone("Own", {{"ObjectTagName", "Wall"}});
    Load({Zone("Zone", {{"ObjectTagName", "Wall"}}),
          {{"name", "Operator"}, {"components", {{{"type", "Player"}}}}, {"children", {own}}}});
    EXPECT_FALSE(zone().detectObjectsUpdate);
    EXPECT_TRUE(Comp<DetectObstruction>("Own").detectObjectsUpdate);
}

TEST_F(DetectObstructionWorld, EntriesInOrderOnceEachAndLeaveOnExit) {
    Load({Zone("Zone", {}), Mover("A", "Untagged", kOut), Mover("B", "Untagged", kOut + Vec3{0, 3, 0})});
    tw.Step();
    // B goes in first although A was loaded first, so the expected list {"B", "A"} proves entry
    // order and not creation order.
    Move("B", {0.4f, 0, 0});
    tw.Step(2);
    Move("A", {-0.4f, 0, 0});
    tw.Step(2);
    EXPECT_EQ(Names(zone()), (std::vector<std::string>{"B", "A"}));
    ExpectConsistent();
    Move("B", kOut);
    tw.Step(2);
    EXPECT_EQ(Names(zone()), (std::vector<std::string>{"A"}));
    Move("A", kOut);
    tw.Step(2);
    EXPECT_TRUE(zone().Object.empty());
    EXPECT_FALSE(zone().Obstruction);
    ExpectConsistent();
}

TEST_F(DetectObstructionWorld, ObjectWithTwoCollidersStaysUntilBothHaveLeft) {
    // Two boxes on one object, 1.6 m apart, sliding through the 2 m zone along x.
    json twin = Mover("Twin", "Untagged", kOut);
    twin["components"].push_back({{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}, {"center", {1.6, 0, 0}}});
    Load({Zone("Zone", {}), twin});
    tw.Step();
    Move("Twin", {-1.6f, 0, 0}); // the second box (at 0) is inside
    tw.Step(2);
    // The second box is now centred at -0.6 + 1.6 = 1.0, right on the zone's face, so both boxes
    // overlap. The entry of another collider of the same object must not list that object twice.
    Move("Twin", {-0.6f, 0, 0}); // both inside
    tw.Step(2);
    EXPECT_EQ(Names(zone()), (std::vector<std::string>{"Twin"}));
    ExpectConsistent();
    // A collider leaves here while its sibling stays. Removing the object at the first leave event
    // would clear the zone too early.
    Move("Twin", {0.4f, 0, 0}); // the second box (at 2.0) has left, the first is still inside
    tw.Step(2);
    EXPECT_EQ(Names(zone()), (std::vector<std::string>{"Twin"}));
    EXPECT_TRUE(zone().Obstruction);
    Move("Twin", kOut);
    tw.Step(2);
    EXPECT_FALSE(zone().Obstruction);
    ExpectConsistent();
}

TEST_F(DetectObstructionWorld, PurgeDropsOccupantsThatNoLongerQualify) {
    json hostile = Mover("Hostile", "enemy", kOut, {{{"type", "EnemyHealth"}}});
    // The zones are stacked 20 m apart so that each gets exactly one occupant. "Downed" needs
    // detectObjectsUpdate set by hand, because its tag does not turn the update on.
    Load({Zone("Zone", {{"ObjectTagName", "Player"}}), Zone("Downed", {{"ObjectTagName", "DownedPlayer"}, {"detectObjectsUpdate", true}}, {0, 20, 0}),
          Zone("Enemies", {{"ObjectTagName", "enemy"}}, {0, 40, 0}), Mover("P", "Player", kOut),
          Mover("D", "DownedPlayer", kOut), hostile});
    tw.Step();
    Move("P", kIn);
    Move("D", {0, 20, 0});
    Move("Hostile", {0, 40, 0});
    tw.Step(2);
    ASSERT_TRUE(zone().Obstruction);
    ASSERT_TRUE(Comp<DetectObstruction>("Downed").Obstruction);
    ASSERT_TRUE(Comp<DetectObstruction>("Enemies").Obstruction);

    // Nobody moves, so no leave event comes; only the update pass can see that the tags or the
    // health state no longer fit. It has one step to do so.
    Get("P").tag = "DownedPlayer";
    Get("D").tag = "Player";
    Comp<EnemyHealth>("Hostile").Dead = true;
    tw.Step();
    EXPECT_FALSE(zone().Obstruction);
    EXPECT_FALSE(Comp<DetectObstruction>("Downed").Obstruction);
    EXPECT_FALSE(Comp<DetectObstruction>("Enemies").Obstruction);
    EXPECT_NE(tw->Find("Hostile"), nullptr); // the body stays
}

TEST_F(DetectObstructionWorld, DeactivatedOrDestroyedOccupantsAreDroppedInEveryMode) {
    // No update mode set: the occupants send no leave event, yet they must not hold the zone.
    Load({Zone("Zone", {}), Mover("A", "Untagged", kOut), Mover("B", "Untagged", kOut)});
    tw.Step();
    Move("A", {-0.4f, 0, 0});
    Move("B", {0.4f, 0, 0});
    tw.Step(2);
    ASSERT_EQ(zone().count, 2.0f);
    // One occupant is switched off and the other destroyed while both are inside, since the two
    // ways of vanishing both have to free the zone.
    Get("A").SetActive(false);
    tw->Destroy(&Get("B"));
    tw.Step(2);
    EXPECT_TRUE(zone().Object.empty());
    EXPECT_FALSE(zone().Obstruction);
    ExpectConsistent();
    // Back on inside the zone: it enters again.
    GameObject* a = nullptr;
    // A lookup by name does not return an inactive object, so A is reached by visiting the objects
    // instead.
    tw->VisitObjects([&](GameObject& go) {
        if (go.name == "A") a = &go;
    });
    ASSERT_NE(a, nullptr);
    a->SetActive(true);
    tw.Step(2);
    EXPECT_EQ(Names(zone()), (std::vector<std::string>{"A"}));
}

TEST_F(DetectObstructionWorld, CarriedDetectorIgnoresItsCarrierAndSeesThingsLeave) {
    // A detector on a child of a moving body (the operator's ground and vault checks): the body's own
    // colliders never count, and a box it moves away from drops out.
    json carrier = Mover("Carrier", "Player", {0, 0, 0});
    carrier["children"] = {Zone("Zone", {}, {0, 0, 0.5f})}; // overlaps the carrier's own box
    Load({carrier, {{"name", "Crate"}, {"transform", At({0, 0, 1.2f})},
                    {"components", {{{"type", "BoxCollider"}, {"size", {0.5, 0.5, 0.5}}}}}}});
    tw.Step(2);
    EXPECT_EQ(Names(zone()), (std::vector<std::string>{"Crate"}));
    for (int i = 0; i < 20; ++i) {
        // The carrier backs off 0.25 m per step down to z = -4.75, and the second loop brings it
        // from -5 back to 0. The crate itself never moves, so both its exit and its return come
        // from the detector's own motion.
        Move("Carrier", {0, 0, -0.25f * float(i)});
        tw.Step();
    }
    EXPECT_TRUE(zone().Object.empty());
    EXPECT_FALSE(zone().Obstruction);
    for (int i = 20; i >= 0; --i) {
        Move("Carrier", {0, 0, -0.25f * float(i)});
        tw.Step();
    }
    EXPECT_EQ(Names(zone()), (std::vector<std::string>{"Crate"}));
}

TEST_F(DetectObstructionWorld, ChildMarkerFindsTheDetectorAbove) {
    json z = Zone("Zone", {});
    z["children"] = {{{"name", "Part"}, {"components", {{{"type", "DetectObstructionChild"}}}}}};
    Load({z});
    // Part has no detector of its own, so the marker has to take its parent's. The link is
    // expected right after loading, without a step in the test.
    auto* marker = Get("Zone").transform().Find("Part")->gameObject().GetComponent<DetectObstructionChild>();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->detectObstruction.get(), &zone());
}

TEST_F(DetectObstructionWorld, DisablingKeepsTheListAndReenablingCatchesUp) {
    Load({Zone("Zone", {}), Mover("A", "Untagged", kOut)});
    tw.Step();
    Move("A", kIn);
    tw.Step(2);
    zone().SetEnabled(false);
    tw.Step(50); // still hearing its volume while switched off
    EXPECT_EQ(Names(zone()), (std::vector<std::string>{"A"}));
    Move("A", kOut);
    tw.Step(2);
    // A left while the detector was off and does not move again. Switching back on must therefore
    // drop it from the stale list without relying on a new move.
    zone().SetEnabled(true);
    tw.Step(3);
    EXPECT_TRUE(zone().Object.empty());
    EXPECT_FALSE(zone().Obstruction);
}

TEST_F(DetectObstructionWorld, NoObstructionLastsUntilTheNextStep) {
    Load({Zone("Zone", {}), Mover("A", "Untagged", kOut)});
    tw.Step();
    Move("A", kIn);
    tw.Step(2);
    // Only the flag is cleared; the occupant and the count of 1 remain, and the next step raises
    // the flag again from them. A caller who wants it to stay down has to repeat the call.
    zone().NoObstruction();
    EXPECT_FALSE(zone().Obstruction);
    EXPECT_EQ(zone().count, 1.0f);
    tw.Step();
    EXPECT_TRUE(zone().Obstruction);
}

TEST_F(DetectObstructionWorld, CheckPvKeepsTheLastEnteringView) {
    // With CheckPV on, the entering view is recorded apart from the tag rule, so PV can be set
    // while Obstruction stays false.
    Load({Zone("Zone", {{"CheckPV", true}, {"ObjectTagName", "Player"}}),
          Mover("Viewed", "enemy", kOut, {{{"type", "NetworkView"}, {"view_id", 7}}}), Mover("Plain", "Player", kOut)});
    tw.Step();
    Move("Viewed", kIn);
    tw.Step(2);
    // Not a watched tag, but its view is still remembered; a later entrant without a view keeps it.
    EXPECT_EQ(zone().PV.get(), Get("Viewed").GetComponent<net::NetworkView>());
    EXPECT_FALSE(zone().Obstruction);
    Move("Plain", {0.5f, 0.5f, 0});
    tw.Step(2);
    EXPECT_EQ(zone().PV.get(), Get("Viewed").GetComponent<net::NetworkView>());
    EXPECT_TRUE(zone().Obstruction);
}

} // namespace
