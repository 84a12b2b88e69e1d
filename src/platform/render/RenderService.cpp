/*
 * Turns the registered render components and merged static meshes into a single RenderFrame and
 * keeps the GPU copies they share. Components enter through Register or Attach, fixed steps store
 * their poses, and BuildFrame writes the static batches first, then lets each component add itself
 * through Collect. Meshes are cached by the address of their CPU data and materials by name and
 * colours. A component's slot number must match its place in the component list, and a renderer's
 * batch number its place in the batch list, so both change together.
 */
#include "platform/render/RenderService.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/GreyboxMaterials.h"
#include "platform/render/MeshGen.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/StaticBatch.h"

namespace kestrel {
namespace {

// Packs a colour into a cache key, red in the top byte. Channels are clamped and rounded, so (1,
// 0.5, 0, 1) becomes 0xFF8000FF, and colours that round to the same bytes share one key.
uint32_t Pack(const Color& c) {
    auto b = [](float v) { return uint32_t(std::lround(Clamp01(v) * 255.0f)); };
    return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
}

RenderComponent::Pose PoseOf(const RenderComponent& c) {
    const Transform& t = c.transform();
    return {t.position(), t.rotation(), t.lossyScale()};
}

} // namespace

RenderService::RenderService(Renderer& renderer, Display& display) : renderer_(&renderer), display_(&display) {}

// Components that outlive the service get the unregistered slot value back, so a later Register
// accepts them.
RenderService::~RenderService() {
    // GPU objects go with the renderer; it may already be gone, so it is not touched here.
    for (RenderComponent* c : components_) c->serviceSlot_ = size_t(-1);
}

// Everything is destroyed on the current renderer before the pointer is swapped, because the
// handles belong to it. The caches are emptied too, or later lookups would return handles the next
// renderer never made.
void RenderService::ReleaseRenderer() {
    for (StaticBatchInfo& b : batches_) {
        renderer_->DestroyMesh(b.mesh);
        b.mesh = {};
        b.dirty = true; // merged again on the next renderer
    }
    for (auto& [key, e] : meshes_) renderer_->DestroyMesh(e.handle);
    for (auto& [key, m] : materials_) renderer_->DestroyMaterial(m);
    meshes_.clear();
    materials_.clear();
    for (RenderComponent* c : components_)
        if (auto* mr = dynamic_cast<MeshRenderer*>(c)) mr->ForgetGpuMesh();
    // A second call finds the null renderer already in place and only flushes the caches again.
    // The display is copied, so display() stays usable after the caller's own one is gone.
    if (!ownRenderer_) {
        ownRenderer_ = std::make_unique<NullRenderer>();
        ownDisplay_ = *display_;
        renderer_ = ownRenderer_.get();
        display_ = &ownDisplay_;
    }
}

// Register ignores a component that already has a slot, so running this over a partly registered
// world adds no duplicates. With several enabled RenderSettings, the last one visited becomes
// active.
void RenderService::Attach(World& world) {
    world.VisitObjects([&](GameObject& go) {
        if (!go.activeInHierarchy()) return;
        std::vector<RenderComponent*> found;
        go.GetComponents(found);
        for (RenderComponent* c : found)
            if (c->enabled()) Register(*c);
        if (auto* s = go.GetComponent<RenderSettings>(); s && s->enabled()) settings_ = s;
    });
}

void RenderService::Register(RenderComponent& c) {
    if (c.serviceSlot_ != size_t(-1)) return;
    c.serviceSlot_ = components_.size();
    // A pose kept from an earlier registration is dropped here, so the component does not blend
    // from where it stood before it was disabled.
    c.hasStepPose_ = false;
    components_.push_back(&c);
}

// Fills the gap with the last component instead of shifting the list: removing A from [A, B, C]
// leaves [C, B] with C in slot 0. The list order is therefore not stable. An unregistered
// component has slot size_t(-1), which fails the range test.
void RenderService::Unregister(RenderComponent& c) {
    const size_t slot = c.serviceSlot_;
    if (slot >= components_.size() || components_[slot] != &c) return;
    components_[slot] = components_.back();
    components_[slot]->serviceSlot_ = slot;
    components_.pop_back();
    // Must come after the moved component gets its slot: when c is itself the last entry, that
    // earlier line writes c's own slot.
    c.serviceSlot_ = size_t(-1);
    if (auto* mr = dynamic_cast<MeshRenderer*>(&c); mr && mr->staticBatch_ >= 0) {
        // Leaving a batch (a wall blown away): the batch is merged again without it.
        if (size_t(mr->staticBatch_) < batches_.size()) batches_[size_t(mr->staticBatch_)].dirty = true;
        mr->staticBatch_ = -1;
    }
}

// Shifts the last step's pose back and stores the current one. Steps at x = 1 and then x = 3 leave
// previous 1 and current 3; the first snapshot uses the same pose for both, so nothing slides in
// from elsewhere.
void RenderService::SnapshotPose(RenderComponent& c) {
    const RenderComponent::Pose now = PoseOf(c);
    c.previousStepPose_ = c.hasStepPose_ ? c.stepPose_ : now;
    c.stepPose_ = now;
    c.hasStepPose_ = true;
}

void RenderService::OnFixedStep(World&) {
    for (RenderComponent* c : components_) SnapshotPose(*c);
}

void RenderService::OnSceneLoaded(World& world) {
    if (staticBatching) RebuildStaticBatches(world);
}

// The cache holds weak pointers, so a primitive lives only as long as somebody uses it, and an
// expired entry is replaced on the next request. Sizes must match exactly to share. A shape that
// builds no geometry returns null.
std::shared_ptr<const MeshData> RenderService::Primitive(int shape, const Vec3& size, float radius, float height) {
    auto key = std::make_tuple(shape, size.x, size.y, size.z, radius, height);
    if (auto it = primitives_.find(key); it != primitives_.end())
        if (auto alive = it->second.lock()) return alive;
    MeshData m = BuildPrimitive(PrimitiveShape(shape), size, radius, height);
    if (m.Empty()) return nullptr;
    auto shared = std::make_shared<const MeshData>(std::move(m));
    primitives_[key] = shared;
    return shared;
}

MeshHandle RenderService::MeshFor(const std::shared_ptr<const MeshData>& mesh) {
    if (!mesh || mesh->Empty()) return {};
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        // An address alone does not prove it is the same mesh, so the weak pointer must still lead
        // to this very object.
        if (it->second.data.lock() == mesh) return it->second.handle;
        renderer_->DestroyMesh(it->second.handle); // the old data died and its address was reused
        meshes_.erase(it);
    }
    MeshHandle h = renderer_->CreateMesh(*mesh);
    // A failed creation is not cached, so the next call tries again.
    if (h.valid()) meshes_[mesh.get()] = {mesh, h};
    return h;
}

