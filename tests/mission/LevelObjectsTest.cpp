// One peer: the wire identity of level objects, the host's set-up, the mission-start look and the
// out-of-bounds volume.
#include <gtest/gtest.h>

#include "MissionFixture.h"
#include "mission/LevelHolder.h"
#include "mission/Manager.h"
#include "mission/NetObjectDestroy.h"
#include "mission/NetObjectManager.h"
#include "platform/render/Display.h"
#include "platform/render/Light.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderService.h"
#include "platform/render/RenderSettings.h"
#include "platform/core/Reflect.h"
#include "player/Player.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Equality here rests on these six fields alone, so a difference in some other part of the
// material passes unnoticed unless it is added to the list.
bool SameSky(const SkyMaterial& a, const SkyMaterial& b) {
    return a.mode == b.mode && a.zenith == b.zenith && a.horizon == b.horizon && a.ground == b.ground &&
           a.stars == b.stars && a.exposure == b.exposure;
}

/// The sounds asked of a sound player that has none, oldest first.
std::vector<std::string> SoundsPlayed(const LogCapture& log) {
    std::vector<std::string> names;
    for (const std::string& m : log.messages()) {
        // Takes the name from between the two fixed parts: in "Sound: Ambience not found!" the
        // head starts at 0 and is 7 long, the tail starts at 15, so the 8 characters from 7 on
        // give "Ambience". Messages without both parts are skipped, which makes this depend on the
        // exact wording of the log.
        const std::string head = "Sound: ", tail = " not found!";
        const size_t at = m.find(head), end = m.rfind(tail);
        if (at != std::string::npos && end != std::string::npos && end > at) names.push_back(m.substr(at + head.size(), end - at - head.size()));
    }
    return names;
}

/// Sits beside the network object manager and records the indices its remote calls carry.
class WireSpy : public Component {
public:
    std::vector<int32_t> destroyed, deactivated;
    void DestroyObjectNewRPC(int32_t i) { destroyed.push_back(i); }
    void DeactivateObjectNewRPC(int32_t i) { deactivated.push_back(i); }
    static void Reflect(TypeInfo<WireSpy>& t) {
        // The calls find their receiver by name, so these strings must stay equal to the names the
        // network object manager's calls use, or the lists stay empty.
        t.rpc("DestroyObjectNewRPC", &WireSpy::DestroyObjectNewRPC);
        t.rpc("DeactivateObjectNewRPC", &WireSpy::DeactivateObjectNewRPC);
    }
};

// Each test gets a fresh peer, but a test that loads several maps reuses it, so profile values
// carry over from one load to the next. The accessors look their object up by name on every call
// and dereference it unchecked; a reference kept from one map must not be used after the next
// LoadMap.
struct LevelWorld : ::testing::Test {
    MissionPeer peer;
    LevelWorld() { peer.tw.Register<WireSpy>(); }
    // Builds the scene as JSON, adjusts it, loads it and runs one frame. The position in the array
    // is what the order tests vary, so extras go behind the map's own objects, and behind the
    // controller too when that was moved.
    void LoadMap(const MapSpec& m, json extra = json::array(), bool managerLast = false) {
        json objects = MapObjects(m);
        if (managerLast) {
            objects.push_back(objects[0]);  // the controller stand-ins come first in MapObjects
            // Erasing after the copy shifts the others down without changing their relative order:
            // M, A, B becomes A, B, M.
            objects.erase(0);
        }
        // The loop goes by reference because the spy has to be written into the scene itself
        // before it is loaded.
        for (json& o : objects)
            if (o["name"] == "NetObjects") o["components"].push_back({{"type", "WireSpy"}});
        for (const json& o : extra) objects.push_back(o);
        peer.Load(objects);
        peer.tw.Step(1);
    }
    Manager& manager() { return *peer.Get<Manager>("Manager"); }
    NetObjectManager& objects() { return *peer.Get<NetObjectManager>("NetObjects"); }
    WireSpy& spy() { return *peer.Get<WireSpy>("NetObjects"); }
};

} // namespace

