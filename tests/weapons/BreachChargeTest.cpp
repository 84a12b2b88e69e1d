// A door or wall charge once placed: who its blast kills, stuns, breaks and pushes, that it holds on to
// a moving door, and that on four peers the placer's detonation plays on every peer once.
#include <gtest/gtest.h>

#include "../ai/HostileFixture.h"
#include "platform/fx/ShatterPieces.h"
#include "platform/net/NetworkView.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "weapons/BreachCharge.h"
#include "world/BreakableWall.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

/// The range: the controller (with the solids a charge sticks to), a floor, and a door across z = 0
/// that blasts remove. Operators stand at z < 0; the room beyond is z > 0.
json Range() {
    // Callers index into the array this returns: objects[0] has to be the controller, and the
    // swinging door test takes objects[2] for the door, so the door goes in directly after what
    // Ground() gives.
    json objects = Ground();
    // The door's layer has to be in this list, or a charge would not take the door for a solid it
    // can stick to.
    objects[0]["components"][0]["WallFloorGlassAllSolids"] = {"Wall", "Floor", "Door"};
    // The door is 0.08 thick and centred on z = 0, so its near face lies at z = -0.04 and kOnDoor
    // is 0.02 in front of it. At 2.2 high and centred at 1.1, its lower edge just meets y = 0.
    objects.push_back({{"name", "Door"}, {"layer", "Door"}, {"tag", "Wall"}, {"transform", At({0, 1.1f, 0})},
                       {"components",
                        {{{"type", "BoxCollider"}, {"size", {1.2, 2.2, 0.08}}},
                         {{"type", "MeshRenderer"}, {"shape", "Box"}, {"size", {1.2, 2.2, 0.08}}},
                         {{"type", "FractureMarker"}}}}});
    return objects;
}

/// A loose body (a crate, or something tagged "Player").
json Loose(const std::string& name, const std::string& tag, Vec3 at) {
    // Gravity is off so that whatever velocity the body shows later comes from the blast and not
    // from falling.
    return {{"name", name}, {"tag", tag}, {"layer", "Props"}, {"transform", At(at)},
            {"components", {{{"type", "BoxCollider"}, {"size", {0.4, 0.4, 0.4}}},
                            {{"type", "Rigidbody"}, {"mass", 5.0}, {"useGravity", false}}}}};
}

/// Where a charge on the near face of the door at z = 0 sits, and its rotation (forward out of the
/// door, toward the placer).
const Vec3 kOnDoor{0, 1.1f, -0.06f};
Quat OutOfDoor() { return Quat::LookRotation({0, 0, -1}); }

struct Charges : ::testing::Test {
    HostilePeer p;

    // The step after spawning lets the charge look for a surface and attach itself, so a caller
    // can check its parent at once. The world owns the charge, and the returned reference must not
    // be used once the charge has been removed.
    BreachCharge& Place(const std::string& resource = "Gadgets/DoorCharge", Vec3 at = kOnDoor) {
        GameObject* charge = p.tw->InstantiateResource(resource, at, OutOfDoor());
        EXPECT_NE(charge, nullptr);
        p.tw.Step();
        return *charge->GetComponent<BreachCharge>();
    }
    Vec3 Velocity(const std::string& name) { return p.Get(name).GetComponent<Rigidbody>()->velocity(); }
};

TEST_F(Charges, ADoorChargeKillsJustBehindTheDoorStunsFurtherInBlowsTheDoorAwayAndPushesAllButPlayers) {
    // The three hostiles stand about 1.6, 6.6 and 12.2 m from the charge, one each for killed,
    // stunned and untouched. Patrolling is off so that they keep those distances until the blast.
    json objects = Range();
    objects.push_back(Hostile("Behind", "HostileSMG", {0, 0, 1.5f}, {{"@EnemyAI/Can_Patrol", false}}));
    objects.push_back(Hostile("Further", "HostileSMG", {1, 0, 6.5f}, {{"@EnemyAI/Can_Patrol", false}}));
    objects.push_back(Hostile("Away", "HostileSMG", {-2, 0, 12}, {{"@EnemyAI/Can_Patrol", false}}));
    // The crate and the teammate mirror each other at x = 1 and x = -1, so only the tag can
    // account for a difference in how they are pushed.
    objects.push_back(Loose("Crate", "Untagged", {1, 1.1f, 1}));
    objects.push_back(Loose("Teammate", "Player", {-1, 1.1f, 1}));
    p.Load(objects);
    p.tw.Step(5);
    BreachCharge& charge = Place();
    ASSERT_EQ(charge.transform().parent(), &p.Get("Door").transform()) << "stuck to the door";
    EnemyHealth& behind = p.Health("Behind");

    // No step runs between this call and the next six checks: the kill, the stun and the hiding of
    // the charge must all have happened when Explode returns. The door's removal is looked for
    // only after a step.
    charge.Explode();
    EXPECT_TRUE(behind.Dead);
    EXPECT_FALSE(p.Health("Further").Dead);
    EXPECT_TRUE(p.AI("Further").Flashed);
    EXPECT_FALSE(p.Health("Away").Dead);
    EXPECT_FALSE(p.AI("Away").Flashed);
    EXPECT_FALSE(charge.meshrend->enabled()) << "the charge itself is gone from view";
    p.tw.Step();
    EXPECT_EQ(p.tw->Find("Door"), nullptr) << "the door is blown away";

    p.tw.RunFor(0.25f);
    const Vec3 crate = Velocity("Crate");
    EXPECT_GT(crate.z, 1.0f) << "away from the placer's side";
    // The crate's centre is at the charge's own height of 1.1, so a push straight away from the
    // charge would give it no upward speed. The lift has to be added by the blast.
    EXPECT_GT(crate.y, 1.0f) << "and up";
    // An exact comparison works here because nothing else moves the body, so even a slight push
    // would fail it.
    EXPECT_EQ(Velocity("Teammate"), Vec3{}) << "players are never pushed";
    // By now 0.02 + 0.25 + 0.3 = 0.57 s have passed since the blast, just over the half second.
    p.tw.RunFor(0.3f);
    EXPECT_EQ(p.tw->Find("DoorCharge"), nullptr) << "removed half a second after the blast";

    p.tw.RunFor(3.0f);
    EXPECT_FALSE(p.AI("Further").Flashed) << "stunned for 3 s";
    // One kill is counted for Behind; the stunned hostile must not add to it.
    EXPECT_EQ(p.manager().EnemiesKilled, 1);
}