// Batch meshes are not in this map, so the sweep leaves them alone.
void RenderService::ReleaseUnusedMeshes() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.data.expired()) {
            renderer_->DestroyMesh(it->second.handle);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

MaterialHandle RenderService::NamedMaterial(const std::string& name, const Color& color, const Color& emission) {
    // An alpha of 0 means no replacement and gives key part 0, so calls that differ only in the
    // unused colour find the same material.
    auto key = std::make_tuple(name, color.a > 0.0f ? Pack(color) : 0u, emission.a > 0.0f ? Pack(emission) : 0u);
    if (auto it = materials_.find(key); it != materials_.end()) return it->second;
    const MaterialDesc* base = FindGreyboxMaterial(name);
    // The fallback is cached under the unknown name, so the warning is not repeated for the same
    // name and colours while the entry lives. The greybox table has to keep its "wall" entry for
    // this.
    if (!base) log::Warning("render: no greybox material named \"{}\"; using \"wall\"", name);
    MaterialDesc d = base ? *base : *FindGreyboxMaterial("wall");
    if (color.a > 0.0f) d.color = color;
    if (emission.a > 0.0f) d.emission = {emission.r, emission.g, emission.b, 1.0f};
    MaterialHandle h = renderer_->CreateMaterial(d);
    materials_[key] = h;
    return h;
}

// Drops all batches and merges again over the whole world, including scenes loaded earlier. The
// lists renderers, keep and sources run in parallel, so an index in a merged batch's sources also
// finds its renderer.
void RenderService::RebuildStaticBatches(World& world) {
    for (StaticBatchInfo& b : batches_) {
        renderer_->DestroyMesh(b.mesh);
        for (const Ref<MeshRenderer>& r : b.sources)
            if (MeshRenderer* mr = r.get()) mr->staticBatch_ = -1;
    }
    batches_.clear();
    std::vector<MeshRenderer*> renderers;
    std::vector<std::shared_ptr<const MeshData>> keep;
    std::vector<BatchSource> sources;
    world.VisitObjects([&](GameObject& go) {
        if (!go.isStatic || !go.activeInHierarchy()) return;
        MeshRenderer* mr = go.GetComponent<MeshRenderer>();
        if (!mr || !mr->enabled()) return;
        const MaterialDesc* m = renderer_->GetMaterial(NamedMaterial(mr->material, mr->color, mr->emission));
        if (!m || m->blend != BlendMode::Opaque) return; // transparent pieces stay sorted one by one
        std::shared_ptr<const MeshData> mesh = mr->Mesh();
        if (!mesh || mesh->Empty()) return;
        BatchSource s;
        s.mesh = mesh.get();
        s.world = mr->transform().localToWorldMatrix();
        s.material = NamedMaterial(mr->material, mr->color, mr->emission);
        s.layer = uint32_t(go.layer());
        s.castShadows = mr->castShadows;
        sources.push_back(s);
        renderers.push_back(mr);
        // BatchSource holds a raw pointer, so this list keeps the meshes alive until the merge is
        // done.
        keep.push_back(std::move(mesh));
    });
    for (StaticBatch& sb : BuildStaticBatches(sources)) {
        StaticBatchInfo info;
        info.mesh = renderer_->CreateMesh(sb.mesh);
        info.material = sb.material;
        info.bounds = sb.bounds;
        info.layer = sb.layer;
        info.castShadows = sb.castShadows;
        for (uint32_t i : sb.sources) {
            info.sources.push_back(renderers[i]);
            // The batch is pushed after this loop, so the current size is the index it will get: 0
            // for the first.
            renderers[i]->staticBatch_ = int(batches_.size());
        }
        batches_.push_back(std::move(info));
    }
}

void RenderService::RebuildBatch(StaticBatchInfo& batch) {
    // Cleared first, so a batch that ends up empty is not merged again every frame.
    batch.dirty = false;
    std::vector<std::shared_ptr<const MeshData>> keep;
    std::vector<BatchSource> sources;
    std::vector<Ref<MeshRenderer>> still;
    for (const Ref<MeshRenderer>& r : batch.sources) {
        MeshRenderer* mr = r.get();
        // A renderer that went through Unregister has batch number -1 and stays out, even if it
        // was enabled again since.
        if (!mr || mr->staticBatch_ < 0 || !mr->isActiveAndEnabled()) continue;
        std::shared_ptr<const MeshData> mesh = mr->Mesh();
        if (!mesh) continue;
        BatchSource s;
        s.mesh = mesh.get();
        s.world = mr->transform().localToWorldMatrix();
        s.material = batch.material;
        sources.push_back(s);
        still.push_back(r);
        keep.push_back(std::move(mesh));
    }
    batch.sources = std::move(still);
    std::vector<StaticBatch> merged = BuildStaticBatches(sources, 0.0f);
    // An emptied batch stays in the list without a mesh, and BuildFrame skips it. Erasing it would
    // shift the batch numbers stored in the other renderers.
    if (merged.empty()) {
        renderer_->DestroyMesh(batch.mesh);
        batch.mesh = {};
        return;
    }
    // Updating in place keeps the handle; after ReleaseRenderer there is none, so a new mesh is
    // made.
    if (batch.mesh.valid()) renderer_->UpdateMesh(batch.mesh, merged[0].mesh);
    else batch.mesh = renderer_->CreateMesh(merged[0].mesh);
    batch.bounds = merged[0].bounds;
}

// Returns a reference to the one stored frame, which the next build overwrites.
const RenderFrame& RenderService::BuildFrame(World& world) {
    // Shattered pieces and rebuilt meshes leave GPU copies behind; sweep them now and then.
    if (++framesBuilt_ % 120 == 0) ReleaseUnusedMeshes();
    frame_.Clear();
    realtime_ = world.time().realtimeSinceStartup();
    frame_.time = float(world.time().unscaledTime());
    frame_.environment = settings_ ? settings_->ToEnvironment() : fallbackEnvironment;

    for (StaticBatchInfo& b : batches_) {
        if (b.dirty) RebuildBatch(b);
        if (!b.mesh.valid()) continue;
        DrawItem d;
        d.mesh = b.mesh;
        d.material = b.material;
        d.bounds = b.bounds;
        d.layer = b.layer;
        d.castShadows = b.castShadows;
        frame_.draws.push_back(d);
    }
    RenderContext ctx{frame_, *this, world.time().fixedInterpolation()};
    for (RenderComponent* c : components_) c->Collect(ctx);

    for (const TimedLine& l : debugLines_) frame_.debugLines.push_back(l.line);
    debugLines_.erase(std::remove_if(debugLines_.begin(), debugLines_.end(), [&](const TimedLine& l) { return l.until <= realtime_; }),
                      debugLines_.end());
    return frame_;
}

void RenderService::Draw(World& world) {
    BuildFrame(world);
    renderer_->Render(frame_);
}

// Reuses the stored frame, so lastFrame() afterwards shows this single-camera version.
void RenderService::RenderCameraNow(World& world, Camera& camera) {
    // Everything but the cameras, then this one camera.
    BuildFrame(world);
    frame_.cameras.clear();
    RenderContext ctx{frame_, *this, world.time().fixedInterpolation()};
    camera.Collect(ctx);
    if (frame_.cameras.empty()) {
        // A disabled camera adds nothing in Collect; take its view directly.
        frame_.cameras.push_back(camera.View());
    }
    renderer_->Render(frame_);
}

} // namespace kestrel