TEST_F(LevelWorld, ListPositionsNameTheObjectsWhicheverWakesFirst) {
    // The last order also builds the mission controller after the holder.
    for (bool objectsFirst : {true, false}) {
        SCOPED_TRACE(objectsFirst ? "object manager first" : "holder first, controller last");
        // The second pass reverses both orders at once: the holder comes before the object manager
        // and the controller comes after both.
        LoadMap({.enemies = 6, .bags = 3, .traps = 2, .objectsFirst = objectsFirst}, json::array(), !objectsFirst);
        ASSERT_EQ(objects().AllPVDestroys.size(), 9u);
        ASSERT_EQ(objects().AllPVSetActiveFalse.size(), 2u);
        // Hostiles take the first positions and bags follow, so with 6 hostiles Enemy5 is at 5 and
        // Bag0 at 6, the two sides of the seam. Traps count from 0 in a list of their own.
        EXPECT_EQ(objects().AllPVDestroys[5].get(), peer.Get<NetObjectDestroy>("Enemy5"));
        EXPECT_EQ(objects().AllPVDestroys[6].get(), peer.Get<NetObjectDestroy>("Bag0"));
        EXPECT_EQ(objects().AllPVSetActiveFalse[1].get(), peer.Get<NetObjectDestroy>("Trap1"));
        EXPECT_EQ(manager().levelholder.get(), peer.Get<LevelHolder>("Food Court"));
        EXPECT_EQ(manager().EnemiesKilledNeeded, 6);
    }
}

TEST_F(LevelWorld, RemovalsSendListPositionsAndStaleOrForeignIndicesAreIgnored) {
    // The stray has the same component as the listed objects but belongs to neither list, which is
    // why the sizes below remain 6 + 3 and 2.
    LoadMap({.enemies = 6, .bags = 3, .traps = 2}, json::array({{{"name", "Stray"}, {"components", {{{"type", "NetObjectDestroy"}}}}}}));
    ASSERT_EQ(objects().AllPVDestroys.size(), 9u);
    ASSERT_EQ(objects().AllPVSetActiveFalse.size(), 2u);
    EXPECT_EQ(objects().AllPVDestroys[7].get(), peer.Get<NetObjectDestroy>("Bag1"));

    LogCapture log(log::Level::Debug);
    peer.Get<NetObjectDestroy>("Bag1")->DestroyObjectNow();
    peer.Get<NetObjectDestroy>("Bag1")->DestroyObjectNow();  // same frame: still there, already going
    peer.Get<NetObjectDestroy>("Trap1")->Deactivate();
    peer.Get<NetObjectDestroy>("Stray")->DestroyObjectNow();
    // Bag1 is entry 6 + 1 = 7. Both requests go out because no frame has passed between them; the
    // repeat is caught on the receiving side, which logs it once. The stray has no position to
    // send and adds nothing here.
    EXPECT_EQ(spy().destroyed, (std::vector<int32_t>{7, 7}));
    EXPECT_EQ(spy().deactivated, (std::vector<int32_t>{1}));
    EXPECT_EQ(log.Count("already gone"), 1);
    EXPECT_EQ(log.Count("\"Stray\" is not a listed level object"), 1);
    peer.tw.Step(1);

    // Indices another peer may send for entries this peer no longer has, or never had.
    for (int32_t i : {7, 9, -1, 1000}) objects().CallMethod("DestroyObjectNewRPC", {i});
    objects().CallMethod("DeactivateObjectNewRPC", {int32_t{2}});
    peer.tw.Step(1);
    EXPECT_EQ(log.Count("already gone"), 2);
    EXPECT_EQ(log.Count("outside"), 4);

    EXPECT_EQ(peer.Present(Names("Enemy", 6)), Names("Enemy", 6));
    // Trap1 is missing from this result just as the destroyed Bag1 is, so the checks after it are
    // needed to tell a deactivated object from a destroyed one.
    EXPECT_EQ(peer.Present({"Bag0", "Bag1", "Bag2", "Trap0", "Trap1", "Stray"}),
              (std::vector<std::string>{"Bag0", "Bag2", "Trap0", "Stray"}));
    ASSERT_NE(objects().AllPVSetActiveFalse[1].get(), nullptr);  // deactivated, not destroyed
    EXPECT_FALSE(objects().AllPVSetActiveFalse[1]->gameObject().activeSelf());
}