TEST_F(Charges, AChargeOnASwingingDoorMovesWithItAndOneFacingNothingStaysPut) {
    json objects = Range();
    // The door of Range() has no body of its own, so one is added here to let it be given a
    // velocity.
    objects[2]["components"].push_back({{"type", "Rigidbody"}, {"mass", 20.0}, {"useGravity", false}});
    p.Load(objects);
    BreachCharge& onDoor = Place();
    // The door reaches only to x = 0.6, so at x = 5 this charge has no door before it and stays
    // without a parent.
    BreachCharge& inAir = Place("Gadgets/DoorCharge", {5, 1.1f, -0.06f});
    EXPECT_EQ(inAir.transform().parent(), nullptr);
    p.Get("Door").GetComponent<Rigidbody>()->SetVelocity({0, 0, 2});
    p.tw.RunFor(0.5f);
    // At 2 m/s for 0.5 s the door travels 1 m and should carry its charge along. The charge in the
    // air gets a far tighter tolerance because it must not move at all.
    EXPECT_NEAR(onDoor.transform().position().z, -0.06f + 1.0f, 0.1f);
    EXPECT_NEAR(inAir.transform().position().z, -0.06f, 1e-4f);
}

TEST_F(Charges, AWallChargeBurstsTheBreakableWallItSitsOnWhoseColliderGoesAMomentLater) {
    json objects = Range();
    // The wall spans x = 2.5 to 5.5, well clear of the door. Its near face is at z = -0.05, and
    // the charge is placed 0.03 in front of that.
    objects.push_back({{"name", "Drywall"}, {"layer", "Wall"}, {"tag", "Wall"}, {"transform", At({4, 1.5f, 0})},
                       {"components",
                        {{{"type", "BoxCollider"}, {"size", {3, 3, 0.1}}},
                         {{"type", "MeshRenderer"}, {"shape", "Box"}, {"size", {3, 3, 0.1}}},
                         {{"type", "MeshDestroy"}},
                         {{"type", "BreakableWall"}}}}});
    p.Load(objects);
    BreachCharge& charge = Place("Gadgets/WallCharge", {4, 1.5f, -0.08f});
    // The wall breaks in two stages. Breaking, hiding the mesh and throwing the pieces happen
    // inside this call, while the collider is switched off later and the object itself is gone by
    // 2.25 s.
    charge.Explode();
    GameObject& wall = p.Get("Drywall");
    EXPECT_TRUE(wall.GetComponent<BreakableWall>()->Fragmented);
    EXPECT_FALSE(wall.GetComponent<MeshRenderer>()->enabled());
    EXPECT_NE(p.tw->FindObjectOfType<ShatterPieces>(), nullptr) << "its mesh flies apart";
    EXPECT_TRUE(wall.GetComponent<Collider>()->enabled()) << "for 0.2 s the blast still meets it";
    p.tw.RunFor(0.25f);
    EXPECT_FALSE(wall.GetComponent<Collider>()->enabled());
    p.tw.RunFor(2.0f);
    EXPECT_EQ(p.tw->Find("Drywall"), nullptr);
}

