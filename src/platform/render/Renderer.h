#pragma once
// The drawing API the engine sees. Resources are created once and named by handles; each frame the
// caller hands over a RenderFrame. GlRenderer draws it with OpenGL; NullRenderer keeps the same
// bookkeeping and draws nothing, so headless runs and tests cost next to nothing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/core/SlotMap.h"
#include "platform/render/CameraMath.h"
#include "platform/render/Handles.h"
#include "platform/render/Image.h"
#include "platform/render/Material.h"
#include "platform/render/MeshData.h"
#include "platform/render/Quality.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/ShaderGlobals.h"

namespace kestrel {

enum class TextureFormat : uint8_t { Rgba8, R8 };

struct TextureDesc {
    int width = 1, height = 1;
    TextureFormat format = TextureFormat::Rgba8;
    bool bilinear = true;
    bool repeat = true;   ///< false clamps at the edges
    bool mipmaps = false;
    std::string name;
};

struct RenderTargetDesc {
    int width = 256, height = 256;
    bool color = true;        ///< an RGBA8 colour texture
    int depthBits = 24;       ///< 0, 16 or 24
    bool depthTexture = false; ///< the depth can be sampled (shadow maps)
    bool bilinear = true;
    std::string name;
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int visibleItems = 0; ///< draw items that passed layer and frustum tests, summed over cameras
    int culledItems = 0;
    int cameras = 0;
    int shadowCasters = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    virtual const char* Name() const = 0;
    virtual bool IsNull() const { return false; }

    MeshHandle CreateMesh(const MeshData& data);
    /// Replaces the vertices of a mesh (particles of a shattered wall, a rebuilt batch).
    bool UpdateMesh(MeshHandle mesh, const MeshData& data);
    void DestroyMesh(MeshHandle mesh);
    /// Object-space bounds, or nothing for a stale handle.
    std::optional<Bounds> MeshBounds(MeshHandle mesh) const;

    MaterialHandle CreateMaterial(const MaterialDesc& desc);
    bool SetMaterial(MaterialHandle material, const MaterialDesc& desc);
    const MaterialDesc* GetMaterial(MaterialHandle material) const;
    void DestroyMaterial(MaterialHandle material);

    /// `pixels` holds width * height texels of the format, rows from the top; empty leaves it blank.
    TextureHandle CreateTexture(const TextureDesc& desc, std::span<const uint8_t> pixels = {});
    /// The backend's own name for a texture (a GL texture id), for libraries that draw with it
    /// themselves (the UI); 0 when there is none.
    virtual uint64_t NativeTexture(TextureHandle) const { return 0; }

    RenderTargetHandle CreateRenderTarget(const RenderTargetDesc& desc);
    TextureHandle RenderTargetColor(RenderTargetHandle target) const;
    TextureHandle RenderTargetDepth(RenderTargetHandle target) const;
    std::optional<PixelSize> RenderTargetSize(RenderTargetHandle target) const;
    void DestroyRenderTarget(RenderTargetHandle target);

    ShaderGlobals& Globals() { return globals_; }
    const ShaderGlobals& Globals() const { return globals_; }

    void SetQuality(const QualityLevel& level) { quality_ = level; }
    const QualityLevel& Quality() const { return quality_; }

    /// Window size in pixels and the resolution the scene is drawn at (upscaled to the window).
    void SetOutputSize(PixelSize window, PixelSize renderResolution);
    PixelSize OutputSize() const { return output_; }
    PixelSize RenderResolution() const { return resolution_; }

    /// Draws every camera of the frame, lowest depth first.
    virtual void Render(const RenderFrame& frame) = 0;
    /// The last rendered picture as it reached the window. False when the backend has none.
    virtual bool ReadPixels(Image& out) = 0;
    /// What a render target's colour holds now, rows from the top. False when the backend has none.
    virtual bool ReadTarget(RenderTargetHandle, Image&) { return false; }
    const RenderStats& LastStats() const { return stats_; }

protected:
    Renderer() = default;

    struct MeshRecord {
        Bounds bounds;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        uint32_t gpu[3] = {0, 0, 0}; ///< backend objects
    };
    struct TextureRecord {
        TextureDesc desc;
        uint32_t gpu = 0;
    };
    struct TargetRecord {
        RenderTargetDesc desc;
        TextureHandle color, depth;
        uint32_t gpu[2] = {0, 0}; ///< framebuffer, depth renderbuffer
    };

    // Backend hooks. The base keeps the records; a backend fills and frees the gpu fields.
    virtual void UploadMesh(MeshRecord&, const MeshData&) {}
    virtual void ReleaseMesh(MeshRecord&) {}
    virtual void UploadTexture(TextureRecord&, std::span<const uint8_t>) {}
    virtual void ReleaseTexture(TextureRecord&) {}
    virtual void BuildTarget(TargetRecord&) {}
    virtual void ReleaseTarget(TargetRecord&) {}
    virtual void OnOutputSizeChanged() {}

    SlotMap<MeshRecord, MeshTag> meshes_;
    SlotMap<MaterialDesc, MaterialTag> materials_;
    SlotMap<TextureRecord, TextureTag> textures_;
    SlotMap<TargetRecord, RenderTargetTag> targets_;
    ShaderGlobals globals_;
    QualityLevel quality_ = QualityLevel::Defaults().back();
    PixelSize output_{1280, 720};
    PixelSize resolution_{1280, 720};
    RenderStats stats_;
};

} // namespace kestrel