TEST_F(LevelWorld, SetupRemovesEachDivisionAndTheObjectiveCountsWhatIsLeft) {
    struct Case {
        const char* what;
        MapSpec map;
        bool disableEnemies;
        size_t enemies, bags, traps;  // objects left in the scene
        int32_t killsNeeded, bagsNeeded;
    };
    // The number removed is count times division, cut down to a whole number and held between zero
    // and the count: 10 * 0.25 = 2.5 removes 2 and leaves 8, 3 * 0.5 = 1.5 removes 1 and leaves 2,
    // and 5 * 2.0 = 10 removes just the 5 there are.
    const Case cases[] = {
        {"quarter of ten hostiles is two", {.enemies = 10, .bags = 4, .traps = 3, .enemyDivision = 0.25f,
                                            .bagsDivision = 0.5f, .trapsDivision = 0.5f}, false, 8, 2, 2, 8, 2},
        {"every hostile goes, the objective stays", {.enemies = 10, .bags = 4, .traps = 3, .enemyDivision = 0.25f,
                                                     .bagsDivision = 0.5f, .trapsDivision = 0.5f}, true, 0, 2, 2, 8, 2},
        {"a division above one empties the list", {.enemies = 5, .bags = 2, .traps = 3, .enemyDivision = 2.0f,
                                                   .bagsDivision = 1.5f, .trapsDivision = 2.0f}, false, 0, 0, 0, 0, 0},
        {"a negative division removes nothing", {.enemies = 3, .bags = 2, .traps = 1, .enemyDivision = -0.5f,
                                                 .bagsDivision = 0.0f, .trapsDivision = -1.0f}, false, 3, 2, 1, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written on every pass, since the profile outlives the map and the 1 of the second case
        // would otherwise reach the later ones. It is set before the load so that the new map
        // starts with it.
        peer.profile->SetInt("DisableEnemies", c.disableEnemies ? 1 : 0);
        LoadMap(c.map);
        // The objective already has its reduced counts here, before the explicit SetupObjects call
        // below removes anything for this check.
        EXPECT_EQ(manager().EnemiesKilledNeeded, c.killsNeeded);
        EXPECT_EQ(manager().BagsNeeded, c.bagsNeeded);
        EXPECT_TRUE(manager().EliminationMode);

        auto& holder = *peer.Get<LevelHolder>(c.map.name);
        EXPECT_EQ(manager().levelholder.get(), &holder);
        holder.SetupObjects();
        peer.tw.Step(1);
        // Present filters the full list of original names, so the size counts the survivors
        // without fixing which ones were taken.
        EXPECT_EQ(peer.Present(Names("Enemy", c.map.enemies)).size(), c.enemies);
        EXPECT_EQ(peer.Present(Names("Bag", c.map.bags)).size(), c.bags);
        EXPECT_EQ(peer.Present(Names("Trap", c.map.traps)).size(), c.traps);
        // Removed entries leave the lists; the hostiles removed by the profile switch stay listed.
        EXPECT_EQ(holder.Enemies.size(), c.disableEnemies ? size_t{8} : c.enemies);
        EXPECT_EQ(holder.Bags.size(), c.bags);
        EXPECT_EQ(holder.Traps.size(), c.traps);
        // The wire lists keep every entry, so indices sent later still name the same objects.
        EXPECT_EQ(objects().AllPVDestroys.size(), size_t(c.map.enemies + c.map.bags));
    }
}

TEST_F(LevelWorld, TheMissionStartLookIsAppliedOnceWhenTheMissionRuns) {
    struct Case {
        const char* map;
        int32_t night;
        std::vector<std::string> sounds;
        Color ambient;
        SkyMaterial sky;
    };
    const Color day{0.5f, 0.4f, 0.3f, 1}, dark{0.1f, 0.1f, 0.1f, 1};
    SkyMaterial desert;  // the map's own day sky
    desert.zenith = {1, 0, 0, 1};
    const SkyMaterial night = SkyMaterial::Night();
    // Sound, ambient and sky are chosen separately: Food Court is silent by night while Plane
    // still has its sound, and Subway has the night sky even by day but keeps the day's ambient
    // colour.
    const Case cases[] = {
        {"Food Court", 0, {"Ambience"}, day, desert},
        {"Food Court", 1, {}, dark, night},
        {"Plane", 1, {"AmbiencePlane"}, dark, night},
        {"Ship", 0, {"AmbienceShip"}, day, desert},
        {"Subway", 0, {"AmbienceSubway"}, day, night},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.map) + (c.night ? " by night" : " by day"));
        LoadMap({.name = c.map});
        // Set after the load, which brings a new controller, and before gameStart, when the look
        // is chosen.
        manager().nightmode = c.night;
        auto& look = *peer.Get<RenderSettings>("Manager");
        // The controller's sound player has no sounds here, so each play names itself in the log.
        LogCapture log;
        // Frames before the mission starts must leave both sound and sky alone.
        peer.tw.Step(2);
        EXPECT_TRUE(SoundsPlayed(log).empty());
        EXPECT_TRUE(SameSky(look.skybox, SkyMaterial::Day()));

        manager().gameStart = true;
        peer.tw.Step(3);
        EXPECT_TRUE(peer.Get<LevelHolder>(c.map)->Started);
        // Three frames have run, so a look applied on each of them would list its sound three
        // times and fail this comparison.
        EXPECT_EQ(SoundsPlayed(log), c.sounds);
        EXPECT_EQ(look.ambientColor, c.ambient);
        EXPECT_TRUE(SameSky(look.skybox, c.sky));
    }
    // Relies on Subway being the last case, as its map is the one still loaded; a case added
    // behind it would break this lookup.
    peer.Get<LevelHolder>("Subway")->NightVisionOn();
    EXPECT_EQ(peer.Get<RenderSettings>("Manager")->ambientColor, (Color{0.607f, 0.607f, 0.607f, 1}));
}

