// The older hostile behaviour beside the current one, both built from the real hostile template with
// only the behaviour component swapped: each case shows one place where the two differ.
#include <gtest/gtest.h>

#include <fstream>

#include "HostileFixture.h"
#include "ai/EnemyAIBackup.h"
#include "ai/NodeMovement.h"
#include "platform/anim/Animator.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

const char* const kBehaviours[] = {"EnemyAI", "EnemyAIBackup"};

/// The hostile template inline (its ids become the scene's: one per scene), run by `behaviour`, with
/// `fields` set on it as a kind's prefab sets them.
json HostileWith(HostilePeer& p, const std::string& behaviour, const std::string& name, Vec3 at, json fields) {
    std::ifstream in(p.tw.dataDir() / "resources/Enemies/Hostile.json");
    json h = json::parse(in);
    for (json& c : h["components"])
        if (c["type"] == "EnemyAI") {
            c["type"] = behaviour;
            c.update(fields);
        }
    h["name"] = name;
    h["transform"] = At(at);
    return h;
}

json Smg() { return {{"IsSMG", true}, {"Can_Run", true}, {"CanChase", true}, {"Can_Patrol", false}}; }

/// A hostile at the origin facing +z and, `distance` ahead, an operator's head; the mission running.
void LoadFacing(HostilePeer& p, const std::string& behaviour, float distance, json fields = Smg()) {
    json objects = Ground();
    objects.push_back(HostileWith(p, behaviour, "H", {0, 0, 0}, fields));
    objects.push_back(OperatorHead("Op", {0, 1.6f, distance}));
    p.Load(objects);
}

TEST(OlderHostile, IsFoundAsAHostileAndSetsUpItsKindWithoutTheAMGRow) {
    struct Case {
        const char* behaviour;
        json fields;
        float shootDistance, detectRate;
    } cases[] = {
        // An AMG hostile of the older behaviour has no kind: the template's range, no AMG clip.
        {"EnemyAI", {{"IsAMG", true}}, 40.0f, 0.5f},
        {"EnemyAIBackup", {{"IsAMG", true}}, 30.0f, 0.5f},
        // Its melee kind keeps the template's detection rate.
        {"EnemyAI", {{"IsMelee", true}}, 3.0f, 0.3f},
        {"EnemyAIBackup", {{"IsMelee", true}}, 3.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.behaviour) + " " + c.fields.dump());
        HostilePeer p;
        LogCapture log;
        LoadFacing(p, c.behaviour, 30.0f, c.fields);
        p.tw.Step();
        EnemyAI& ai = p.AI("H");  // the variant is reached as any hostile: damage, flashes, arrests
        EXPECT_EQ(dynamic_cast<EnemyAIBackup*>(&ai) != nullptr, std::string(c.behaviour) == "EnemyAIBackup");
        EXPECT_EQ(ai.ShootDistance, c.shootDistance);
        EXPECT_EQ(ai.detectUpdateRate, c.detectRate);
        if (dynamic_cast<EnemyAIBackup*>(&ai) && c.fields.contains("IsAMG")) {
            EXPECT_FALSE(ai.IsAMG);
            EXPECT_EQ(log.Count("no AMG kind"), 1);
        }
    }
}

TEST(OlderHostile, NeverStrafesSetsRunAndAimsAboveTheHead) {
    for (const char* behaviour : kBehaviours) {
        SCOPED_TRACE(behaviour);
        const bool older = std::string(behaviour) == "EnemyAIBackup";
        HostilePeer p;
        LoadFacing(p, behaviour, 8.0f);
        EnemyAI& ai = p.AI("H");
        bool strafed = false, aimedHigh = false, shot = false;
        const float startAmmo = ai.MagSize;
        for (int i = 0; i < 6 * 50; ++i) {
            p.tw.Step();
            strafed = strafed || ai.Strafing;
            if (ai.currentAmmo < startAmmo && !shot) {
                shot = true;
                // The muzzle points at the head, or 0.7 m above it.
                const Transform& m = ai.muzzle.get()->transform();
                const Vec3 toHead = Vec3{0, 1.6f, 8} - m.position();
                const Vec3 up = m.forward() * toHead.Magnitude() - toHead;
                aimedHigh = up.y > 0.5f;
            }
        }
        EXPECT_TRUE(ai.LockedOnPlayer);
        ASSERT_TRUE(shot) << "a burst within 6 s";
        EXPECT_EQ(strafed, !older);
        EXPECT_EQ(aimedHigh, older);
        EXPECT_EQ(ai.anim.get()->GetFloat("Run"), older ? 1.0f : 0.0f) << "Run follows Can_Run in the older only";
    }
}

