// Slow-motion adrenaline in the game scene as shipped, offline on Food Court: the whole game slows
// for its 1.2 game seconds and comes back, while the operator walks at its own pace in game time and
// the heads-up display keeps telling the truth.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "common/DetectObstruction.h"
#include "frontend/ManagerMenu.h"
#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "mission/LevelHolder.h"
#include "mission/Manager.h"
#include "platform/net/RoomService.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/UiText.h"
#include "player/Player.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

/// A frame as a window at 60 Hz gives it: the game clock then advances by the time scale's share.
constexpr float kScreenFrame = 1.0f / 60.0f;

struct SlowMotionMission : ::testing::Test {
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw{TestWorld::Options{3, true}};
    Manager* m = nullptr;

    SlowMotionMission() {
        RegisterGameTypes(tw.types());
        GameServiceOptions services;
        services.profile = profile.get();
        AddGameServices(tw.world(), std::move(services));
    }
    bool RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) tw.Frames(1, kScreenFrame);
        return done();
    }
    /// Screen frames until the game clock has moved on by `seconds`.
    void RunGameTime(double seconds) {
        const double until = tw->time().time() + seconds;
        while (tw->time().time() < until) tw.Frames(1, kScreenFrame);
    }
    Player& op() { return dynamic_cast<Player&>(*m->player); }
    /// The operator on the map, gun out, nobody else about.
    void StartOnFoodCourt() {
        ManagerMenu::WriteLaunchKeys(*profile, 0, 0);
        profile->SetInt("DisableEnemies", 1);
        ASSERT_TRUE(tw.LoadScene(std::string("Game")).ok());
        m = tw->FindObjectOfType<Manager>();
        ASSERT_TRUE(m);
        ASSERT_TRUE(RunUntil([&] { return m->levelholder && m->player; }, 300));
        tw.Frames(30, kScreenFrame);
        op().transform().SetPosition(m->detectPlayerStartRoom->transform().position() + Vec3{0, 1, 0});
        ASSERT_TRUE(RunUntil([&] { return m->PlayerOnLevel; }, 60 * 15));
        RunGameTime(1.5); // the gun comes out
        ASSERT_FALSE(op().IsAction);
    }
    /// Game metres per game second walked over the next `seconds` of game time, holding forward.
    float WalkingSpeed(double seconds) {
        tw.input().SetAxis("Vertical", 1.0f);
        RunGameTime(0.3); // up to speed
        const Vec3 from = op().transform().position();
        const double t0 = tw->time().time();
        RunGameTime(seconds);
        const Vec3 d = op().transform().position() - from;
        tw.input().SetAxis("Vertical", 0.0f);
        return std::sqrt(d.x * d.x + d.z * d.z) / float(tw->time().time() - t0);
    }
};

TEST_F(SlowMotionMission, TimeSlowsForItsGameSecondsAndComesBackWhileTheOperatorAndTheHudKeepTrue) {
    StartOnFoodCourt();
    Player& p = op();
    ASSERT_TRUE(p.adrenaline_slowmo_screen) << "the operator's prefab carries the slow-motion overlay";
    p.AdrenalineSlowmo_Key = KeyCode::L; // set in the scene; no ability slot binds it
    const float normal = WalkingSpeed(0.5);
    ASSERT_GT(normal, 1.0f);
    const std::string slot1 = m->Ability1Amount ? m->Ability1Amount->text : "";

    tw.input().SetKey(KeyCode::L, true);
    tw.Frames(1, kScreenFrame);
    tw.input().SetKey(KeyCode::L, false);
    EXPECT_EQ(p.adrenaline_slowmo_amount, 1);
    RunGameTime(2.05);
    ASSERT_FLOAT_EQ(tw->time().timeScale(), 0.3f);
    EXPECT_FLOAT_EQ(tw->time().fixedDeltaTime(), 0.006f);
    EXPECT_TRUE(p.adrenaline_slowmo_screen->activeInHierarchy());

    // A screen second is 0.3 game seconds now; the operator still walks at its pace in game time.
    const double real0 = tw->time().unscaledTime();
    const float slowed = WalkingSpeed(0.6);
    EXPECT_NEAR(slowed, normal, normal * 0.15f);
    EXPECT_GT(tw->time().unscaledTime() - real0, 2.5) << "0.9 game seconds took about 3 on screen";
    p.TakeDamage(10);
    tw.Frames(2, kScreenFrame);
    ASSERT_TRUE(p.hpText);
    EXPECT_EQ(p.hpText->text, std::to_string(int(p.health))) << "the health shown follows a hit in slow motion";

    RunGameTime(0.5);
    EXPECT_FLOAT_EQ(tw->time().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(tw->time().fixedDeltaTime(), 0.02f);
    EXPECT_FALSE(p.adrenaline_slowmo);
    EXPECT_FALSE(p.adrenaline_slowmo_screen->activeInHierarchy());
    EXPECT_NEAR(WalkingSpeed(0.5), normal, normal * 0.15f);
    RunGameTime(1.5);
    if (m->Ability1Amount) {
        EXPECT_EQ(m->Ability1Amount->text, slot1) << "the slots count only the kit";
    }
    EXPECT_FALSE(p.IsAction) << "the gun is back";
}

} // namespace