TEST_F(LevelWorld, ByNightTheSunIsAFaintMoonAndTheLampsKeepTheirLight) {
    for (int32_t night : {0, 1}) {
        SCOPED_TRACE(night ? "by night" : "by day");
        const json lights = {
            {{"name", "Sun"}, {"components", {{{"type", "Light"}, {"lightType", "Directional"}, {"intensity", 0.8}}}}},
            {{"name", "Lamp"}, {"components", {{{"type", "Light"}, {"lightType", "Point"}, {"intensity", 1.2}}}}}};
        LoadMap({.name = "Food Court"}, lights);
        manager().nightmode = night;
        manager().gameStart = true;
        peer.tw.Step(3);
        const LightDesc& sun = peer.Get<Light>("Sun")->desc;
        const LevelHolder& holder = *peer.Get<LevelHolder>("Food Court");
        // The expected values come from the holder's own fields, so retuning the moon does not
        // break the test.
        EXPECT_FLOAT_EQ(sun.intensity, night ? 0.8f * holder.nightSunScale : 0.8f);
        EXPECT_EQ(sun.color, night ? holder.nightSunColor : Color::White());
        EXPECT_FLOAT_EQ(peer.Get<Light>("Lamp")->desc.intensity, 1.2f);
        // The look is applied once: a later frame does not dim the moon again.
        peer.tw.Step(3);
        // A second application by night would give 0.8 times the scale squared.
        EXPECT_FLOAT_EQ(peer.Get<Light>("Sun")->desc.intensity, night ? 0.8f * holder.nightSunScale : 0.8f);
    }
}

TEST(LevelLook, GoesToTheSettingsTheFrameIsDrawnWith) {
    // Renderer and display are declared before the peer so that they are destroyed after the world
    // whose render service was given them.
    NullRenderer renderer;
    Display display;
    MissionPeer peer;
    auto& render = peer.tw->AddService<RenderService>(renderer, display);
    // The game scene has its own settings; the map's, enabled later, are the ones drawn with.
    ASSERT_TRUE(peer.tw.LoadScene(json{{"objects", {{{"name", "Backdrop"}, {"components", {{{"type", "RenderSettings"}}}}}}}}, "Game").ok());
    // Additive loading keeps the first scene, so two RenderSettings exist side by side and the
    // last check still finds Backdrop.
    auto r = peer.tw.LoadScene(json{{"objects", MapObjects({})}}, "Map", LoadSceneMode::Additive);
    ASSERT_TRUE(r.ok()) << r.FirstError();
    peer.tw.Step(1);
    ASSERT_EQ(render.activeSettings(), peer.Get<RenderSettings>("Manager"));
    peer.Get<Manager>("Manager")->gameStart = true;
    peer.tw.Step(1);
    EXPECT_EQ(peer.Get<RenderSettings>("Manager")->ambientColor, (Color{0.5f, 0.4f, 0.3f, 1}));
    EXPECT_EQ(peer.Get<RenderSettings>("Backdrop")->ambientColor, (Color{0.35f, 0.37f, 0.42f, 1}));  // untouched
}

TEST_F(LevelWorld, FallingOutOfTheMapKillsTheOperatorEachTimeItEnters) {
    json voidVolume = {{"name", "Void"}, {"transform", At({0, -50, 0})},
                       {"components", {{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", {20, 4, 20}}},
                                       {{"type", "OutOfBoundTrigger"}}}}};
    // The crate is a copy of an operator with another name and tag, so it can enter the volume
    // like one without being taken for the operator.
    json crate = Operator({6, 0, 0});
    crate["name"] = "Crate";
    crate["tag"] = "Untagged";
    LoadMap({}, json::array({voidVolume, Operator({0, 0, 0}, true), crate}));
    auto& op = *peer.Get<Player>("Operator");
    // The volume is centred at y -50 and spans -52 to -48, and -10 to 10 in x, so the crate at x 3
    // is well inside it.
    peer.Find("Crate")->transform().SetPosition({3, -50, 0});
    peer.tw.Step(3);
    EXPECT_EQ(op.health, 100);

    for (int fall = 0; fall < 2; ++fall) {
        SCOPED_TRACE(fall);
        // The first fall leaves health at 0, so it is refilled for the second to show. The return
        // to the origin also takes the operator out of the volume, which makes the next move a new
        // entry.
        op.health = 100;
        peer.Find("Operator")->transform().SetPosition({0, -50, 0});
        peer.tw.Step(3);
        // Health stops at 0 instead of going to 100 - 500 = -400.
        EXPECT_EQ(op.health, 0);  // 500 damage
        EXPECT_EQ(peer.Find("Operator")->transform().position(), (Vec3{0, 0, 0}));  // its last safe place
    }
}
