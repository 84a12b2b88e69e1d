// 40 agents crossing a 200 x 200 m yard of pillars for 1,000 fixed steps: once through NavCrowd, once
// straight on DetourCrowd with the same mesh, parameters and destinations, and once as NavMeshAgent
// components in a world. Prints `ratio nav_crowd` (crowd layer) and `ratio nav_crowd_world` (all of it).
#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshImpl.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/nav/Navigation.h"

using namespace kestrel;

namespace {

constexpr int kAgents = 40;
constexpr int kTicks = 1000;
constexpr int kRetargetEvery = 250;
constexpr float kStep = 0.02f;
constexpr int kRepeats = 7;

NavGeometry Yard() {
    NavGeometry g;
    g.AddBox({0, -0.1f, 0}, {100, 0.1f, 100});
    for (int x = -4; x <= 4; ++x)
        for (int z = -4; z <= 4; ++z)
            g.AddBox({x * 20.0f + 5.0f, 1.5f, z * 20.0f + 5.0f}, {2.0f, 1.5f, 2.0f});
    return g;
}

// The same deterministic points for both runs.
class Points {
public:
    Vec3 Next() {
        float x = Unit() * 180.0f - 90.0f;
        float z = Unit() * 180.0f - 90.0f;
        return {x, 0, z};
    }

private:
    float Unit() {
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
    }
    uint64_t state_ = 12345;
};

Vec3 StartOf(int i) { return {-80.0f + static_cast<float>(i % 8) * 20.0f + 1.0f, 0, -80.0f + (i / 8) * 20.0f + 1.0f}; }
bool Retargets(int agent, int tick) { return (tick + agent * 7) % kRetargetEvery == 0; }

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double RunOurs(const NavMesh& mesh, float& checksum) {
    NavCrowd crowd(kAgents, 1.0f);
    crowd.SetMesh(&mesh);
    NavAgentParams params;
    std::vector<NavAgentId> ids;
    for (int i = 0; i < kAgents; ++i) ids.push_back(crowd.AddAgent(StartOf(i), params));
    Points points;
    float sum = 0.0f, facing = 0.0f;
    auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < kTicks; ++t) {
        for (int i = 0; i < kAgents; ++i)
            if (Retargets(i, t)) crowd.SetDestination(ids[static_cast<size_t>(i)], points.Next());
        crowd.Update(kStep);
        // What the component layer reads back each step to move transforms.
        for (NavAgentId id : ids) {
            Vec3 p = crowd.Position(id);
            Vec3 v = crowd.Velocity(id);
            sum += p.x + v.z;
            facing += crowd.Yaw(id);
        }
    }
    double s = Seconds(start);
    checksum = sum + (facing < 0.0f ? 1.0f : 0.0f); // keeps the facing reads alive, never changes the sum
    return s;
}

class YardSource final : public NavGeometrySource {
public:
    void CollectNavGeometry(World&, LayerMask, NavGeometry& out) override { out.Append(Yard()); }
};

// The whole component layer: a world of 40 NavMeshAgent objects stepped frame by frame, transforms
// following their agents. Its own bake of the yard matches the one the other runs share.
double RunWorld(const NavBakeSettings& bake, float& checksum) {
    TypeRegistry types;
    World world(types);
    YardSource yard;
    Navigation& nav = world.AddService<Navigation>();
    nav.AddGeometrySource(yard);
    auto* settings = world.CreateGameObject("Settings")->AddComponent<NavMeshSettings>();
    settings->bake.cellSize = bake.cellSize;
    settings->bake.cellHeight = bake.cellHeight;
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < kAgents; ++i) {
        GameObject* go = world.CreateGameObject("Agent");
        go->transform().SetPosition(StartOf(i));
        agents.push_back(go->AddComponent<NavMeshAgent>());
    }
    nav.Rebake(world);
    world.Frame(0.0f); // starts, outside the timing
    Points points;
    float sum = 0.0f;
    auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < kTicks; ++t) {
        for (int i = 0; i < kAgents; ++i)
            if (Retargets(i, t)) agents[static_cast<size_t>(i)]->SetDestination(points.Next());
        world.Frame(kStep);
        for (NavMeshAgent* a : agents) sum += a->transform().position().x + a->velocity().z;
    }
    double s = Seconds(start);
    checksum = sum;
    return s;
}

