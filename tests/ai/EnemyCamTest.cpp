// The map's security cameras: the blinking light, and a shot or a blast taking the camera down on
// every peer, with the map's traps reported the same way.
#include <gtest/gtest.h>

#include "../weapons/OperatorPeers.h"
#include "ai/EnemyCam.h"
#include "support/DailyMissions.h"
#include "weapons/WireTrap.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

constexpr int kTrapHandled = 5;

/// What a map holds of them: one camera and one wire trap, each with its own scene view.
json MapObjects() {
    // Each peer loads this same description, so the camera's view is 60 and the trap's 61
    // everywhere. The ids must differ from each other and match across peers for a report to reach
    // the right object.
    return json::array({{{"name", "Camera"}, {"prefab", "Level/SecurityCamera"},
                         {"transform", {{"position", {0, 2.5, 8}}, {"rotation", {0, 180, 0}}}},
                         {"overrides", {{"Camera Body/@NetworkView/view_id", 60}}}},
                        {{"name", "Trap"}, {"prefab", "Level/WireTrap"}, {"transform", {{"position", {4, 0, 8}}}},
                         {"overrides", {{"@NetworkView/view_id", 61}}}},
                        DailyMissions({kTrapHandled})});
}

// Loads the map on top of every peer's running scene, then runs a little so the objects are
// started before a test uses them.
struct MapOnPeers : FourOperatorPeers {
    MapOnPeers() {
        for (auto& p : peers) {
            auto r = p->tw.LoadScene(json{{"objects", MapObjects()}}, "Map", LoadSceneMode::Additive);
            EXPECT_TRUE(r.ok()) << r.FirstError();
        }
        Run(5);
    }
    // Both accessors take the first object of their type, which is unambiguous only while the map
    // holds one camera and one trap.
    static EnemyCam& cam(OperatorPeer& p) { return *p.All<EnemyCam>().at(0); }
    static WireTrap& trap(OperatorPeer& p) { return *p.All<WireTrap>().at(0); }
    static bool CameraUp(OperatorPeer& p) { return cam(p).ParentObject->activeInHierarchy(); }
};

} // namespace

TEST_F(MapOnPeers, ACameraShotOnOnePeerGoesOnEveryPeerAndASecondShotChangesNothing) {
    OperatorPeer& shooter = *peers[2];
    // Called twice before anything runs, so the second call meets a camera whose report has not
    // come back yet.
    cam(shooter).Disable();
    cam(shooter).Disable();
    EXPECT_TRUE(cam(shooter).Disabled);
    ASSERT_TRUE(RunUntil([&] {
        for (auto& p : peers)
            if (CameraUp(*p)) return false;
        return true;
    }));
    // Disabled marks the peer that reported the shot, while the others only see the camera go. It
    // is therefore expected to be true on the shooter alone.
    for (auto& p : peers)
        EXPECT_EQ(cam(*p).Disabled, p.get() == &shooter) << "only the shooter's peer reported it";
}

TEST_F(MapOnPeers, ATrapSetOffOnOnePeerGoesOffOnEveryPeerAndEachCountsItOnce) {
    std::vector<size_t> before;
    for (auto& p : peers) before.push_back(DailyReports(p->tw.world()).size());
    // Two peers see it tripped in the same frame.
    trap(*peers[1]).Explode();
    trap(*peers[3]).Explode();
    ASSERT_TRUE(RunUntil([&] {
        for (auto& p : peers)
            if (!trap(*p).exploded) return false;
        return true;
    }));
    // The wait goes on after all traps have gone off, so the second peer's report has time to
    // arrive and a double count would show.
    Run(20);
    for (size_t i = 0; i < peers.size(); ++i) {
        EXPECT_FALSE(trap(*peers[i]).gameObject().activeInHierarchy());
        // The count is compared with the one taken before, so reports already present do not
        // matter; two explosions must add exactly one.
        EXPECT_EQ(DailyReports(peers[i]->tw.world()).size(), before[i] + 1);
    }
}

TEST_F(MapOnPeers, AKnifedTrapIsDisarmedOnEveryPeer) {
    trap(*peers[0]).Disable();
    ASSERT_TRUE(RunUntil([&] {
        for (auto& p : peers)
            if (!trap(*p).disabled) return false;
        return true;
    }));
    for (auto& p : peers) {
        EXPECT_FALSE(trap(*p).exploded);
        EXPECT_FALSE(trap(*p).PlayerDetect->gameObject().activeSelf()) << "its wire no longer trips";
    }
}

// The light comes on at 1.0 s and goes off at 1.1 s, then again from 4.0 s to 4.1 s. The rows
// sample just before, during and after each blink.
TEST(SecurityCamera, BlinksFirstOneSecondAfterLoadingForATenthOfASecondEveryThreeSeconds) {
    TestWorld tw{TestWorld::Options{1, true}};
    RegisterGameTypes(tw.types());
    auto r = tw.LoadScene(json{{"objects", {{{"name", "Camera"}, {"prefab", "Level/SecurityCamera"}}}}});
    ASSERT_TRUE(r.ok()) << r.FirstError();
    GameObject& light = *tw->FindObjectsOfType<EnemyCam>(true).at(0)->LightEffect.get();
    struct Row {
        float at;
        bool on;
    };
    float t = 0.0f;
    for (const Row& row : {Row{0.9f, false}, Row{1.04f, true}, Row{1.14f, false}, Row{3.9f, false}, Row{4.04f, true},
                           Row{4.2f, false}}) {
        // Times in the rows count from loading, so each run covers only the difference: 0.9 s,
        // then 0.14 s, then 0.1 s.
        tw.RunFor(row.at - t);
        t = row.at;
        EXPECT_EQ(light.activeSelf(), row.on) << "at " << row.at << " s";
    }
}
