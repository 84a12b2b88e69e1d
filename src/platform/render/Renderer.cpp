/*
 * Keeps the records of meshes, materials, textures and render targets that backends share, and
 * names them by handle. Creating a mesh, texture or target checks the input, fills a record and
 * lets a virtual hook add the backend objects before the record is stored. Destroying a mesh or
 * target takes the record out first and then hands it to the release hook. Rejected creations are
 * logged and return an empty handle, while lookups with a stale handle return an empty result.
 */
#include "platform/render/Renderer.h"

#include <utility>

#include "platform/core/Log.h"

namespace kestrel {
namespace {

/// Moves the record out and frees its slot, so the backend can release what it held; false on a stale
/// handle. The slot is left holding an empty record rather than the released one.
template <class T, class Tag> bool Take(SlotMap<T, Tag>& records, Handle<Tag> h, T& out) {
    T* record = records.get(h);
    if (!record) return false;
    // The exchange has to come before the erase, which frees the slot that record points to.
    out = std::exchange(*record, T{});
    return records.erase(h);
}

} // namespace

MeshHandle Renderer::CreateMesh(const MeshData& data) {
    if (!data.IsValid()) {
        log::Error("render: mesh data is malformed ({} vertices, {} indices); not created", data.VertexCount(),
                   data.indices.size());
        return {};
    }
    MeshRecord rec;
    rec.bounds = data.ComputeBounds();
    rec.vertexCount = uint32_t(data.VertexCount());
    rec.indexCount = uint32_t(data.indices.size());
    // The hook runs before the insert because the map stores this record as it is now, with the
    // gpu fields it filled.
    UploadMesh(rec, data);
    return meshes_.insert(rec);
}

// Works on the stored record, so the hook still sees the gpu objects of the earlier upload and the
// handle stays the same. A stale handle or malformed data returns false and leaves the old mesh
// untouched.
bool Renderer::UpdateMesh(MeshHandle mesh, const MeshData& data) {
    MeshRecord* rec = meshes_.get(mesh);
    if (!rec || !data.IsValid()) return false;
    rec->bounds = data.ComputeBounds();
    rec->vertexCount = uint32_t(data.VertexCount());
    rec->indexCount = uint32_t(data.indices.size());
    UploadMesh(*rec, data);
    return true;
}

void Renderer::DestroyMesh(MeshHandle mesh) {
    MeshRecord rec;
    if (Take(meshes_, mesh, rec)) ReleaseMesh(rec);
}

std::optional<Bounds> Renderer::MeshBounds(MeshHandle mesh) const {
    const MeshRecord* rec = meshes_.get(mesh);
    if (!rec) return std::nullopt;
    return rec->bounds;
}

MaterialHandle Renderer::CreateMaterial(const MaterialDesc& desc) { return materials_.insert(desc); }

// Changes the stored description in place, so everything that holds this handle takes on the new
// look.
bool Renderer::SetMaterial(MaterialHandle material, const MaterialDesc& desc) {
    MaterialDesc* m = materials_.get(material);
    if (!m) return false;
    *m = desc;
    return true;
}

const MaterialDesc* Renderer::GetMaterial(MaterialHandle material) const { return materials_.get(material); }

void Renderer::DestroyMaterial(MaterialHandle material) { materials_.erase(material); }

TextureHandle Renderer::CreateTexture(const TextureDesc& desc, std::span<const uint8_t> pixels) {
    const size_t texel = desc.format == TextureFormat::Rgba8 ? 4 : 1;
    if (desc.width <= 0 || desc.height <= 0 || desc.width > 8192 || desc.height > 8192) {
        log::Error("render: texture '{}' has a bad size {}x{}", desc.name, desc.width, desc.height);
        return {};
    }
    // Rgba8 takes 4 bytes a texel and R8 takes 1, so a 64x64 Rgba8 texture needs at least 16384
    // bytes. Extra bytes are accepted, and an empty span skips the test.
    if (!pixels.empty() && pixels.size() < size_t(desc.width) * size_t(desc.height) * texel) {
        log::Error("render: texture '{}' is given too few pixels", desc.name);
        return {};
    }
    TextureRecord rec;
    rec.desc = desc;
    UploadTexture(rec, pixels);
    return textures_.insert(rec);
}

RenderTargetHandle Renderer::CreateRenderTarget(const RenderTargetDesc& desc) {
    if (desc.width <= 0 || desc.height <= 0 || desc.width > 8192 || desc.height > 8192) {
        log::Error("render: render target '{}' has a bad size {}x{}", desc.name, desc.width, desc.height);
        return {};
    }
    TargetRecord rec;
    rec.desc = desc;
    TextureDesc tex;
    tex.width = desc.width;
    tex.height = desc.height;
    tex.bilinear = desc.bilinear;
    tex.repeat = false;
    tex.name = desc.name;
    // The textures are stored before BuildTarget, so the hook receives a record whose handles are
    // already filled in.
    if (desc.color) {
        TextureRecord t;
        t.desc = tex;
        UploadTexture(t, {});
        rec.color = textures_.insert(t);
    }
    // The depth texture's record only names the texture; the backend creates it in BuildTarget.
    if (desc.depthTexture && desc.depthBits > 0) rec.depth = textures_.insert(TextureRecord{tex, 0});
    BuildTarget(rec);
    // The depth texture and the target now name the same backend object, which decides how
    // DestroyRenderTarget must free it.
    if (rec.depth.valid()) textures_.get(rec.depth)->gpu = rec.gpu[1];
    return targets_.insert(rec);
}

TextureHandle Renderer::RenderTargetColor(RenderTargetHandle target) const {
    const TargetRecord* rec = targets_.get(target);
    return rec ? rec->color : TextureHandle{};
}

// Also empty for a live target made without depthTexture or with depthBits 0.
TextureHandle Renderer::RenderTargetDepth(RenderTargetHandle target) const {
    const TargetRecord* rec = targets_.get(target);
    return rec ? rec->depth : TextureHandle{};
}

std::optional<PixelSize> Renderer::RenderTargetSize(RenderTargetHandle target) const {
    const TargetRecord* rec = targets_.get(target);
    if (!rec) return std::nullopt;
    return PixelSize{rec->desc.width, rec->desc.height};
}

// The colour texture goes through its own release hook, but the depth record is only erased: its
// object belongs to the target, and releasing it as a texture too would free it twice. A target
// without colour simply has nothing to take.
void Renderer::DestroyRenderTarget(RenderTargetHandle target) {
    TargetRecord rec;
    if (!Take(targets_, target, rec)) return;
    ReleaseTarget(rec);
    TextureRecord t;
    if (Take(textures_, rec.color, t)) ReleaseTexture(t);
    textures_.erase(rec.depth); // freed with the target
}

// Sizes are raised to at least 1, so a window of 0x720 is stored as 1x720. The hook runs only on a
// real change and after both sizes are stored, so it can read the new values.
void Renderer::SetOutputSize(PixelSize window, PixelSize renderResolution) {
    window.width = std::max(1, window.width);
    window.height = std::max(1, window.height);
    renderResolution.width = std::max(1, renderResolution.width);
    renderResolution.height = std::max(1, renderResolution.height);
    bool changed = window.width != output_.width || window.height != output_.height ||
                   renderResolution.width != resolution_.width || renderResolution.height != resolution_.height;
    output_ = window;
    resolution_ = renderResolution;
    if (changed) OnOutputSizeChanged();
}

} // namespace kestrel
