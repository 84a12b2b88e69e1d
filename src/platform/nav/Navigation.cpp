/*
 * Keeps one navigation mesh for the loaded scenes and a crowd of agents walking on it. A scene
 * load runs Rebake, which gathers triangles from the registered sources and swaps the mesh when
 * its content hash differs. Each fixed step then hands the agents' state to the crowd, advances it
 * once and copies the results back. The crowd points into the mesh, so it must be detached before
 * the mesh is destroyed or replaced.
 */
#include "platform/nav/Navigation.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshBuilder.h"
#include "platform/nav/NavMeshSettings.h"

namespace kestrel {

namespace {

// Bakes cover every loaded scene, so the message names them all ("Bank + Bank_Lights").
std::string LoadedSceneNames(const World& world) {
    std::string names;
    for (const auto& scene : world.scenes()) {
        // Persistent scenes are left out of the label only; the geometry sources are still given
        // the whole world.
        if (scene->isPersistent()) continue;
        if (!names.empty()) names += " + ";
        names += scene->name();
    }
    return names.empty() ? std::string("(no scene)") : names;
}

} // namespace

void RegisterNavTypes(TypeRegistry& types) {
    types.Register<NavMeshAgent>();
    types.Register<NavMeshSettings>();
}

Navigation::Navigation(NavigationOptions options)
    : options_(std::move(options)), crowd_(options_.maxAgents, options_.maxAgentRadius) {
    // A negative count cast to size_t would become enormous and make reserve throw, so it is
    // raised to 1 first.
    agents_.reserve(size_t(std::max(1, options_.maxAgents)));
}

// Detaches the crowd while the mesh still exists. Members die in reverse order of declaration, so
// crowd_ also goes before mesh_.
Navigation::~Navigation() { crowd_.SetMesh(nullptr); }

void Navigation::AddGeometrySource(NavGeometrySource& source) {
    // A source listed twice would be collected twice in each bake, so adding it again does
    // nothing.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) sources_.push_back(&source);
}

NavGeometrySource& Navigation::AdoptGeometrySource(std::unique_ptr<NavGeometrySource> source) {
    ownedSources_.push_back(std::move(source));
    // sources_ holds a plain pointer to the pointee. Growth of ownedSources_ moves the unique_ptrs
    // but not the objects, so that pointer and the returned reference stay valid.
    AddGeometrySource(*ownedSources_.back());
    return *ownedSources_.back();
}

bool Navigation::Rebake(World& world) {
    const NavMeshSettings* settings = world.FindObjectOfType<NavMeshSettings>(true);
    bool wanted = settings || !agents_.empty() || world.FindObjectOfType<NavMeshAgent>(true);
    if (!wanted) {
        // A menu or an empty scene: no mesh, and nothing to complain about.
        crowd_.SetMesh(nullptr);
        mesh_.reset();
        lastError_.clear();
        return true;
    }
    NavBakeSettings bake = settings ? settings->ToBakeSettings() : NavBakeSettings{};
    LayerMask layers = settings ? settings->layers : LayerMask::Everything();
    NavGeometry geometry;
    for (NavGeometrySource* source : sources_) source->CollectNavGeometry(world, layers, geometry);

    std::string scene = LoadedSceneNames(world);
    NavResult<NavMesh> baked = NavMeshBuilder::Bake(geometry, bake, {scene, options_.cacheDirectory});
    if (!baked) {
        log::Error("{}", baked.Error());
        lastError_ = baked.Error();
        // A failed bake also drops the previous mesh, so agents do not go on walking over ground
        // that may no longer match the scenes.
        crowd_.SetMesh(nullptr);
        mesh_.reset();
        return false;
    }
    lastError_.clear();
    // Re-arms the one-time warning in SamplePosition for the next time there is no mesh.
    warnedNoMesh_ = false;
    // An additive load that adds no static geometry keeps the mesh and every agent's path.
    if (mesh_ && mesh_->ContentHash() == baked->ContentHash()) return true;
    log::Info("navigation: {} the mesh for '{}' ({} polygons in {} tiles)",
              baked->LoadedFromCache() ? "loaded" : "baked", scene, baked->PolygonCount(), baked->TileCount());
    crowd_.SetMesh(nullptr); // the crowd points into the old mesh
    mesh_.reset();
    mesh_.emplace(std::move(*baked));
    crowd_.SetMesh(&*mesh_);
    return true;
}

std::optional<NavHit> Navigation::SamplePosition(const Vec3& point, float maxDistance, NavAreaMask areas) const {
    if (!mesh_) {
        if (!warnedNoMesh_) log::Warning("navigation: SamplePosition with no navigation mesh loaded");
        warnedNoMesh_ = true;
        return std::nullopt;
    }
    return mesh_->SamplePosition(point, maxDistance, areas);
}

NavPath Navigation::CalculatePath(const Vec3& from, const Vec3& to, NavAreaMask areas) const {
    // A default NavPath has status Invalid and no corners, which is how callers learn that there
    // is no mesh.
    if (!mesh_) return {};
    return mesh_->CalculatePath(from, to, areas);
}

NavDebugDrawList Navigation::BuildDebugDraw() const { return mesh_ ? NavDebugDraw::Build(*mesh_) : NavDebugDrawList{}; }

void Navigation::OnSceneLoaded(World& world) { Rebake(world); }

void Navigation::OnFixedStep(World& world) {
    // An object that went away without its agent leaving (it never should) must not keep walking.
    for (auto it = agents_.begin(); it != agents_.end();) {
        if (it->agent.get()) {
            ++it;
            continue;
        }
        log::Warning("navigation agent on '{}': its object is gone; agent removed", it->name);
        crowd_.RemoveAgent(it->id);
        it = agents_.erase(it);
    }
    // All agents push before the single update and pull after it, so the step sees everyone's
    // current settings and no transform follows a half-finished step.
    for (Entry& e : agents_) e.agent->PushToCrowd(crowd_);
    crowd_.Update(world.time().fixedDeltaTime());
    for (Entry& e : agents_) e.agent->PullFromCrowd(crowd_);
}

NavAgentId Navigation::Register(NavMeshAgent& agent) {
    const std::string& name = agent.gameObject().name;
    // The crowd works with the point on the ground, not the transform's origin: an origin at y = 3
    // with baseOffset 1 is added at y = 2.
    Vec3 feet = agent.transform().position() - Vec3{0, agent.baseOffset, 0};
    NavAgentId id = crowd_.AddAgent(feet, agent.Params(), name);
    // A refused agent gets no entry, so the step loops never touch it; the caller sees the invalid
    // id.
    if (!id.valid()) return id;
    crowd_.SetYaw(id, agent.transform().eulerAngles().y);
    agents_.push_back({Ref<NavMeshAgent>(&agent), id, name});
    return id;
}

// Removes the crowd agent and the entry with the same id. The component's own id is left as it
// was; clearing it is up to ForgetAgent.
void Navigation::Unregister(NavMeshAgent& agent) {
    NavAgentId id = agent.agentId();
    crowd_.RemoveAgent(id);
    agents_.erase(std::remove_if(agents_.begin(), agents_.end(), [&](const Entry& e) { return e.id == id; }),
                  agents_.end());
}

} // namespace kestrel
