/*
 * Walks agents over baked test meshes and checks what NavCrowd reports about them. A test adds
 * agents, gives them destinations and steps the crowd by a fixed time, reading position, velocity
 * and remaining distance between steps. The fixture supplies a courtyard with a wall across the
 * direct route, so a straight line and a real path differ clearly in length.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NavTestScenes.h"
#include "platform/nav/NavCrowd.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Fifty steps make one second, so 100 steps below mean two seconds of walking.
constexpr float kStep = 0.02f;

class NavCrowdTest : public ::testing::Test {
protected:
    // Declared before the crowd, so it is destroyed after it: the crowd is handed a pointer to
    // this mesh.
    NavMesh mesh = BakeOrDie(WallGeometry(), "Courtyard");
    NavCrowd crowd{16, 1.0f};

    void SetUp() override { crowd.SetMesh(&mesh); }

    /// Steps until `done` or `maxSteps`; returns the steps taken.
    template <class F> int StepUntil(F done, int maxSteps) {
        // `done` is asked before each update, so it also sees the starting state. A result of
        // maxSteps means it was never seen to hold, which is why callers compare against the
        // limit.
        for (int i = 0; i < maxSteps; ++i) {
            if (done()) return i;
            crowd.Update(kStep);
        }
        return maxSteps;
    }
};

// Tests the agent's centre on the ground plane, without its radius.
bool InsideWall(const Vec3& p) { return std::fabs(p.x) < kWallHalfThickness && std::fabs(p.z) < kWallHalfLength; }

} // namespace

TEST_F(NavCrowdTest, AgentWalksAroundTheWallAndArrives) {
    NavAgentId id = crowd.AddAgent({-5, 0, 0}, {}, "Guard");
    ASSERT_TRUE(crowd.IsOnNavMesh(id));
    ASSERT_TRUE(crowd.SetDestination(id, {5, 0, 0}));
    EXPECT_TRUE(crowd.PathPending(id));
    EXPECT_NEAR(crowd.RemainingDistance(id), 10.0f, 0.01f); // straight line while pending

    // Minus one marks "not taken yet", so that only the first distance measured along a real path
    // is kept.
    float firstPathDistance = -1.0f;
    float maxSpeed = 0.0f;
    int steps = StepUntil(
        [&] {
            Vec3 p = crowd.Position(id);
            EXPECT_FALSE(InsideWall(p)) << p.x << "," << p.z;
            maxSpeed = std::max(maxSpeed, crowd.Velocity(id).Magnitude());
            if (firstPathDistance < 0 && crowd.HasPath(id)) firstPathDistance = crowd.RemainingDistance(id);
            return crowd.HasPath(id) && crowd.RemainingDistance(id) < 0.05f && crowd.Velocity(id) == Vec3{};
        },
        2000);
    ASSERT_LT(steps, 2000);
    // From -5, 0 to a point 6 m along the wall's line is sqrt(25 + 36), about 7.8 m, and the same
    // again to 5, 0. The way round is thus over 15.6 m, against 10 m straight through.
    EXPECT_GT(firstPathDistance, 2.0f * std::sqrt(25.0f + 36.0f)); // the path, not the line through the wall
    EXPECT_LE(maxSpeed, crowd.Params(id).speed + 1e-3f);
    EXPECT_NEAR(crowd.Position(id).x, 5, 0.1f);
    EXPECT_NEAR(crowd.Position(id).z, 0, 0.1f);
    EXPECT_FALSE(crowd.PathPending(id));
    EXPECT_LT(Vec3::Distance(crowd.Destination(id), {5, 0, 0}), kMeshHeightSlack);
    // It took about as long as walking the path at full speed.
    EXPECT_LT(steps * kStep, firstPathDistance / crowd.Params(id).speed + 3.0f);
}

TEST_F(NavCrowdTest, StoppingDistanceEndsTheWalkThatFarFromTheDestination) {
    for (float stop : {0.0f, 1.0f, 3.0f}) {
        NavAgentParams params;
        params.stoppingDistance = stop;
        NavAgentId id = crowd.AddAgent({-8, 0, 8}, params, "Runner");
        ASSERT_TRUE(crowd.SetDestination(id, {-8, 0, -8}));
        // HasPath is needed because the velocity is also zero before the agent sets off, which
        // would end the loop at once.
        StepUntil([&] { return crowd.HasPath(id) && crowd.Velocity(id) == Vec3{}; }, 1500);
        float left = crowd.RemainingDistance(id);
        // Braking from full speed carries it a little past the stopping distance, never back to the goal.
        EXPECT_LE(left, stop + 0.06f) << stop;
        // With a stopping distance of 0 the bound would be -1 and prove nothing.
        if (stop > 0) {
            EXPECT_GT(left, stop - 1.0f) << stop;
        }
        EXPECT_TRUE(crowd.HasDestination(id));
        // Each round uses the same start and goal, so an agent left standing there would be in the
        // way of the next.
        crowd.RemoveAgent(id);
    }
}

TEST_F(NavCrowdTest, StoppedAgentHaltsKeepsItsPathAndResumes) {
    NavAgentId id = crowd.AddAgent({-8, 0, 8}, {}, "Ally");
    ASSERT_TRUE(crowd.SetDestination(id, {8, 0, 8}));
    // A condition that is never true makes this run exactly 50 steps, one second.
    StepUntil([] { return false; }, 50);
    crowd.SetStopped(id, true);
    EXPECT_TRUE(crowd.IsStopped(id));
    StepUntil([] { return false; }, 100);
    EXPECT_EQ(crowd.Velocity(id), Vec3{});
    Vec3 held = crowd.Position(id);
    float left = crowd.RemainingDistance(id);
    StepUntil([] { return false; }, 20);
    // Compared exactly, since a stopped agent must not even creep.
    EXPECT_EQ(crowd.Position(id), held);
    EXPECT_TRUE(crowd.HasPath(id));
    EXPECT_NEAR(crowd.RemainingDistance(id), left, 1e-4f);

    crowd.SetStopped(id, false);
    // No new destination is given: the one set before the stop has to be enough.
    int steps = StepUntil([&] { return crowd.RemainingDistance(id) < 0.05f; }, 1500);
    EXPECT_LT(steps, 1500);
}

TEST_F(NavCrowdTest, WarpMovesAtOnceAndKeepsTheDestination) {
    NavAgentId id = crowd.AddAgent({-8, 0, -8}, {}, "Ally");
    ASSERT_TRUE(crowd.SetDestination(id, {8, 0, -8}));
    StepUntil([] { return false; }, 10);
    ASSERT_TRUE(crowd.Warp(id, {6, 0.5f, -8}));
    EXPECT_NEAR(crowd.Position(id).x, 6, 1e-3f);
    EXPECT_NEAR(crowd.Position(id).y, 0, kMeshHeightSlack); // onto the mesh
    EXPECT_EQ(crowd.Velocity(id), Vec3{});
    int steps = StepUntil([&] { return crowd.HasPath(id) && crowd.RemainingDistance(id) < 0.05f; }, 1000);
    // The warp lands 2 m from the goal. Walking the original 16 m would not fit into 2.5 seconds.
    EXPECT_LT(steps * kStep, 2.5f); // 2 m to go, not 16

    WarningLog warnings;
    // This point is off the mesh. The warp must fail, name the agent in the warning and leave it
    // where it stood.
    EXPECT_FALSE(crowd.Warp(id, {50, 0, 50}));
    EXPECT_TRUE(warnings.Mentions("'Ally'"));
    EXPECT_NEAR(crowd.Position(id).x, 8, 0.1f);
}

TEST_F(NavCrowdTest, DisabledAgentLeavesTheCrowdAndComesBackWhereItWas) {
    NavAgentId id = crowd.AddAgent({-3, 0, 0}, {}, "Door guard");
    ASSERT_TRUE(crowd.SetDestination(id, {-3, 0, 8}));
    crowd.SetEnabled(id, false);
    EXPECT_FALSE(crowd.IsEnabled(id));
    EXPECT_FALSE(crowd.IsOnNavMesh(id));
    // Disabling drops the destination and refuses new ones, so it has to be set again after the
    // agent is enabled.
    EXPECT_FALSE(crowd.HasDestination(id));
    EXPECT_FALSE(crowd.SetDestination(id, {-3, 0, 8}));
    StepUntil([] { return false; }, 50);
    EXPECT_LT(Vec3::Distance(crowd.Position(id), {-3, 0, 0}), kMeshHeightSlack);

    crowd.SetEnabled(id, true);
    EXPECT_TRUE(crowd.IsOnNavMesh(id));
    EXPECT_NEAR(crowd.Position(id).z, 0, 1e-3f);
    EXPECT_TRUE(crowd.SetDestination(id, {-3, 0, 8}));
}

TEST_F(NavCrowdTest, BadInputNeitherCrashesNorSpreadsNaN) {
    const float nan = std::nanf("");
    WarningLog warnings;
    EXPECT_FALSE(crowd.AddAgent({nan, 0, 0}, {}, "Ghost").valid());
    EXPECT_TRUE(warnings.Mentions("'Ghost'"));

    NavAgentParams badParams;
    badParams.speed = nan;
    badParams.acceleration = -4.0f;
    NavAgentId id = crowd.AddAgent({-5, 0, 0}, badParams, "Sniper");
    ASSERT_TRUE(id.valid());
    // Bad values are replaced by the defaults field by field, and the agent is still created.
    EXPECT_EQ(crowd.Params(id).speed, NavAgentParams{}.speed);
    EXPECT_EQ(crowd.Params(id).acceleration, NavAgentParams{}.acceleration);

    warnings.lines.clear();
    EXPECT_FALSE(crowd.SetDestination(id, {nan, 0, 1}));
    EXPECT_FALSE(crowd.Warp(id, {0, nan, 0}));
    crowd.SetSpeed(id, nan);
    crowd.SetStoppingDistance(id, -1.0f);
    crowd.SetYaw(id, nan);
    crowd.Update(nan);
    crowd.Update(-1.0f);
    EXPECT_GE(warnings.lines.size(), 6u);
    // The last two lines are left out because the two Update calls come last and concern no single
    // agent. Adding to i, instead of subtracting from the unsigned size, avoids wrap-around on a
    // short list.
    for (size_t i = 0; i + 2 < warnings.lines.size(); ++i)
        EXPECT_NE(warnings.lines[i].find("'Sniper'"), std::string::npos) << warnings.lines[i];

    // After all the bad calls the agent must still walk normally, for 300 steps or six seconds,
    // with finite values throughout.
    ASSERT_TRUE(crowd.SetDestination(id, {5, 0, 0}));
    for (int i = 0; i < 300; ++i) {
        crowd.Update(kStep);
        ASSERT_TRUE(crowd.Position(id).IsFinite());
        ASSERT_TRUE(crowd.Velocity(id).IsFinite());
        ASSERT_TRUE(std::isfinite(crowd.Yaw(id)));
        ASSERT_TRUE(std::isfinite(crowd.RemainingDistance(id)));
    }
}

TEST_F(NavCrowdTest, RemovedAgentHandleIsDeadEvenWhenItsSlotIsReused) {
    NavAgentId first = crowd.AddAgent({-5, 0, 0}, {}, "First");
    crowd.RemoveAgent(first);
    NavAgentId second = crowd.AddAgent({5, 0, 0}, {}, "Second");
    // The slot is the same, so something else in the handle must tell the old agent from the new
    // one.
    EXPECT_EQ(second.index, first.index);
    EXPECT_FALSE(crowd.IsAlive(first));
    EXPECT_TRUE(crowd.IsAlive(second));

    WarningLog warnings;
    EXPECT_FALSE(crowd.SetDestination(first, {0, 0, 8}));
    EXPECT_FALSE(crowd.Warp(first, {0, 0, 8}));
    EXPECT_EQ(crowd.Position(first), Vec3{});
    EXPECT_EQ(crowd.RemainingDistance(first), 0.0f);
    crowd.RemoveAgent(first); // twice is harmless
    // The two refused commands warn. The getters, which return zero for a dead handle, and the
    // second removal stay silent.
    EXPECT_EQ(warnings.lines.size(), 2u);
    EXPECT_EQ(crowd.AgentCount(), 1);
    EXPECT_NEAR(crowd.Position(second).x, 5, 1e-3f);
}

TEST_F(NavCrowdTest, FacingTurnsTowardTheMotionAtTheAngularSpeed) {
    NavAgentParams params;
    params.angularSpeed = 90.0f;
    NavAgentId id = crowd.AddAgent({-8, 0, -8}, params, "Turner");
    crowd.SetYaw(id, 0.0f); // facing +z, about to walk +x
    ASSERT_TRUE(crowd.SetDestination(id, {8, 0, -8}));
    float previous = 0.0f;
    for (int i = 0; i < 100; ++i) {
        crowd.Update(kStep);
        float yaw = crowd.Yaw(id);
        // At most 90 * 0.02 = 1.8 degrees a step. DeltaAngle takes the short way round, so passing
        // the 360 degree mark does not look like a jump.
        EXPECT_LE(std::fabs(DeltaAngle(previous, yaw)), 90.0f * kStep + 1e-3f) << i;
        previous = yaw;
    }
    // A quarter turn at 90 degrees a second is done after one second; by two it faces the motion.
    Vec3 v = crowd.Velocity(id);
    ASSERT_GT(v.Magnitude(), 1.0f);
    // Yaw is measured from +z toward +x, hence atan2 with x first: motion along +x gives 90
    // degrees.
    EXPECT_NEAR(DeltaAngle(crowd.Yaw(id), std::atan2(v.x, v.z) * kRad2Deg), 0.0f, 1.0f);
}

TEST_F(NavCrowdTest, AgentsPassEachOtherWithoutOverlapping) {
    NavAgentId a = crowd.AddAgent({-8, 0, 8}, {}, "A");
    NavAgentId b = crowd.AddAgent({8, 0, 8}, {}, "B");
    ASSERT_TRUE(crowd.SetDestination(a, {8, 0, 8}));
    ASSERT_TRUE(crowd.SetDestination(b, {-8, 0, 8}));
    float closest = 1e9f;
    StepUntil(
        [&] {
            closest = std::min(closest, Vec3::Distance(crowd.Position(a), crowd.Position(b)));
            return crowd.RemainingDistance(a) < 0.1f && crowd.RemainingDistance(b) < 0.1f;
        },
        2000);
    // Checked again after the loop, which also ends when the steps run out.
    EXPECT_LT(crowd.RemainingDistance(a), 0.1f);
    EXPECT_LT(crowd.RemainingDistance(b), 0.1f);
    // Two radii is the distance at which the agents touch; the factor allows them to come a fifth
    // closer than that.
    EXPECT_GT(closest, 2.0f * NavAgentParams{}.radius * 0.8f);
}

TEST_F(NavCrowdTest, NewMeshKeepsAgentsAndReplansTheirPaths) {
    NavAgentId id = crowd.AddAgent({-5, 0, 0}, {}, "Guard");
    ASSERT_TRUE(crowd.SetDestination(id, {5, 0, 0}));
    StepUntil([] { return false; }, 30);
    Vec3 before = crowd.Position(id);

    // This mesh is destroyed when the test body ends, before the fixture's crowd, so the crowd
    // must have been given another one by then.
    NavMesh open = BakeOrDie(FloorGeometry()); // the wall is gone
    crowd.SetMesh(&open);
    EXPECT_NEAR(Vec3::Distance(crowd.Position(id), before), 0.0f, 0.05f);
    ASSERT_TRUE(crowd.HasDestination(id));
    StepUntil([&] { return crowd.HasPath(id); }, 20);
    // The remaining distance now equals the straight line, which shows that the old path round the
    // wall was dropped.
    EXPECT_NEAR(crowd.RemainingDistance(id), Vec3::Distance(crowd.Position(id), {5, 0, 0}), 0.05f);

    crowd.SetMesh(nullptr); // parked: no crash, no motion
    crowd.Update(kStep);
    EXPECT_FALSE(crowd.IsOnNavMesh(id));
    crowd.SetMesh(&mesh);
}

TEST(NavCrowd, SameInputsGiveTheSameMotion) {
    NavMesh mesh = BakeOrDie(WallGeometry());
    auto run = [&] {
        // Each run gets a new crowd, so nothing carries over but the shared mesh.
        NavCrowd crowd(16, 1.0f);
        crowd.SetMesh(&mesh);
        std::vector<NavAgentId> ids;
        for (int i = 0; i < 8; ++i) {
            // Starts run from z = -7 to 7 and goals from 7 to -7, so the routes cross and the
            // agents have to avoid one another. Any dependence on chance or stray state would show
            // here.
            ids.push_back(crowd.AddAgent({-6, 0, -7.0f + 2.0f * static_cast<float>(i)}, {}));
            crowd.SetDestination(ids.back(), {6, 0, 7.0f - 2.0f * static_cast<float>(i)});
        }
        for (int s = 0; s < 400; ++s) crowd.Update(kStep);
        std::vector<Vec3> out;
        for (NavAgentId id : ids) out.push_back(crowd.Position(id));
        return out;
    };
    // Positions are compared exactly, with no tolerance.
    EXPECT_EQ(run(), run());
}
