// The game scene as shipped, offline on Food Court, headless: the operator steps into the start room,
// is placed on the map after the intro delay, picks up intelligence, extracts and is paid.
#include <gtest/gtest.h>

#include <memory>

#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "common/DetectObstruction.h"
#include "mission/BagIntel.h"
#include "mission/IntroCutscene.h"
#include "mission/LevelHolder.h"
#include "mission/LevelTutorial.h"
#include "mission/Manager.h"
#include "frontend/ManagerMenu.h"
#include "platform/anim/AnimationService.h"
#include "platform/audio/AudioTypes.h"
#include "platform/fx/FxTypes.h"
#include "platform/nav/Navigation.h"
#include "platform/net/RoomService.h"
#include "platform/physics/PhysicsService.h"
#include "platform/core/Scene.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/RenderTypes.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/UiTypes.h"
#include "player/Player.h"
#include "support/TestWorld.h"
#include "weapons/GunScript.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Plays whole missions in the game's own scenes, from launch or menu to report, restart and
// return. A test first writes launch keys into the in-memory profile, then loads "Game" or "Menu",
// because the choice of map is read from there. It then steps frames until the controller has what
// it needs, and drives the operator or calls the controller directly. The profile also carries
// results back: menu choices, money and games played are checked in it.
struct GameScene {
    // Declared before the world so that it is destroyed after it; the world's services are handed
    // a raw pointer to this store.
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw;

    /// The game's own world, as `kestrel play --headless` builds it, offline; with `rooms`, on that
    /// room client instead.
    explicit GameScene(std::unique_ptr<net::RoomClient> rooms = nullptr, uint64_t seed = 3)
        : tw(TestWorld::Options{seed, true}) {
        // Types and services go in before a test loads a scene, whose objects are built from these
        // types.
        RegisterGameTypes(tw.types());
        GameServiceOptions services;
        services.profile = profile.get();
        services.rooms = std::move(rooms);
        AddGameServices(tw.world(), std::move(services));
    }
    /// Puts the operator's feet at `at`, still.
    void Teleport(Player& p, Vec3 at) {
        // The operator's origin is 1 m above its feet, so a target at y 0 puts the transform at y
        // 1.
        p.transform().SetPosition(at + Vec3{0, 1, 0});
        // Without this, the speed from a fall or a walk would carry the operator off the target on
        // the next step.
        if (Rigidbody* body = p.rb.get()) body->SetVelocity(Vec3{});
    }
    // Tests the condition before each step, so one that already holds costs no frame, and the
    // state after the last step still counts. The condition is evaluated again for the return
    // value, so it must give the same answer when asked twice.
    bool RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) tw.Step(1);
        return done();
    }
};

} // namespace

