// The player object on loopback peers: who runs the operator, the name tag, pose and animator sync,
// the downed avatar on every peer, a revive across peers, and the gun each avatar shows.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "game/GameTypes.h"
#include "common/ProfileKeys.h"
#include "mission/Manager.h"
#include "platform/anim/AnimationService.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioTypes.h"
#include "platform/fx/FxTypes.h"
#include "platform/net/LoopbackNetwork.h"
#include "platform/net/NetworkView.h"
#include "platform/net/RoomService.h"
#include "platform/physics/PhysicsService.h"
#include "platform/render/RenderTypes.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"
#include "player/Player.h"
#include "player/PlayerGFX.h"
#include "player/WeaponManager.h"
#include "OperatorFixture.h"
#include "support/LoopbackRoom.h"
#include "support/TestWorld.h"
#include "player/SoundCamshakeRadius.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

/// A range without a mission flow: a floor and a started mission controller.
json Range() {
    return {{{"name", "Manager"},
             {"components",
              {{{"type", "Manager"},
                {"WallFloorGlassAllSolids", {"Default", "Wall", "Floor"}},
                {"WallFloorOpaqueOnly", {"Default", "Wall", "Floor"}},
                {"GameStarted", true},
                {"GlobalParent", "#players"}}}},
             {"children", {{{"id", "players"}, {"name", "Players"}}}}},
            {{"name", "Floor"}, {"layer", "Floor"}, {"transform", {{"position", {0, -0.5, 0}}}},
             {"components", {{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}}}},
            {{"name", "Pool"}, {"prefab", "Guns/EffectPool"}},
            {{"name", "Crate"}, {"transform", {{"position", {10, 0.3, 1.0}}}},
             {"components", {{{"type", "BoxCollider"}, {"size", {0.6, 0.6, 0.6}}}, {{"type", "Rigidbody"}, {"mass", 8.0}}}}}};
}

struct Peer {
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw{TestWorld::Options{1, true}};
    net::RoomService* rooms = nullptr;
    /// This peer's own player object.
    Ref<GameObject> mine;

    explicit Peer(net::LoopbackNetwork& hub) {
        AddOperatorTypesAndServices(tw, *profile);
        rooms = &tw->AddService<net::RoomService>(tw.world(), net::RoomClient::CreateLoopback(hub));
        auto r = tw.LoadScene(json{{"objects", Range()}});
        EXPECT_TRUE(r.ok()) << r.FirstError();
    }
    net::RoomClient& client() { return rooms->client(); }
    /// This peer's copy of the player object owned by `owner`.
    PlayerGFX* AvatarOf(const Peer& owner) {
        const int32_t actor = owner.rooms->client().LocalActor();
        for (PlayerGFX* gfx : tw->FindObjectsOfType<PlayerGFX>(true))
            if (gfx->netView && gfx->netView->ownerActor() == actor) return gfx;
        return nullptr;
    }
    Player& op() { return *mine->GetComponent<Player>(); }
};

struct NetPlayer : ::testing::Test, LoopbackRoom<Peer> {
    NetPlayer() : LoopbackRoom<Peer>(11, {15, 5, 0.0, 0.0}) {}
    using LoopbackRoom<Peer>::Run; // not the test's own Run

    /// A peer joins room "1234" as `name` and spawns its player object at `at` (feet).
    Peer& Join(const std::string& name, Vec3 at, int32_t gun = 0, int32_t secondary = 12) {
        peers.push_back(std::make_unique<Peer>(net));
        Peer& p = *peers.back();
        p.profile->SetText(profile_keys::Name, name);
        p.profile->SetInt(profile_keys::CurrentGun, gun);
        p.profile->SetInt(profile_keys::CurrentSecondaryGun, secondary);
        p.client().Connect({"app", "eu", "1.11", name, ""});
        EnterRoom(p.client(), name, 0);
        p.mine = p.rooms->Spawn("Players/Operator", at + Vec3{0, 1, 0}, Quat::Identity());
        EXPECT_TRUE(p.mine) << name;
        Run(10);
        return p;
    }
    /// Every peer has a copy of every player object.
    bool AllSeeAll() {
        for (auto& viewer : peers)
            for (auto& owner : peers)
                if (!viewer->AvatarOf(*owner)) return false;
        return true;
    }
};