TEST(OlderHostile, ChasesOnlyAPlayerItStillSeesBeyondItsRange) {
    for (const char* behaviour : kBehaviours) {
        SCOPED_TRACE(behaviour);
        const bool older = std::string(behaviour) == "EnemyAIBackup";
        HostilePeer p;
        LoadFacing(p, behaviour, 8.0f);
        EnemyAI& ai = p.AI("H");
        p.tw.RunFor(1.0f);
        ASSERT_TRUE(ai.LockedOnPlayer);
        // The player ducks out of sight: the current behaviour goes after it, the older one does not.
        p.Get("Op").SetActive(false);
        p.tw.RunFor(1.5f);
        EXPECT_FALSE(ai.LockedOnPlayer);
        EXPECT_EQ(ai.Chasing, !older);
    }
}

TEST(OlderHostile, HoldsOnlyTheNodeItWalksTo) {
    for (const char* behaviour : kBehaviours) {
        SCOPED_TRACE(behaviour);
        HostilePeer p;
        json objects = Ground();
        json nodes = json::array();
        for (auto [name, x, z] : {std::tuple{"A", 5, 5}, {"B", 5, -5}, {"C", -5, -5}, {"D", -5, 5}})
            nodes.push_back({{"name", name}, {"layer", "NodeMovement"}, {"transform", At({float(x), 0, float(z)})},
                             {"components", {{{"type", "NodeMovement"}}, {{"type", "SphereCollider"}, {"radius", 0.3}, {"isTrigger", true}}}}});
        objects.push_back({{"name", "Nodes"}, {"components", {{{"type", "NodeMovementGroup"}, {"doorwallfloorglass", {"Wall"}}}}}, {"children", nodes}});
        json fields = Smg();
        fields["Can_Patrol"] = true;
        objects.push_back(HostileWith(p, behaviour, "H", {5, 0, 5.5f}, fields));
        p.Load(objects);
        int most = 0, moves = 0;
        NodeMovement* last = nullptr;
        for (int i = 0; i < 40 * 50; ++i) {
            p.tw.Step();
            int held = 0;
            for (const char* n : {"A", "B", "C", "D"}) held += p.Get(std::string("Nodes/") + n).GetComponent<NodeMovement>()->NodeOccupied;
            most = std::max(most, held);
            NodeMovement* cur = p.AI("H").curNode.get();
            if (cur != last) ++moves, last = cur;
        }
        EXPECT_GE(moves, 3) << "it patrols";
        EXPECT_EQ(most, std::string(behaviour) == "EnemyAIBackup" ? 1 : 2);
    }
}

TEST(OlderHostile, LeavesTheRefusalOfALookToTheHostAndHearsNoWarning) {
    for (const char* behaviour : kBehaviours) {
        SCOPED_TRACE(behaviour);
        const bool older = std::string(behaviour) == "EnemyAIBackup";
        HostilePeer p;
        json objects = Ground();
        objects.push_back(HostileWith(p, behaviour, "H", {0, 0, 0}, Smg()));
        // A current hostile beside it, who warns.
        objects.push_back(Hostile("Warner", "HostileSMG", {2, 0, 0}, {{"@EnemyAI/Can_Patrol", false}}));
        p.Load(objects);
        p.tw.Step();
        EnemyAI& ai = p.AI("H");
        // A second look while turning to the first: the current behaviour refuses it, the older takes it.
        ai.LookAt({5, 1, 5}, 3);
        ai.LookAt({-5, 1, 5}, 3);
        EXPECT_TRUE(ai.IsLookingAt);
        EXPECT_EQ(ai.LookPos, (older ? Vec3{-5, 1, 5} : Vec3{5, 1, 5}));
        p.tw.RunFor(3.5f);
        ASSERT_FALSE(ai.IsLookingAt);
        p.AI("Warner").WarnLocation({0, 1, -6}, 10.0f, false);
        EXPECT_EQ(ai.IsLookingAt, !older) << "a warning reaches the current behaviour only";
    }
}

} // namespace