TEST(GameScene, FoodCourtOfflineFromTheStartRoomToThePaidReport) {
    GameScene g;
    // The first number picks the level: 0 leads to Food Court here, while 50 leads to the tutorial
    // in the last test.
    ManagerMenu::WriteLaunchKeys(*g.profile, 0, 0);
    // A balance other than zero shows later that the pay is added to it and does not replace it.
    g.profile->SetInt("Money", 500);
    // The walk to the bags is the operator's alone: the hostiles are removed at the start.
    g.profile->SetInt("DisableEnemies", 1);
    auto loaded = g.tw.LoadScene(std::string("Game"));
    ASSERT_TRUE(loaded.ok()) << loaded.FirstError();
    Manager* m = g.tw->FindObjectOfType<Manager>();
    ASSERT_TRUE(m);
    // The map and the operator arrive some frames after the scene load returns, so neither may be
    // used before this wait succeeds.
    ASSERT_TRUE(g.RunUntil([&] { return m->levelholder && m->player; }, 100)) << "the map or the operator is missing";
    LevelHolder& map = *m->levelholder;
    EXPECT_EQ(map.gameObject().name, "Food Court");
    EXPECT_TRUE(m->EliminationMode);
    const int32_t bagsNeeded = m->BagsNeeded;
    // The goal is what remains after the host's removals: if a map had 10 bags and 4 were removed,
    // 6 would be needed.
    EXPECT_EQ(bagsNeeded, static_cast<int32_t>(map.Bags.size()) - LevelHolder::Removals(map.BagsDivision, map.Bags.size()));
    g.tw.Step(30);
    // The controller holds the player through another type; a reference cast throws if the object
    // is not a Player, so the test cannot go on with a wrong one.
    Player& op = dynamic_cast<Player&>(*m->player);
    EXPECT_FALSE(m->starting) << "started before anyone stood in the start room";

    g.Teleport(op, m->detectPlayerStartRoom->transform().position());
    ASSERT_TRUE(g.RunUntil([&] { return m->gameStart; }, 10));
    // Starting and being placed are separate steps: the mission has begun, but the operator stays
    // off the map until the intro's delay has run.
    EXPECT_FALSE(m->PlayerOnLevel);
    // The helicopter's set is shown at the map's cutscene position while the intro's delay runs.
    IntroCutscene* intro = g.tw->FindObjectOfType<IntroCutscene>();
    ASSERT_TRUE(intro && intro->IntroCutsceneObject);
    g.tw.RunFor(2.0f);
    EXPECT_TRUE(intro->IntroCutsceneObject->activeInHierarchy());
    EXPECT_EQ(intro->playing, "Food Court");
    // Two of the ten seconds have already been run above, so about eight remain for this wait.
    ASSERT_TRUE(g.RunUntil([&] { return m->PlayerOnLevel; }, 420));  // 10 s intro
    bool atSpawn = false;
    // Any spawn will do, as the test does not fix which one is chosen. The 1 m lift matches the
    // operator's origin, and 5 cm allows for settling.
    for (const Ref<GameObject>& s : map.spawns)
        atSpawn |= Vec3::Distance(op.transform().position(), s->transform().position() + Vec3{0, 1, 0}) < 0.05f;
    EXPECT_TRUE(atSpawn);
    // The gun comes out a second after the operator is placed.
    GunScript* gun = DrawnGun(op);
    ASSERT_TRUE(gun);
    // The pending PointAimAlert call serves as the sign that the gun is out: absent right after
    // placement, present 1.04 s later, just past the one-second draw.
    EXPECT_FALSE(gun->IsInvoking("PointAimAlert"));
    g.tw.RunFor(1.04f);
    EXPECT_TRUE(gun->IsInvoking("PointAimAlert"));
    EXPECT_FALSE(intro->IntroCutsceneObject->activeSelf()) << "the intro's set is still over the map";
    g.tw.Step(10);
    // On a floor at y 0 a standing operator's origin is near y 1, so a value under 0.5 means it
    // has sunk.
    EXPECT_GT(op.transform().position().y, 0.5f) << "fell through the floor";

    // The host's set-up has removed its share of the bags; walk into one that is left.
    BagIntel* bag = nullptr;
    // A bag marked for destruction can still be listed, and walking into it would prove nothing,
    // so those are passed over.
    for (BagIntel* b : g.tw->FindObjectsOfType<BagIntel>())
        if (!b->gameObject().destroyPending()) bag = b;
    ASSERT_TRUE(bag);
    EXPECT_EQ(g.tw->FindObjectsOfType<BagIntel>().size(), static_cast<size_t>(bagsNeeded));
    g.Teleport(op, bag->transform().position());
    ASSERT_TRUE(g.RunUntil([&] { return m->BagsCollected == 1; }, 20));

    m->ExtractNow();
    // The report does not open in the same frame as the extraction, so the test gives it 2.1 s.
    g.tw.RunFor(2.1f);
    ASSERT_TRUE(m->LevelFinishScreen->activeSelf());
    EXPECT_EQ(m->LevelName->text, "Food Court");
    EXPECT_EQ(m->Mission_Complete->text, "Mission Complete : 100 M");
    // 100 for the completed mission and 10 more make 110, and the starting 500 plus 110 gives the
    // 610 checked in the profile.
    EXPECT_EQ(m->MoneyEarned->text, "110 M earned");
    EXPECT_EQ(g.profile->GetInt("Money"), 610);
    EXPECT_EQ(g.profile->GetInt("GamesPlayed"), 1);
}