TEST_F(NetPlayer, TheOperatorRunsOnlyOnItsOwnersPeerAndOthersSeeTheNamedAvatar) {
    Peer& a = Join("Ana", {0, 0, 0});
    Peer& b = Join("", {3, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    Run(60); // the name is read a second after creation

    PlayerGFX& own = *a.AvatarOf(a);
    PlayerGFX& seen = *b.AvatarOf(a);
    EXPECT_TRUE(own.Controller->activeSelf());
    EXPECT_FALSE(seen.Controller->activeSelf());
    EXPECT_FALSE(seen.player->enabled());
    EXPECT_FALSE(own.nametag->activeSelf());
    EXPECT_TRUE(seen.nametag->activeSelf());
    EXPECT_EQ(seen.Name->text, "Ana");
    EXPECT_EQ(a.AvatarOf(b)->Name->text, "Guest"); // an empty name
    // Every copy of a player object goes under the controller's holder, which leaving the mission removes.
    for (auto& p : peers)
        for (PlayerGFX* gfx : p->tw->FindObjectsOfType<PlayerGFX>(true))
            EXPECT_EQ(gfx->transform().parent(), &p->tw->Find("Manager/Players")->transform());
    // Each world's mission controller knows its own operator only.
    EXPECT_EQ(a.tw->FindObjectOfType<Manager>()->player.get(), &a.op());
    EXPECT_EQ(b.tw->FindObjectOfType<Manager>()->player.get(), &b.op());
}

TEST_F(NetPlayer, PoseAndAnimatorParametersReachTheOtherPeer) {
    Peer& a = Join("Ana", {0, 0, 0});
    Peer& b = Join("Ben", {3, 0, 5});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    a.mine->transform().SetPosition({-4, 1, 2});
    a.tw.input().SetAxis("Vertical", 1.0f); // walking drives moveY through the operator
    Run(60);
    PlayerGFX& seen = *b.AvatarOf(a);
    const float moveY = a.AvatarOf(a)->GFXAnim->GetFloat("moveY");
    EXPECT_GT(moveY, 0.1f);
    EXPECT_NEAR(seen.GFXAnim->GetFloat("moveY"), moveY, 0.1f);
    EXPECT_EQ(seen.GFXAnim->GetBool("InAir"), a.AvatarOf(a)->GFXAnim->GetBool("InAir"));

    a.tw.input().SetAxis("Vertical", 0.0f);
    Run(60);
    EXPECT_LT((seen.transform().position() - a.mine->transform().position()).Magnitude(), 0.05f);
    EXPECT_LT(Quat::Angle(seen.transform().rotation(), a.mine->transform().rotation()), 1.0f);
    EXPECT_NEAR(seen.GFXAnim->GetFloat("moveY"), a.AvatarOf(a)->GFXAnim->GetFloat("moveY"), 0.05f);
}

TEST_F(NetPlayer, ADownedAvatarIsMirroredEverywhereAndARevivingTeammateBringsItBack) {
    Peer& a = Join("Ana", {0, 0, 0});
    Peer& b = Join("Ben", {6, 0, 0});
    Peer& c = Join("Cy", {-6, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    a.op().TakeDamage(500);
    ASSERT_TRUE(RunUntil([&] { return b.AvatarOf(a)->Downed && c.AvatarOf(a)->Downed; }));
    EXPECT_TRUE(a.op().Downed);
    EXPECT_TRUE(a.AvatarOf(a)->Downed);
    // The revive target shows on every peer but the owner's.
    EXPECT_FALSE(a.AvatarOf(a)->ReviveCollider_->activeSelf());
    EXPECT_TRUE(b.AvatarOf(a)->ReviveCollider_->activeSelf());
    EXPECT_TRUE(c.AvatarOf(a)->ReviveCollider_->activeSelf());
    EXPECT_EQ(b.AvatarOf(a)->PlayerCollider->layer(), 28);
    // Two of three standing: the mission goes on.
    EXPECT_FALSE(a.tw->FindObjectOfType<Manager>()->GameEnd);

    // Ben walks up to Ana and stays just over two seconds.
    b.mine->transform().SetPosition(a.mine->transform().position() + Vec3{1.0f, 0, 0});
    b.op().IsAction = false;
    ASSERT_TRUE(RunUntil([&] { return b.op().Reviving; }, 60));
    ASSERT_TRUE(RunUntil([&] { return !a.op().Downed; }, 200));
    EXPECT_EQ(a.op().health, 30);
    EXPECT_EQ(b.op().Revives, 0);
    EXPECT_TRUE(RunUntil([&] { return !b.AvatarOf(a)->Downed && !c.AvatarOf(a)->Downed; }));
    EXPECT_FALSE(c.AvatarOf(a)->ReviveCollider_->activeSelf());
}

TEST_F(NetPlayer, AvatarsShowTheProfilesGunsAndALateJoinerSeesTheSwitchedOne) {
    Peer& a = Join("Ana", {0, 0, 0}, /*gun*/ 0, /*secondary*/ 12);
    constexpr size_t kRifle = 0, kPistol = 12;
    Peer& b = Join("Ben", {4, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    PlayerGFX& seen = *b.AvatarOf(a);
    EXPECT_EQ(seen.primary, 0);
    EXPECT_EQ(seen.secondary, 12);
    EXPECT_TRUE(seen.CurrentWeapon[kRifle]->activeSelf());
    EXPECT_FALSE(seen.CurrentWeapon[kPistol]->activeSelf());

    a.mine->GetComponentInChildren<WeaponManager>(true)->SwitchWeapon();
    Run(10);
    EXPECT_FALSE(seen.onPrimary);
    EXPECT_TRUE(seen.CurrentWeapon[kPistol]->activeSelf());
    EXPECT_FALSE(seen.CurrentWeapon[kRifle]->activeSelf());
    EXPECT_TRUE(a.op().currentGun->activeSelf());
    EXPECT_EQ(a.op().currentGun->name, "Pistol");

    Peer& late = Join("Cy", {-4, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return late.AvatarOf(a) != nullptr; }));
    Run(10);
    EXPECT_EQ(late.AvatarOf(a)->curGunindex, 12);
    EXPECT_TRUE(late.AvatarOf(a)->CurrentWeapon[kPistol]->activeSelf());
}

TEST_F(NetPlayer, KeyFSwapsGunsOutOfSightAndOnlyOnceTheMissionRuns) {
    Peer& a = Join("Ana", {0, 0, 0}, /*gun*/ 0, /*secondary*/ 12);
    Manager& m = *a.tw->FindObjectOfType<Manager>();
    WeaponManager& rack = *a.mine->GetComponentInChildren<WeaponManager>(true);
    Player& op = a.op();
    ASSERT_EQ(rack.shownIndex, 0);
    auto pressF = [&] {
        a.tw.input().SetKey(KeyCode::F, true);
        Frame();
        a.tw.input().SetKey(KeyCode::F, false);
    };

    m.GameStarted = false;
    pressF();
    Run(50);
    EXPECT_EQ(rack.shownIndex, 0);
    EXPECT_FALSE(op.IsAction);

    m.GameStarted = true;
    pressF();
    EXPECT_TRUE(op.IsAction);
    Run(14); // 0.3 s: the other gun is current, still in hand until the hide
    EXPECT_EQ(rack.shownIndex, 12);
    Run(15); // 0.6 s: out of sight
    EXPECT_FALSE(op.currentGun->activeSelf());
    EXPECT_TRUE(op.IsAction);
    Run(15); // 0.9 s: back, drawn
    EXPECT_TRUE(op.currentGun->activeSelf());
    EXPECT_EQ(op.currentGun->name, "Pistol");
    EXPECT_FALSE(op.IsAction);
}

TEST_F(NetPlayer, AGunIndexNoModelExistsForShowsNothingAndBreaksNothing) {
    Peer& a = Join("Ana", {0, 0, 0}, /*gun*/ 40, /*secondary*/ -3);
    Peer& b = Join("Ben", {4, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    // The operator falls back to its first gun; other peers show no model for the unknown index.
    EXPECT_EQ(a.mine->GetComponentInChildren<WeaponManager>(true)->shownIndex, 0);
    EXPECT_TRUE(a.op().currentGun->activeSelf());
    PlayerGFX& seen = *b.AvatarOf(a);
    for (const auto& model : seen.CurrentWeapon) EXPECT_FALSE(model->activeSelf());
    a.mine->GetComponentInChildren<WeaponManager>(true)->SwitchWeapon();
    Run(5);
    for (const auto& model : seen.CurrentWeapon) EXPECT_FALSE(model->activeSelf());
}

TEST_F(NetPlayer, DamageFromAnyPeerLandsOnTheOwnerAndAKickBangsOncePerPeer) {
    Peer& a = Join("Ana", {10, 0, 0});
    Peer& b = Join("Ben", {-4, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    b.AvatarOf(a)->TakeDamage(30);
    Run(5);
    EXPECT_EQ(a.op().health, 70);
    EXPECT_EQ(b.AvatarOf(a)->player->health, 100); // the switched-off copy is not the operator

    // Every peer pushes its own crate; the bang is announced once, by the kicker.
    a.tw.input().SetKey(KeyCode::C, true);
    Frame();
    a.tw.input().SetKey(KeyCode::C, false);
    Run(30);
    EXPECT_EQ(a.AvatarOf(a)->kicks, 1);
    EXPECT_EQ(b.AvatarOf(a)->kicks, 1);
    EXPECT_EQ(a.AvatarOf(a)->doorBangs, 1);
    EXPECT_EQ(b.AvatarOf(a)->doorBangs, 1);
    for (auto& p : peers) EXPECT_GT(p->tw->Find("Crate")->transform().position().z, 1.5f);
}

TEST_F(NetPlayer, AHostilesBulletAndABlastHurtAnOperatorOnlyOnItsOwnersPeerAndOnlyOnce) {
    Peer& host = Join("Ana", {-6, 0, 0});
    Peer& guest = Join("Ben", {4, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    ASSERT_TRUE(host.client().IsMasterClient());

    // The host's hostile fires at the guest: its bullet flies on both peers, and only the guest's copy
    // meets the guest's operator.
    ASSERT_NE(host.rooms->Spawn("Enemies/EnemyBullet", {4, 1.2f, -3}, Quat::Identity()), nullptr);
    ASSERT_TRUE(RunUntil([&] { return guest.tw->Find("EnemyBullet") != nullptr; }));
    ASSERT_TRUE(RunUntil([&] { return !host.tw->Find("EnemyBullet") && !guest.tw->Find("EnemyBullet"); }, 150));
    EXPECT_EQ(guest.op().health, 91) << "one bullet, one blow of 9";
    EXPECT_EQ(host.AvatarOf(guest)->player->health, 100) << "the host's switched-off copy is not the operator";
    EXPECT_EQ(host.op().health, 100);

    // A blast goes off on every peer 3 m from the guest and 10 m from the host.
    for (auto& p : peers) {
        auto r = p->tw.LoadScene(json{{"objects", {{{"name", "Blast"}, {"transform", {{"position", {4, 1, 3}}}},
                                                    {"components", {{{"type", "SoundCamshakeRadius"}}}}}}}},
                                 "Blast", LoadSceneMode::Additive);
        ASSERT_TRUE(r.ok()) << r.FirstError();
    }
    Frame();
    for (auto& p : peers) p->tw->Find("Blast")->GetComponent<SoundCamshakeRadius>()->PlayerDamage(40.0f, 5.0f, false);
    Run(5);
    EXPECT_EQ(guest.op().health, 51);
    EXPECT_EQ(host.AvatarOf(guest)->player->health, 100);
    EXPECT_EQ(host.op().health, 100) << "beyond the blast's reach";
}

TEST_F(NetPlayer, MirroredFireFollowsTheOwnersGunAndStopsForAReload) {
    Peer& a = Join("Ana", {0, 0, 0});
    Peer& b = Join("Ben", {4, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    PlayerGFX& own = *a.AvatarOf(a);
    PlayerGFX& seen = *b.AvatarOf(a);
    own.SetGunVariables(0.1f, 8); // a shotgun's sound: eight pellets a shot
    own.netView->RPC("IsShootTrue", net::RpcTarget::All);
    Run(26);
    EXPECT_GE(seen.shotsShown, 4);
    EXPECT_EQ(seen.tracersShown, 8 * seen.shotsShown);
    EXPECT_EQ(own.tracersShown, 0); // the owner sees its own gun, not the avatar's effects

    own.Reload();
    Run(3);
    const int32_t before = seen.shotsShown;
    Run(45);
    EXPECT_EQ(seen.shotsShown, before) << "no mirrored fire during the reload";
    EXPECT_FALSE(seen.IsShoot);
    own.netView->RPC("IsShootTrue", net::RpcTarget::All);
    Run(15);
    EXPECT_GT(seen.shotsShown, before);
}

TEST_F(NetPlayer, APointAimingPlayersLaserShowsToOthersAndTurnsWhiteUnderNightVision) {
    Peer& a = Join("Ana", {0, 0, 0});
    Peer& b = Join("Ben", {4, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    a.AvatarOf(a)->netView->RPC("IsPointAimTrue", net::RpcTarget::All);
    Run(5);
    LineRenderer& seen = *b.AvatarOf(a)->Laser;
    EXPECT_TRUE(seen.enabled());
    EXPECT_FALSE(a.AvatarOf(a)->Laser->enabled()); // the owner aims through its own gun
    ASSERT_EQ(seen.positions.size(), 2u);
    EXPECT_NEAR((seen.positions[1] - seen.positions[0]).Magnitude(), 50.0f, 0.01f); // nothing in the way
    EXPECT_NE(seen.startColor, Color::White());
    b.op().NVEnabled = true;
    Run(2);
    EXPECT_EQ(seen.startColor, Color::White());
}

TEST_F(NetPlayer, AnAimingPlayersFootstepsComeHalfAsOften) {
    Peer& a = Join("Ana", {0, 0, 0});
    Peer& b = Join("Ben", {4, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    PlayerGFX& seen = *b.AvatarOf(a);
    seen.syncedFloats.clear(); // hold the gait here rather than take the owner's standstill
    auto stepsIn3s = [&] {
        const int32_t before = seen.footsteps;
        for (int i = 0; i < 150; ++i) {
            seen.GFXAnim->SetFloat("moveY", 1.5f);
            Frame();
        }
        return seen.footsteps - before;
    };
    const int32_t walking = stepsIn3s();
    a.AvatarOf(a)->netView->RPC("IsAimTrue", net::RpcTarget::All);
    Run(5);
    const int32_t aiming = stepsIn3s();
    EXPECT_NEAR(walking, 6, 1);
    EXPECT_NEAR(aiming, 3, 1);
}

TEST_F(NetPlayer, OnlyTheOwnerChangesItsAvatarsMirroredState) {
    Peer& a = Join("Ana", {0, 0, 0});
    Peer& b = Join("Ben", {4, 0, 0});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    // Ben claims Ana is down, shooting and holding a gun she has no model for: nobody believes it.
    net::NetworkView& anasView = *b.AvatarOf(a)->netView;
    anasView.RPC("DownedRPC", net::RpcTarget::All);
    anasView.RPC("IsShootTrue", net::RpcTarget::All);
    anasView.RPC("WeaponSwitchRPC", net::RpcTarget::Others, false, 0.1f, 0);
    Run(10);
    for (auto& p : peers) {
        EXPECT_FALSE(p->AvatarOf(a)->Downed);
        EXPECT_FALSE(p->AvatarOf(a)->IsShoot);
        EXPECT_TRUE(p->AvatarOf(a)->onPrimary);
    }
    EXPECT_FALSE(a.op().Downed);
    EXPECT_FALSE(a.tw->FindObjectOfType<Manager>()->GameEnd);
}

TEST_F(NetPlayer, EachCommandKeyMarksItsPointWithItsLabelOnEveryPeerForThreeSeconds) {
    Peer& a = Join("Ana", {0, 0, 0});
    Peer& b = Join("Ben", {3, 0, 5});
    ASSERT_TRUE(RunUntil([&] { return AllSeeAll(); }));
    a.op().ReadyGun();
    Run(60);
    struct Row {
        KeyCode key;
        const char* label; ///< null: no marker
    } rows[] = {
        {KeyCode::U, "Move"}, {KeyCode::I, "Watch"}, {KeyCode::O, "Follow"}, {KeyCode::K, "Stop"},
        // Online there is no teammate: the gadget-2 order marks only a surface it was aimed at, and
        // the view over this open floor meets none.
        {KeyCode::J, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label ? row.label : "gadget 2 at nothing");
        for (auto& p : peers) p->AvatarOf(a)->HasPing = false;
        a.tw.input().SetKey(row.key, true);
        Run(1);
        a.tw.input().SetKey(row.key, false);
        Run(20);
        for (auto& p : peers) {
            PlayerGFX& seen = *p->AvatarOf(a);
            EXPECT_EQ(seen.HasPing, row.label != nullptr);
            if (row.label) {
                EXPECT_EQ(seen.NotificationUIText->text, row.label);
            }
        }
        Run(60); // the hand sign is done and the gun back
    }
    a.tw.input().SetKey(KeyCode::U, true);
    Run(1);
    a.tw.input().SetKey(KeyCode::U, false);
    Run(20);
    ASSERT_TRUE(b.AvatarOf(a)->HasPing);
    Run(140);
    EXPECT_TRUE(b.AvatarOf(a)->HasPing) << "still shown before 3 s";
    Run(20);
    EXPECT_FALSE(b.AvatarOf(a)->HasPing) << "gone after 3 s";
}

} // namespace
