#pragma once
// The world's navigation: bakes a mesh for the loaded scenes when one loads, owns the crowd, and steps
// it each fixed step with the agents' transforms following.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Service.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavDebugDraw.h"
#include "platform/nav/NavGeometrySource.h"
#include "platform/nav/NavMesh.h"

namespace kestrel {

class NavMeshAgent;
class TypeRegistry;

/// Makes NavMeshAgent and NavMeshSettings known to scene loading.
void RegisterNavTypes(TypeRegistry& types);

struct NavigationOptions {
    /// Where baked meshes are kept by content hash; empty bakes every time.
    std::filesystem::path cacheDirectory;
    int maxAgents = 128;
    /// Metres; no agent may be wider.
    float maxAgentRadius = 1.0f;
};

class Navigation final : public Service {
public:
    explicit Navigation(NavigationOptions options = {});
    ~Navigation() override;

    /// Adds a provider of static geometry (not owned; remove it before it dies).
    void AddGeometrySource(NavGeometrySource& source);
    /// Adds a source the service keeps for its own lifetime, for builders that have nowhere else to
    /// keep it. Returns the source.
    NavGeometrySource& AdoptGeometrySource(std::unique_ptr<NavGeometrySource> source);

    /// Bakes (or loads from the cache) the mesh for the loaded scenes. Scenes that have neither a
    /// NavMeshSettings nor an agent get no mesh. False when the bake fails; the error is logged, named
    /// after the scene, and kept in lastError().
    bool Rebake(World& world);
    /// Null when the loaded scenes have no mesh.
    const NavMesh* mesh() const { return mesh_ ? &*mesh_ : nullptr; }
    const std::string& lastError() const { return lastError_; }

    /// The nearest mesh point within `maxDistance` metres; nothing without a mesh.
    std::optional<NavHit> SamplePosition(const Vec3& point, float maxDistance,
                                         NavAreaMask areas = kNavAllAreas) const;
    NavPath CalculatePath(const Vec3& from, const Vec3& to, NavAreaMask areas = kNavAllAreas) const;
    /// Polygons for the debug overlay (empty without a mesh).
    NavDebugDrawList BuildDebugDraw() const;

    NavCrowd& crowd() { return crowd_; }
    const NavCrowd& crowd() const { return crowd_; }

    void OnSceneLoaded(World& world) override;
    void OnFixedStep(World& world) override;

    // For NavMeshAgent.
    NavAgentId Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);

private:
    struct Entry {
        Ref<NavMeshAgent> agent;
        NavAgentId id;
        std::string name; // for the warning when the object vanished without unregistering
    };

    NavigationOptions options_;
    std::vector<NavGeometrySource*> sources_;
    std::vector<std::unique_ptr<NavGeometrySource>> ownedSources_;
    std::optional<NavMesh> mesh_;
    NavCrowd crowd_;
    std::vector<Entry> agents_;
    std::string lastError_;
    mutable bool warnedNoMesh_ = false;
};

} // namespace kestrel
