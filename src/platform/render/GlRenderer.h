#pragma once
// The OpenGL backend. Keeps to what OpenGL ES 3.0 also has (instancing, depth textures with compare,
// multiple render targets not needed), so one code path serves desktops and phones.
#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/GlProgram.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/Renderer.h"

namespace kestrel {

// Implements Renderer on OpenGL, with Create as the only way in because the constructor and Init
// are private. The protected overrides receive the base class's mesh, texture and target records
// to give them a GPU side or take it away, and Render takes a whole RenderFrame. The private
// passes work on shared members such as the camera queue, the instance and sprite arrays and the
// offscreen targets, so they belong to one thread and one GL context. A SunState carries results
// between passes: RenderShadowMap can write it, RenderCamera only reads it.
class GlRenderer final : public Renderer {
public:
    /// Needs a current GL 3.3 core or ES 3.0 context. Null with `error` set when shaders fail.
    static std::unique_ptr<GlRenderer> Create(std::string* error);
    ~GlRenderer() override;

    const char* Name() const override { return "gl"; }
    void Render(const RenderFrame& frame) override;
    bool ReadPixels(Image& out) override;
    bool ReadTarget(RenderTargetHandle target, Image& out) override;
    uint64_t NativeTexture(TextureHandle texture) const override { return TextureId(texture); }
    bool IsEs() const { return es_; }
    /// "llvmpipe ..." or the GPU's name, for logs.
    std::string DeviceName() const;

protected:
    void UploadMesh(MeshRecord& rec, const MeshData& data) override;
    void ReleaseMesh(MeshRecord& rec) override;
    void UploadTexture(TextureRecord& rec, std::span<const uint8_t> pixels) override;
    void ReleaseTexture(TextureRecord& rec) override;
    void BuildTarget(TargetRecord& rec) override;
    void ReleaseTarget(TargetRecord& rec) override;

private:
    // The GLuint members start at 0, a name that the glDelete calls for textures, buffers,
    // framebuffers and vertex arrays ignore.
    GlRenderer() = default;
    bool Init(std::string* error);

    struct ColorTarget {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
    };
    // Nine tightly packed floats, 36 bytes: position at byte 0, texture coordinates at 12, colour
    // at 20. Vertex attribute offsets depend on this order.
    struct SpriteVertex {
        float x, y, z, u, v, r, g, b, a;
    };
    struct SpriteBatch {
        GLint first = 0;
        GLsizei count = 0;
        int mode = 0;
        BlendMode blend = BlendMode::Transparent;
        GLuint texture = 0;
        bool lines = false;
        bool depthTest = true;
    };
    // The defaults describe a frame without a sun: a null light and no shadows. The light pointer
    // is borrowed, so a SunState must not outlive the light it names.
    struct SunState {
        const LightDesc* light = nullptr;
        bool shadows = false;
        Matrix4 shadowMatrix;
        GLuint shadowTexture = 0;
        float texel = 1.0f / 1024.0f;
    };

    void EnsureColorTarget(ColorTarget& t, int width, int height, bool depth);
    void FreeColorTarget(ColorTarget& t);
    void RenderShadowMap(const RenderFrame& frame, const CameraView& cam, PixelSize target, SunState& sun);
    void RenderCamera(const RenderFrame& frame, const CameraView& cam, GLuint fbo, PixelSize size, const SunState& sun);
    void SetLitFrameUniforms(const RenderFrame& frame, const CameraView& cam, const Matrix4& viewProj, const SunState& sun);
    void SetMaterialUniforms(const MaterialDesc& m);
    void DrawItems(const RenderFrame& frame, const std::vector<uint32_t>& items, bool grouped);
    void UploadInstances(const RenderFrame& frame, const std::vector<uint32_t>& items);
    void DrawInstanced(const MeshRecord& mesh, size_t firstInstance, GLsizei count);
    void DrawSky(const RenderFrame& frame, const Matrix4& viewProj);
    void BuildSprites(const RenderFrame& frame, const CameraView& cam);
    void DrawSprites(const RenderFrame& frame, const CameraView& cam, const Matrix4& viewProj, bool overlay);
    void Composite(const PostProfile* post, float time);
    void SetBlend(BlendMode mode);
    GLuint TextureId(TextureHandle h) const;

    bool es_ = false;
    GlProgram litPoint_, litSpot_, depth_, sky_, sprite_, bright_, blur_, composite_;
    // Points at a member of this same object, so a memberwise copy or move would leave it aimed at
    // the source's program.
    GlProgram* lit_ = &litPoint_; ///< the variant this camera pass uses
    GLuint instanceVbo_ = 0;
    GLuint spriteVao_ = 0, spriteVbo_ = 0;
    GLuint emptyVao_ = 0;
    GLuint whiteTexture_ = 0, dummyShadow_ = 0;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 0;
    ColorTarget scene_, bloomA_, bloomB_, blurA_, blurB_;
    bool sceneOffscreen_ = false;

    FontAtlas font_;
    GLuint fontTexture_ = 0;

    CameraQueue queue_;
    std::vector<uint32_t> casters_;
    std::vector<float> instanceData_;
    std::vector<size_t> instanceOffsets_; ///< per item in the current upload, in instances
    std::vector<SpriteVertex> sprites_;
    std::vector<SpriteBatch> spriteBatches_;
    // Borrowed pointers, usable only while the lights they refer to stay in place.
    std::vector<const LightDesc*> lightPick_;
};

} // namespace kestrel
