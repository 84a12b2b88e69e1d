/*
 * Checks how a hostile picks an operator's head out of its two sight boxes, and how patrol nodes
 * link to one another. Scenes are built from small JSON helpers, stepped once, and then queried
 * directly. The sight tests call the box cast themselves and read the object it leaves, so no
 * hostile behaviour has to run. The node test reads the links after the first step and then tries
 * the occupancy flags on one node.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "AiFixture.h"
#include "ai/DetectObsParent.h"
#include "ai/NodeMovement.h"
#include "ai/NodeMovementGroup.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

json ManagerObject() {
    return {{"name", "Manager"},
            {"components", {{{"type", "Manager"}, {"PlayerHeadLayer", "PlayerHead"}, {"WallFloorOpaqueOnly", "Wall"}}}}};
}

json Head(const std::string& name, Vec3 at) {
    return {{"name", name}, {"layer", "PlayerHead"}, {"transform", At(at)},
            {"components", {{{"type", "SphereCollider"}, {"radius", 0.2}}}}};
}

json Wall(const std::string& name, Vec3 at, Vec3 size) {
    return {{"name", name}, {"layer", "Wall"}, {"tag", "Wall"}, {"transform", At(at)},
            {"components", {{{"type", "BoxCollider"}, {"size", {size.x, size.y, size.z}}}}}};
}

// A hostile at the origin looking along +z: box2 is the near box (z 1..5), box1 the far one (z 5..15).
json Hostile(bool melee = false) {
    json sight = {{"name", "Sight"},
                  {"components", {{{"type", "DetectObsParent"}, {"box1", "#far"}, {"box2", "#near"}}}},
                  {"children",
                   {{{"id", "near"}, {"name", "Near"}, {"transform", {{"position", {0, 1.6, 3}}, {"scale", {6, 3, 4}}}}},
                    {{"id", "far"}, {"name", "Far"}, {"transform", {{"position", {0, 1.6, 10}}, {"scale", {10, 3, 10}}}}}}}};
    return {{"name", "Hostile"},
            {"components", {{{"type", "EnemyAI"}, {"head", "#head"}, {"IsMelee", melee}}}},
            {"children", {{{"id", "head"}, {"name", "Eyes"}, {"transform", At({0, 1.6, 0})}}, sight}}};
}

// Cast() runs a new cast on every call and returns null when nothing is visible, so a check
// followed by a read of the name is two casts over the same scene.
struct Sight : AiWorld {
    GameObject* Cast() {
        auto& d = Comp<DetectObsParent>("Sight");
        d.BoxCast();
        return d.Object.get();
    }
};

TEST_F(Sight, NearBoxWinsAndPicksTheFirstReported) {
    Load({ManagerObject(), Hostile(), Head("FarHead", {0, 1.6f, 9}), Head("NearA", {1, 1.6f, 3}),
          Head("NearB", {-1, 1.6f, 3})});
    tw.Step();
    ASSERT_NE(Cast(), nullptr);
    EXPECT_EQ(Cast()->name, "NearA");
    // enemyHead is the point the hostile looks from, its own eyes, and not the head it found.
    EXPECT_EQ(Comp<DetectObsParent>("Sight").enemyHead, (Vec3{0, 1.6f, 0}));
}

// All three heads are in the far box only. Unlike the near box, which keeps the first clear head,
// the far one ends with the last.
TEST_F(Sight, FarBoxPicksTheLastClearOne) {
    Load({ManagerObject(), Hostile(), Head("FarA", {-2, 1.6f, 9}), Head("FarB", {2, 1.6f, 9}),
          Head("FarC", {4, 1.6f, 12})});
    tw.Step();
    ASSERT_NE(Cast(), nullptr);
    EXPECT_EQ(Cast()->name, "FarC");
}

TEST_F(Sight, WallsHideHeadsAndNothingSeenLeavesNone) {
    // A wall across the near box hides the near head, and one before FarC hides that one.
    Load({ManagerObject(), Hostile(), Head("NearA", {1, 1.6f, 4}), Head("FarA", {-2, 1.6f, 9}),
          Head("FarC", {4, 1.6f, 12}), Wall("W1", {1, 1.6f, 2}, {1, 1, 0.2f}), Wall("W2", {3.5f, 1.6f, 10.5f}, {1, 1, 0.2f})});
    tw.Step();
    ASSERT_NE(Cast(), nullptr);
    EXPECT_EQ(Cast()->name, "FarA");
    // With the last visible head gone the cast must clear its result and not keep FarA from
    // before.
    Get("FarA").SetActive(false);
    tw.Step();
    EXPECT_EQ(Cast(), nullptr);
}

TEST_F(Sight, MeleeLooksFromItsBody) {
    // Eye 0.2 m above the feet: a low wall in front blocks it though the head would see over it.
    Load({ManagerObject(), Hostile(true), Head("NearA", {0, 1.6f, 4}), Wall("Low", {0, 0.3f, 2}, {2, 0.6f, 0.2f})});
    tw.Step();
    // The line from (0, 0.2, 0) to the head at (0, 1.6, 4) crosses z = 2 at y = 0.9: over the wall.
    ASSERT_NE(Cast(), nullptr);
    EXPECT_EQ(Comp<DetectObsParent>("Sight").enemyHead, (Vec3{0, 0.2f, 0}));
    // Three times the height puts the wall's top at 0.3 + 0.9 = 1.2, above the 0.9 at which the
    // line crosses it.
    Get("Low").transform().SetLocalScale({1, 3, 1});
    tw.Step();
    EXPECT_EQ(Cast(), nullptr);
}

json Node(const std::string& id, Vec3 at, json fields = json::object()) {
    fields["type"] = "NodeMovement";
    json node = {{"id", id}, {"name", id}, {"layer", "NodeMovement"}, {"transform", At(at)},
                 {"components", {fields, {{"type", "SphereCollider"}, {"radius", 0.3}, {"isTrigger", true}}}}};
    node["children"] = {{{"id", id + "-mark"}, {"name", "Marker"}}};
    // Index 0 is the NodeMovement entry, so it must stay first in the component list.
    node["components"][0]["rend"] = "#" + id + "-mark";
    return node;
}

// Names come in stored order, which the expectations rely on, and a dead reference shows up as
// "<gone>" and does not crash.
std::vector<std::string> Links(AiWorld& w, const std::string& node) {
    std::vector<std::string> out;
    for (const auto& r : w.Comp<NodeMovement>("Nodes/" + node).nodesCanGoTo) out.push_back(r ? r->gameObject().name : "<gone>");
    return out;
}

TEST_F(Sight, NodeGraphLinksVisibleNodesOnly) {
    // a, b and c in a row along x; d behind a wall; c excludes a; b excludes itself; e is inactive.
    json e = Node("e", {2, 0, 2});
    e["active"] = false;
    json group = {{"name", "Nodes"},
                  {"components", {{{"type", "NodeMovementGroup"}, {"doorwallfloorglass", {"Wall", "Door"}}}}},
                  {"children",
                   {Node("a", {0, 0, 0}), Node("b", {4, 0, 0}, {{"excludeNodes", {"#b"}}}),
                    Node("c", {8, 0, 0}, {{"excludeNodes", {"#a"}}}), Node("d", {4, 0, 8}), e}}};
    // The wall spans x from -2 to 10 at z = 4, so it cuts the lines from d to a, b and c alike.
    Load({ManagerObject(), group, Wall("Wall", {4, 1, 4}, {12, 3, 0.2f})});
    tw.Step();
    using V = std::vector<std::string>;
    // A node links to itself unless it excludes itself. Exclusion works one way: c leaves out a,
    // yet a still lists c. The inactive e appears nowhere.
    EXPECT_EQ(Links(*this, "a"), (V{"a", "b", "c"}));
    EXPECT_EQ(Links(*this, "b"), (V{"a", "c"}));
    EXPECT_EQ(Links(*this, "c"), (V{"b", "c"}));
    EXPECT_EQ(Links(*this, "d"), (V{"d"})); // every neighbour hidden: only itself
    EXPECT_FALSE(Get("Nodes/a").transform().Find("Marker")->gameObject().activeSelf());
    EXPECT_FALSE(Comp<NodeMovement>("Nodes/a").IsTaken());
    Comp<NodeMovement>("Nodes/a").NodeOccupied = true;
    EXPECT_TRUE(Comp<NodeMovement>("Nodes/a").IsTaken());
    // CannotBeOccupied overrides NodeOccupied, which is still true here.
    Comp<NodeMovement>("Nodes/a").CannotBeOccupied = true;
    EXPECT_FALSE(Comp<NodeMovement>("Nodes/a").IsTaken());
    // The reference is taken before Finish() switches the object off, so its state can be read
    // afterwards.
    GameObject& a = Get("Nodes/a");
    a.GetComponent<NodeMovement>()->Finish();
    EXPECT_FALSE(a.activeSelf());
}

} // namespace