double RunRaw(const NavMesh& mesh, float& checksum) {
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(kAgents, 1.0f, const_cast<dtNavMesh*>(mesh.Internal().mesh.get()));
    // The avoidance presets NavCrowd sets up.
    const unsigned char presets[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(i);
        p.adaptiveDivs = presets[i][0];
        p.adaptiveRings = presets[i][1];
        p.adaptiveDepth = presets[i][2];
        crowd->setObstacleAvoidanceParams(i, &p);
    }
    NavAgentParams defaults;
    dtCrowdAgentParams ap{};
    ap.radius = defaults.radius;
    ap.height = defaults.height;
    ap.maxAcceleration = defaults.acceleration;
    ap.maxSpeed = defaults.speed;
    ap.collisionQueryRange = defaults.radius * 12.0f;
    ap.pathOptimizationRange = defaults.radius * 30.0f;
    ap.separationWeight = 2.0f;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_SEPARATION | DT_CROWD_OBSTACLE_AVOIDANCE;
    ap.obstacleAvoidanceType = static_cast<unsigned char>(defaults.avoidanceQuality);
    std::vector<int> ids;
    for (int i = 0; i < kAgents; ++i) {
        Vec3 s = StartOf(i);
        float pos[3] = {s.x, s.y, s.z};
        ids.push_back(crowd->addAgent(pos, &ap));
    }
    Points points;
    float sum = 0.0f;
    auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < kTicks; ++t) {
        for (int i = 0; i < kAgents; ++i) {
            if (!Retargets(i, t)) continue;
            Vec3 target = points.Next();
            float pt[3] = {target.x, target.y, target.z}, nearest[3];
            dtPolyRef ref = 0;
            crowd->getNavMeshQuery()->findNearestPoly(pt, crowd->getQueryHalfExtents(), crowd->getFilter(0), &ref,
                                                      nearest);
            if (ref) crowd->requestMoveTarget(ids[static_cast<size_t>(i)], ref, nearest);
        }
        crowd->update(kStep, nullptr);
        for (int id : ids) {
            const dtCrowdAgent* a = crowd->getAgent(id);
            sum += a->npos[0] + a->vel[2];
        }
    }
    double s = Seconds(start);
    dtFreeCrowd(crowd);
    checksum = sum;
    return s;
}

} // namespace

int main() {
    log::SetLevel(log::Level::Warning); // one "baked" line per world run would bury the results
    NavBakeSettings settings;
    settings.cellSize = 0.3f;
    settings.cellHeight = 0.2f;
    auto bakeStart = std::chrono::steady_clock::now();
    NavResult<NavMesh> mesh = NavMeshBuilder::Bake(Yard(), settings, {"bench yard", {}});
    if (!mesh) {
        std::fprintf(stderr, "%s\n", mesh.Error().c_str());
        return 1;
    }
    std::printf("bake %.1f ms, %d tiles, %d polygons\n", Seconds(bakeStart) * 1e3, mesh->TileCount(),
                mesh->PolygonCount());

    double ours = 1e30, raw = 1e30, inWorld = 1e30;
    float oursSum = 0.0f, rawSum = 0.0f, worldSum = 0.0f;
    // Interleaved so drift in machine load hits all; the fastest of each is the least disturbed.
    for (int r = 0; r < kRepeats; ++r) {
        raw = std::min(raw, RunRaw(*mesh, rawSum));
        ours = std::min(ours, RunOurs(*mesh, oursSum));
        inWorld = std::min(inWorld, RunWorld(settings, worldSum));
    }
    std::printf("nav_crowd ours %.2f ms, raw %.2f ms, in a world %.2f ms for %d agents x %d ticks\n", ours * 1e3,
                raw * 1e3, inWorld * 1e3, kAgents, kTicks);
    // Equal sums mean every side moved every agent identically, so the times compare like with like.
    std::printf("nav_crowd motion checksums ours %.3f raw %.3f world %.3f%s\n", static_cast<double>(oursSum),
                static_cast<double>(rawSum), static_cast<double>(worldSum),
                oursSum == rawSum && worldSum == rawSum ? "" : " (differ)");
    std::printf("ratio nav_crowd %.3f\n", ours / raw);
    // The same through NavMeshAgent components in a world (frames, transforms): the cost of the whole layer.
    std::printf("ratio nav_crowd_world %.3f\n", inWorld / raw);
    return 0;
}
