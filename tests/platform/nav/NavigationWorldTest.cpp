/*
 * Runs the navigation service end to end: scenes written as JSON are loaded into a test world, and
 * the tests then step that world and read agents, transforms and log messages. The bake gets its
 * geometry from NavTestBox components, which BoxSource turns into boxes when the service collects
 * them. Courtyard and AgentObject build the scene pieces, and NavWorld wires up the service. Types
 * and the geometry source must be registered before a scene loads, because the tests expect the
 * mesh to be ready as soon as LoadScene returns.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/Navigation.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

/// Stands in for a static box collider until physics hands its colliders to the bake.
class NavTestBox : public Component {
public:
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    static void Reflect(TypeInfo<NavTestBox>& t) { t.field("halfExtents", &NavTestBox::halfExtents); }
};

// Adds one box for each NavTestBox whose object is active in the hierarchy and on a requested
// layer. The transform's scale is not passed on, so halfExtents alone decides the size.
class BoxSource final : public NavGeometrySource {
public:
    void CollectNavGeometry(World& world, LayerMask layers, NavGeometry& out) override {
        world.VisitObjects([&](GameObject& go) {
            auto* box = go.GetComponent<NavTestBox>();
            if (!box || !go.activeInHierarchy() || !layers.Contains(go.layer())) return;
            out.AddBox(go.transform().position(), box->halfExtents, go.transform().rotation());
        });
    }
};

constexpr float kStep = 0.02f;

// A 20 x 20 m floor (top at y = 0) with a 12 m wall across its middle at x = 0.
json Courtyard(json extra = json::array(), json settings = json::object()) {
    json objects = json::array();
    json navSettings = {{"type", "NavMeshSettings"}};
    // Keys in settings win over the bare component, so a test can add a layers list and still get
    // a NavMeshSettings.
    navSettings.update(settings);
    objects.push_back({{"name", "Settings"}, {"components", json::array({navSettings})}});
    objects.push_back({{"name", "Floor"},
                       {"transform", {{"position", {0, -0.1, 0}}}},
                       {"components", {{{"type", "NavTestBox"}, {"halfExtents", {10, 0.1, 10}}}}}});
    // Layer 9 sets the wall apart from the floor, which names no layer, so a test can bake the
    // floor alone.
    objects.push_back({{"name", "Wall"},
                       {"layer", 9},
                       {"transform", {{"position", {0, 1, 0}}}},
                       {"components", {{{"type", "NavTestBox"}, {"halfExtents", {0.25, 1, 6}}}}}});
    // A caller may pass {} for extra: that is a JSON null, and iterating it yields nothing.
    for (const json& e : extra) objects.push_back(e);
    return {{"objects", objects}};
}

json AgentObject(const std::string& name, Vec3 at, json fields = json::object()) {
    json agent = {{"type", "NavMeshAgent"}};
    agent.update(fields);
    return {{"name", name}, {"transform", {{"position", {at.x, at.y, at.z}}}}, {"components", {agent}}};
}

/// A headless world with navigation baking the NavTestBox objects.
struct NavWorld {
    TestWorld tw;
    BoxSource boxes;
    Navigation* nav = nullptr;

    // The source is added here, before any test can load a scene, so that the first bake already
    // sees the boxes.
    explicit NavWorld(NavigationOptions options = {}) {
        RegisterNavTypes(tw.types());
        tw.Register<NavTestBox>();
        nav = &tw->AddService<Navigation>(options);
        nav->AddGeometrySource(boxes);
    }

    NavMeshAgent& Agent(const std::string& name) {
        GameObject* go = tw->Find(name);
        EXPECT_NE(go, nullptr) << name;
        return *go->GetComponent<NavMeshAgent>();
    }
};

// Inherits the world, so fixture tests use tw, nav and Agent directly; a test needing two worlds
// builds NavWorld objects itself.
struct NavigationWorld : ::testing::Test, NavWorld {};

// Matches the footprint of Courtyard's wall, 0.25 and 6 either side of the origin. Height is
// ignored, and a point exactly on a face counts as outside.
bool InsideWall(const Vec3& p) { return std::fabs(p.x) < 0.25f && std::fabs(p.z) < 6.0f; }

} // namespace

TEST_F(NavigationWorld, AgentFromTheSceneWalksAroundTheWallWithItsTransform) {
    auto r = tw.LoadScene(Courtyard({AgentObject("Guard", {-5, 0, 0}, {{"speed", 2.0}, {"stoppingDistance", 0.5}})}),
                          "Courtyard");
    ASSERT_TRUE(r.ok()) << r.FirstError();
    ASSERT_NE(nav->mesh(), nullptr) << nav->lastError();
    NavMeshAgent& agent = Agent("Guard");
    EXPECT_FLOAT_EQ(agent.params.speed, 2.0f);
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));

    Transform& t = agent.transform();
    float fastest = 0.0f;
    int steps = 0;
    // Velocity is also zero before the agent sets off, so hasPath() keeps the loop from ending at
    // once. The step limit turns an agent that never arrives into a failure at the assert below.
    for (; steps < 1500 && !(agent.hasPath() && agent.velocity() == Vec3{}); ++steps) {
        tw.Step();
        EXPECT_FALSE(InsideWall(t.position())) << t.position().x << "," << t.position().z;
        fastest = std::max(fastest, agent.velocity().Magnitude());
        Vec3 v = agent.velocity();
        // A slow agent has no dependable heading, so facing is compared only above 1 m/s, half the
        // agent's speed of 2. With atan2(x, z), 0 degrees points along +z and 90 along +x.
        if (v.Magnitude() > 1.0f) {
            // Facing follows the motion, allowing for the turn still under way.
            float heading = std::atan2(v.x, v.z) * kRad2Deg;
            EXPECT_LT(std::fabs(DeltaAngle(t.eulerAngles().y, heading)), 100.0f);
        }
    }
    ASSERT_LT(steps, 1500);
    EXPECT_LE(fastest, 2.0f + 1e-3f);
    EXPECT_LT(agent.remainingDistance(), 0.6f);
    // With a stoppingDistance of 0.5 the agent rests about half a metre short, while destination()
    // still reports the requested point.
    EXPECT_NEAR(Vec3::Distance(t.position(), {5, 0, 0}), 0.5f, 0.15f);
    EXPECT_NEAR(agent.destination().x, 5.0f, 0.01f);
}

TEST_F(NavigationWorld, OnlyTheChosenLayersAreBaked) {
    // Leave the wall's layer (9) out: the path goes straight through where it stands.
    auto r = tw.LoadScene(Courtyard({}, {{"layers", {"Default"}}}), "Courtyard");
    ASSERT_TRUE(r.ok()) << r.FirstError();
    ASSERT_NE(nav->mesh(), nullptr);
    EXPECT_NEAR(nav->CalculatePath({-5, 0, 0}, {5, 0, 0}).Length(), 10.0f, 0.05f);
    // The floor lies 3 m below the query, inside the 3.5 m limit. A point beside a baked wall
    // could be in range too, so it is the x check that proves there is floor where the wall
    // stands.
    std::optional<NavHit> hit = nav->SamplePosition({0, 3, 0}, 3.5f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->position.x, 0, 0.01f);
}

// The scene asks for navigation but has no boxes, so the bake fails while the load itself still
// succeeds. The error must be logged exactly once, and the agent must refuse destinations without
// its transform moving at all.
TEST_F(NavigationWorld, FailedBakeNamesTheSceneAndAgentsStayPut) {
    LogCapture errors(log::Level::Error);
    json scene = {{"objects",
                   {{{"name", "Settings"}, {"components", {{{"type", "NavMeshSettings"}}}}},
                    AgentObject("Lost guard", {1, 0, 1})}}};
    auto r = tw.LoadScene(scene, "Rooftop");
    ASSERT_TRUE(r.ok()) << r.FirstError();
    EXPECT_EQ(nav->mesh(), nullptr);
    EXPECT_NE(nav->lastError().find("'Rooftop'"), std::string::npos) << nav->lastError();
    EXPECT_NE(nav->lastError().find("no walkable geometry"), std::string::npos) << nav->lastError();
    EXPECT_EQ(errors.Count("'Rooftop'"), 1);

    LogCapture warnings;
    EXPECT_FALSE(Agent("Lost guard").SetDestination({2, 0, 2}));
    EXPECT_GE(warnings.Count("'Lost guard'"), 1);
    tw.Step(5);
    EXPECT_EQ(tw->Find("Lost guard")->transform().position(), (Vec3{1, 0, 1}));
}

// Without a NavMeshSettings object a missing mesh is a normal state, unlike the failed bake above,
// so nothing may be logged as an error.
TEST_F(NavigationWorld, SceneWithoutNavigationGetsNoMeshAndNoError) {
    LogCapture errors(log::Level::Error);
    auto r = tw.LoadScene(json{{"objects", {{{"name", "Menu"}}}}}, "MainMenu");
    ASSERT_TRUE(r.ok()) << r.FirstError();
    EXPECT_EQ(nav->mesh(), nullptr);
    EXPECT_TRUE(nav->lastError().empty());
    EXPECT_TRUE(errors.messages().empty());
}

TEST_F(NavigationWorld, AgentOnADestroyedObjectWarnsAndLeavesTheCrowd) {
    ASSERT_TRUE(tw.LoadScene(Courtyard({AgentObject("Doomed", {-5, 0, 5}), AgentObject("Other", {-5, 0, -5})}),
                             "Courtyard")
                    .ok());
    NavMeshAgent& doomed = Agent("Doomed");
    ASSERT_TRUE(doomed.SetDestination({5, 0, 5}));
    Ref<NavMeshAgent> ref(&doomed);
    tw.Step(10);

    LogCapture warnings;
    // Destruction is deferred to the end of the frame, so the doomed reference stays usable until
    // the next Step. Until then its calls must fail softly and warn.
    tw->Destroy(&doomed.gameObject());
    EXPECT_FALSE(doomed.SetDestination({5, 0, -5})); // same frame: the object still exists
    EXPECT_FALSE(doomed.Warp({0, 0, 0}));
    EXPECT_EQ(doomed.remainingDistance(), 0.0f);
    // Three calls were made on the doomed agent, so at least three warnings must name it.
    EXPECT_GE(warnings.Count("'Doomed'"), 3);

    tw.Step(); // end of frame: the object goes
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(nav->crowd().AgentCount(), 1);
    // The remaining agent must still accept orders and move sanely after its neighbour has left
    // the crowd.
    ASSERT_TRUE(Agent("Other").SetDestination({-5, 0, 5}));
    tw.Step(50);
    EXPECT_TRUE(tw->Find("Other")->transform().position().IsFinite());
}

TEST_F(NavigationWorld, DeactivationRemovesTheAgentAndMovingTheTransformTeleportsIt) {
    ASSERT_TRUE(tw.LoadScene(Courtyard({AgentObject("Ally", {-5, 0, 5})}), "Courtyard").ok());
    NavMeshAgent& ally = Agent("Ally");
    GameObject& go = ally.gameObject();
    ASSERT_TRUE(ally.SetDestination({-5, 0, -8}));
    tw.Step(10);

    go.SetActive(false);
    // No Step comes between, so leaving the crowd and dropping the path must happen inside
    // SetActive itself.
    EXPECT_EQ(nav->crowd().AgentCount(), 0);
    EXPECT_FALSE(ally.hasPath());
    go.transform().SetPosition({6, 0, 6}); // the game places the ally, then turns it back on
    go.SetActive(true);
    EXPECT_EQ(nav->crowd().AgentCount(), 1);
    tw.Step();
    EXPECT_LT(Vec3::Distance(go.transform().position(), {6, 0, 6}), 0.15f);

    go.transform().SetPosition({6, 0, -6}); // a teleport while active
    tw.Step();
    EXPECT_LT(Vec3::Distance(go.transform().position(), {6, 0, -6}), 0.15f);
    EXPECT_TRUE(ally.SetDestination({8, 0, -6}));
    // Waits for hasPath() as well, since a remaining distance read before the path exists would
    // say nothing about arrival.
    for (int i = 0; i < 200 && !(ally.hasPath() && ally.remainingDistance() < 0.05f); ++i) tw.Step();
    EXPECT_LT(Vec3::Distance(go.transform().position(), {8, 0, -6}), 0.15f);
}

TEST_F(NavigationWorld, NaNFieldsAreReportedOnceAndNeverReachTheTransform) {
    ASSERT_TRUE(tw.LoadScene(Courtyard({AgentObject("Glitch", {-5, 0, 5})}), "Courtyard").ok());
    NavMeshAgent& agent = Agent("Glitch");
    ASSERT_TRUE(agent.SetDestination({5, 0, 5}));
    LogCapture warnings;
    // The bad values are written after a good destination was accepted, so the agent already has
    // somewhere to go. The NaN destination that follows must be rejected without cancelling that
    // order.
    agent.params.speed = std::nanf("");
    agent.params.stoppingDistance = -3.0f;
    EXPECT_FALSE(agent.SetDestination({std::nanf(""), 0, 0}));
    tw.Step(100);
    EXPECT_TRUE(agent.transform().position().IsFinite());
    EXPECT_TRUE(std::isfinite(agent.remainingDistance()));
    // The bad fields persist through 100 steps, so a count of 2 also shows that the warning is not
    // repeated every step.
    EXPECT_EQ(warnings.Count("'Glitch'"), 2); // the bad fields once, the bad destination once
    EXPECT_GT(Vec3::Distance(agent.transform().position(), {-5, 0, 5}), 1.0f); // still walking at a sane speed
}

TEST(NavigationCache, SecondLoadOfASceneReadsItsMeshFromTheCache) {
    TempDir cache("kestrel-nav-cache");
    // The temporary folder starts out empty, so this world has to bake. It is declared before both
    // worlds and therefore outlives them.
    NavWorld first(NavigationOptions{cache.path(), 128, 1.0f});
    ASSERT_TRUE(first.tw.LoadScene(Courtyard(), "Courtyard").ok());
    ASSERT_NE(first.nav->mesh(), nullptr);
    EXPECT_FALSE(first.nav->mesh()->LoadedFromCache());

    NavWorld second(NavigationOptions{cache.path(), 128, 1.0f}); // another world, same cache folder
    ASSERT_TRUE(second.tw.LoadScene(Courtyard(), "Courtyard").ok());
    ASSERT_NE(second.nav->mesh(), nullptr);
    EXPECT_TRUE(second.nav->mesh()->LoadedFromCache());
    // Equal hashes show that the cached mesh has the same content as the baked one, not merely
    // that some file was read.
    EXPECT_EQ(second.nav->mesh()->ContentHash(), first.nav->mesh()->ContentHash());
}
