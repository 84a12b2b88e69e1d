#pragma once
// The world's drawing service: it knows the render components that are enabled, keeps their poses
// for interpolation, merges static meshes into batches when a scene loads, and turns it all into one
// RenderFrame per frame for the renderer. The simulation never waits on it: it only reads the world
// after the frame's steps.
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Service.h"
#include "platform/render/Display.h"
#include "platform/render/RenderComponent.h"
#include "platform/render/Renderer.h"

namespace kestrel {

class Camera;
class MeshRenderer;
class RenderSettings;

class RenderService final : public Service {
public:
    RenderService(Renderer& renderer, Display& display);
    ~RenderService() override;

    Renderer& renderer() { return *renderer_; }
    Display& display() { return *display_; }
    ShaderGlobals& globals() { return renderer_->Globals(); }
    /// Frees everything this service made on the renderer and carries on with a null renderer of its
    /// own: called before the real renderer (and its GL context) goes away while the world lives on.
    void ReleaseRenderer();
    /// The environment used when no RenderSettings component is enabled.
    Environment fallbackEnvironment;
    /// Merge static MeshRenderers into batches when a scene loads.
    bool staticBatching = true;

    /// Registers every enabled render component already in the world (for a service added after a load).
    void Attach(World& world);
    void Register(RenderComponent& c);
    void Unregister(RenderComponent& c);
    void SetActiveSettings(RenderSettings* settings) { settings_ = settings; }
    RenderSettings* activeSettings() const { return settings_; }
    const std::vector<RenderComponent*>& components() const { return components_; }

    void OnFixedStep(World& world) override;
    void OnSceneLoaded(World& world) override;

    /// Builds the frame from the world as it stands (call after World::Frame).
    const RenderFrame& BuildFrame(World& world);
    /// BuildFrame, then draws it.
    void Draw(World& world);
    /// Draws only `camera` now (Camera::Render).
    void RenderCameraNow(World& world, Camera& camera);
    const RenderFrame& lastFrame() const { return frame_; }


    // --- Shared GPU resources for components ---
    /// The mesh for data shared between renderers (primitives of the same size share one).
    MeshHandle MeshFor(const std::shared_ptr<const MeshData>& mesh);
    /// A primitive's CPU mesh, shared between renderers of the same shape and size.
    std::shared_ptr<const MeshData> Primitive(int shape, const Vec3& size, float radius, float height);
    /// The named greybox material, optionally with its colour or emission replaced (alpha above 0).
    MaterialHandle NamedMaterial(const std::string& name, const Color& color = {0, 0, 0, 0},
                                 const Color& emission = {0, 0, 0, 0});
    /// Forgets meshes no renderer uses any more.
    void ReleaseUnusedMeshes();

    struct StaticBatchInfo {
        MeshHandle mesh;
        MaterialHandle material;
        Bounds bounds;
        uint32_t layer = 0;
        bool castShadows = true;
        std::vector<Ref<MeshRenderer>> sources;
        bool dirty = false;
    };
    const std::vector<StaticBatchInfo>& staticBatches() const { return batches_; }
    /// Merges the static MeshRenderers of the loaded scenes again.
    void RebuildStaticBatches(World& world);

private:
    void RebuildBatch(StaticBatchInfo& batch);
    void SnapshotPose(RenderComponent& c);

    Renderer* renderer_;
    Display* display_;
    std::unique_ptr<Renderer> ownRenderer_;
    Display ownDisplay_;
    std::vector<RenderComponent*> components_;
    RenderSettings* settings_ = nullptr;
    RenderFrame frame_;
    struct TimedLine {
        DebugLine line;
        double until;
    };
    std::vector<TimedLine> debugLines_;
    double realtime_ = 0.0;
    uint64_t framesBuilt_ = 0;

    struct MeshEntry {
        std::weak_ptr<const MeshData> data;
        MeshHandle handle;
    };
    std::map<const MeshData*, MeshEntry> meshes_;
    std::map<std::tuple<int, float, float, float, float, float>, std::weak_ptr<const MeshData>> primitives_;
    std::map<std::tuple<std::string, uint32_t, uint32_t>, MaterialHandle> materials_;
    std::vector<StaticBatchInfo> batches_;
};

} // namespace kestrel