TEST(GameScene, RestartingPlaysTheMapAgainAndTheMenuEndsTheRoom) {
    GameScene g;
    ManagerMenu::WriteLaunchKeys(*g.profile, 0, 0);
    g.profile->SetInt("DisableEnemies", 1);
    ASSERT_TRUE(g.tw.LoadScene(std::string("Game")).ok());
    Manager* m = g.tw->FindObjectOfType<Manager>();
    ASSERT_TRUE(g.RunUntil([&] { return m->levelholder && m->player; }, 100));
    m->ExtractNow();
    g.tw.RunFor(2.1f);
    ASSERT_TRUE(m->LevelFinishScreen->activeSelf());

    m->RestartNow();
    g.tw.Step(1);
    // The controller must be looked up again, because the old pointer belongs to the scene that
    // the restart replaces.
    m = g.tw->FindObjectOfType<Manager>();
    ASSERT_TRUE(m);
    ASSERT_TRUE(g.RunUntil([&] { return m->levelholder && m->player; }, 100)) << "the map or the operator is missing";
    g.tw.Step(5);
    // Anything left from the first play would make these counts 2.
    EXPECT_EQ(g.tw->FindObjectsOfType<Player>().size(), 1u);
    EXPECT_EQ(g.tw->FindObjectsOfType<LevelHolder>().size(), 1u);
    // The restarted mission must be back at its beginning: not ended, no report showing, and not
    // yet started from the pad.
    EXPECT_FALSE(m->GameEnd || m->LevelFinishScreen->activeSelf() || m->starting);

    m->MainMenu();
    g.tw.Step(3);
    ASSERT_TRUE(g.tw->activeScene());
    EXPECT_EQ(g.tw->activeScene()->buildIndex(), 0);
    EXPECT_FALSE(g.tw->GetService<net::RoomService>()->client().IsConnected());
    // Passing true includes inactive objects, so an operator or map that was merely hidden would
    // be found too.
    EXPECT_TRUE(g.tw->FindObjectsOfType<Player>(true).empty());
    EXPECT_TRUE(g.tw->FindObjectsOfType<LevelHolder>(true).empty());
}

TEST(GameScene, TheMenusStartButtonPlaysTheShownMapOffline) {
    GameScene g;
    // Both stale keys disagree with what the menu shows; the launch has to overwrite them, ending
    // with level 0 and QuickPlay 0.
    g.profile->SetInt("QuickPlay", 1);  // left over from another launch
    g.profile->SetInt("CurrentLevelIndex", 3);
    ASSERT_TRUE(g.tw.LoadScene(std::string("Menu")).ok());
    Button* play = nullptr;
    for (Button* b : g.tw->FindObjectsOfType<Button>())
        if (b->gameObject().name == "StartMission") play = b;
    ASSERT_TRUE(play);
    play->Click();
    Manager* m = nullptr;
    // The lookup is repeated every frame because the click changes scenes. The Menu test rejects a
    // controller that belongs to the menu, and the order of the conditions keeps a null one from
    // being dereferenced.
    ASSERT_TRUE(g.RunUntil([&] { return (m = g.tw->FindObjectOfType<Manager>()) && !m->Menu && m->levelholder; }, 100));
    EXPECT_EQ(m->levelindex, 0);
    EXPECT_EQ(m->levelholder->gameObject().name, "Food Court");
    EXPECT_EQ(g.profile->GetInt("Offline"), 1);
    EXPECT_EQ(g.profile->GetInt("QuickPlay"), 0);
}