TEST_F(Charges, TheMapsHingedDoorSwingsOpenWhenWalkedIntoAndItsChargeBlowsItToPieces) {
    json objects = Ground();
    objects[0]["components"][0]["WallFloorGlassAllSolids"] = {"Wall", "Floor", "Door"};
    objects.push_back({{"name", "Door"}, {"prefab", "Greybox/Door"}, {"transform", At({0, 1.14f, 0})}});
    // The walker starts a metre on the placer's side of the door and 0.3 off its centre line, so
    // the door has time to settle before it is touched.
    objects.push_back(Loose("Walker", "Untagged", {0.3f, 1.0f, -1.0f}));
    p.Load(objects);
    p.tw.Step(10);
    const Transform& door = p.Get("Door").transform();
    EXPECT_NEAR(door.eulerAngles().y, 0.0f, 0.5f) << "it stands closed";
    // Walking pace, kept up as a walker's legs keep it up.
    for (int i = 0; i < 50; ++i) {
        // The speed is set again before each step because contact with the door would otherwise
        // slow the walker down. Fifty steps of 0.02 s at 1.5 m/s are 1.5 m if unhindered, enough
        // to reach the door and push on.
        p.Get("Walker").GetComponent<Rigidbody>()->SetVelocity({0, 0, 1.5f});
        p.tw.Step();
    }
    const float yaw = door.eulerAngles().y;
    // The smaller of the two angles makes the direction of the swing irrelevant: a yaw of 330
    // counts as 30 degrees open, just as 30 does.
    EXPECT_GT(std::min(yaw, 360.0f - yaw), 20.0f) << "pushed open";
    EXPECT_NEAR(door.position().y, 1.14f, 0.05f) << "and still on its hinge";

    // The offset follows the door's own forward axis, so the charge lands on the near face however
    // far the door has swung.
    BreachCharge& charge = Place("Gadgets/DoorCharge", door.position() - door.forward() * 0.06f);
    charge.Explode();
    p.tw.Step();
    EXPECT_EQ(p.tw->Find("Door"), nullptr);
    EXPECT_NE(p.tw->FindObjectOfType<ShatterPieces>(), nullptr);
}

TEST(ChargesOnPeers, ThePlacersDetonationBlowsTheDoorOnEveryPeerAndKillsTheHostileOnceWhileOthersCannotSetItOff) {
    HostileRoom room;
    for (const char* name : {"host", "b", "c", "d"}) room.Join(name);
    // Refs are kept rather than references because the hostiles are looked at again after many
    // rounds, when one may have been removed. The wait below tests each Ref before reading Dead.
    std::vector<Ref<EnemyHealth>> behind;
    for (auto& peer : room.peers) {
        json objects = Range();
        objects.push_back(Hostile("Behind", "HostileSMG", {0, 0, 1.5f}, {{"@EnemyAI/Can_Patrol", false}}, 50));
        peer->Load(objects);
        behind.push_back(&peer->Health("Behind"));
    }
    room.Run(2);
    // The placer is neither the first peer to join nor the one that tries the forbidden
    // detonation, which is peers[1].
    HostilePeer& placer = *room.peers[2];
    GameObject* mine = placer.rooms->Spawn("Gadgets/DoorCharge", kOnDoor, OutOfDoor());
    ASSERT_NE(mine, nullptr);
    const auto everyPeer = [&](const std::function<bool(HostilePeer&)>& f) {
        for (auto& peer : room.peers)
            if (!f(*peer)) return false;
        return true;
    };
    // This has to be an assertion, because the loop that follows dereferences the charge on each
    // peer without a check.
    ASSERT_TRUE(room.RunUntil([&] { return everyPeer([](HostilePeer& q) { return q.tw->Find("DoorCharge"); }); }));
    for (auto& peer : room.peers)
        EXPECT_EQ(peer->tw->Find("DoorCharge")->transform().parent(), &peer->Get("Door").transform());

    // Peer b sets off its own copy of the placer's charge. The ten rounds after it give a wrongly
    // accepted detonation time to spread before the doors are checked.
    room.peers[1]->tw->Find("DoorCharge")->GetComponent<BreachCharge>()->Explode();
    room.Run(10);
    EXPECT_TRUE(everyPeer([](HostilePeer& q) { return q.tw->Find("Door") != nullptr; })) << "only the placer sets it off";

    mine->GetComponent<BreachCharge>()->Explode();
    EXPECT_TRUE(room.RunUntil([&] { return everyPeer([](HostilePeer& q) { return !q.tw->Find("Door"); }); }));
    EXPECT_TRUE(room.RunUntil([&] {
        return std::all_of(behind.begin(), behind.end(), [](const Ref<EnemyHealth>& h) { return h && h->Dead; });
    }));
    EXPECT_TRUE(room.RunUntil([&] { return everyPeer([](HostilePeer& q) { return !q.tw->Find("DoorCharge"); }); }));
    // The extra rounds leave time for a repeated or late kill to arrive. Had each peer reported
    // the kill for itself, the count would now be above 1.
    room.Run(20);
    for (auto& peer : room.peers) EXPECT_EQ(peer->manager().EnemiesKilled, 1);
}

} // namespace