TEST(GameScene, TheLobbysSinglePlayerAndTutorialStayOfflineThoughARoomServerCouldBeReached) {
    for (const char* button : {"SinglePlayer", "Tutorial"}) {
        SCOPED_TRACE(button);
        // Every session carries a client that could go online; the menu's choice keeps it home.
        GameScene g(net::RoomClient::CreateEnet());
        g.profile->SetInt("Offline", 0);  // left over from an online launch
        ASSERT_TRUE(g.tw.LoadScene(std::string("Menu")).ok());
        g.tw.Step(1);
        ManagerMenu& menu = *g.tw->FindObjectOfType<ManagerMenu>();
        // Goes through the online lobby first, so the single-player choice has to take the session
        // back offline.
        menu.OpenOnline();
        menu.SinglePlayer();
        if (std::string_view(button) == "Tutorial") menu.Tutorial();
        else menu.StartMission();
        Manager* m = nullptr;
        ASSERT_TRUE(g.RunUntil([&] { return (m = g.tw->FindObjectOfType<Manager>()) && !m->Menu && m->levelholder; }, 100));
        net::RoomClient& client = g.tw->GetService<net::RoomService>()->client();
        // Offline play still happens inside a room, so both must hold; being in a room does not
        // mean being connected to a server.
        EXPECT_TRUE(client.OfflineMode());
        EXPECT_TRUE(client.InRoom());
        EXPECT_EQ(m->levelholder->gameObject().name, std::string_view(button) == "Tutorial" ? "Tutorial" : "Food Court");
        g.tw.Step(2);
        ASSERT_TRUE(m->playersReadytext.get());
        // The start sign gives the solo prompt, which shows that the pad is not waiting for other
        // players.
        EXPECT_EQ(m->playersReadytext->text, "Step here to start");
    }
}

TEST(GameScene, QuickPlayDrawsOnlyAMapThisBuildHasASceneFor) {
    // The seed feeds the world's random draw. One seed could hit a valid map by luck, so eight
    // separate worlds are tried.
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        GameScene g(nullptr, seed);
        g.profile->SetInt("QuickPlay", 1);
        ASSERT_TRUE(g.tw.LoadScene(std::string("Game")).ok());
        Manager* m = g.tw->FindObjectOfType<Manager>();
        // A drawn level without a scene would never set levelholder and would use up the 100
        // frames; the message then names that level.
        ASSERT_TRUE(g.RunUntil([&] { return m->levelholder.get() != nullptr; }, 100)) << "level " << m->levelindex << " never loaded";
        EXPECT_LE(m->levelindex, 9);
    }
}

TEST(GameScene, TheTutorialRunsItsCourseOnClassZeroWithoutATeammateAndReportsAsTraining) {
    GameScene g;
    ManagerMenu::WriteLaunchKeys(*g.profile, 50, 0);
    g.profile->SetInt("CurrentClass", 3);  // 140 health; the tutorial ignores it
    auto loaded = g.tw.LoadScene(std::string("Game"));
    ASSERT_TRUE(loaded.ok()) << loaded.FirstError();
    Manager* m = g.tw->FindObjectOfType<Manager>();
    ASSERT_TRUE(g.RunUntil([&] { return m->levelholder && m->player; }, 100));
    EXPECT_EQ(m->levelholder->gameObject().name, "Tutorial");
    EXPECT_FALSE(m->EliminationMode);
    Player& op = dynamic_cast<Player&>(*m->player);
    // Class 3 would give 140, so 100 shows that the stored class was not applied.
    EXPECT_EQ(op.health, 100);
    g.Teleport(op, m->detectPlayerStartRoom->transform().position());
    ASSERT_TRUE(g.RunUntil([&] { return m->PlayerOnLevel; }, 200)) << "the 2.9 s intro never ended";
    // Passes both when no teammate object exists and when one exists but is switched off.
    EXPECT_FALSE(m->AllyObject && m->AllyObject->activeSelf()) << "a teammate came to the tutorial";

    auto* course = g.tw->FindObjectOfType<LevelTutorial>();
    ASSERT_TRUE(course);
    g.tw.Step(2);
    EXPECT_EQ(op.FlashAmount, 1) << "the course keeps a flashbang in hand";
    // The course ends the mission itself here, without ExtractNow, and must still reach the same
    // report screen with its training texts.
    course->MissionEnd();
    g.tw.RunFor(2.1f);
    ASSERT_TRUE(m->LevelFinishScreen->activeSelf());
    EXPECT_EQ(m->LevelFinishText->text, "Tutorial Complete");
    EXPECT_EQ(m->Mission_Complete->text, "Mission Finished");
    EXPECT_EQ(m->Rank->text, "A");
}
