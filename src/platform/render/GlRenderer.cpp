/*
 * Draws a frame of cameras, lights, meshes, lines, particles and text through OpenGL 3.3 or ES
 * 3.0. Init builds the shaders and shared objects; Render then picks the sun, fills its shadow map
 * and runs RenderCamera for the cameras in order. Meshes and sprites go into the screen or a
 * camera's target; when a post profile or a scaled resolution asks for it, screen cameras draw
 * into scene_ and Composite carries that to the window. The passes share GL state and scratch
 * lists such as casters_ and instanceOffsets_, so the order of uploads, program binds and draws
 * matters.
 */
#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/render/GlShaderSources.h"
#include "platform/render/PostProfile.h"

namespace kestrel {
namespace {

constexpr int kVertexFloats = 12; // position 3, normal 3, uv 2, colour 4
constexpr GLuint kInstanceAttrib = 4;

// GL takes a byte offset into the bound buffer through a pointer parameter; this makes the cast in
// one place.
void* Offset(size_t bytes) { return reinterpret_cast<void*>(bytes); }

// Maps clip space to texture space: x, y and z go from -1..1 to 0..1, since -1 * 0.5 + 0.5 = 0 and
// 1 * 0.5 + 0.5 = 1. It goes on the left of a light's view-projection, so it applies last.
const Matrix4 kShadowBias = [] {
    Matrix4 m = Matrix4::Scale({0.5f, 0.5f, 0.5f});
    m.At(0, 3) = 0.5f;
    m.At(1, 3) = 0.5f;
    m.At(2, 3) = 0.5f;
    return m;
}();

// Scales the colour channels and leaves alpha as it was.
Color Scaled(const Color& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a}; }

// Packs every fog mode into (x, y, z, w) for factor = clamp(x d + y) * exp2(-e mix(1, e, w)) with
// e = z d, so the shaders need no branch on the mode.
void FogUniform(GlProgram& p, const FogSettings& fog, bool enabled) {
    // log2(e), which turns a base-e exponent into the base-2 one that exp2 takes.
    const float log2e = 1.4426950f;
    // The defaults give clamp(0 d + 1) * exp2(0) = 1 at any distance, which is what fog that is
    // off or disabled uploads.
    float x = 0, y = 1, z = 0, w = 0;
    if (enabled) switch (fog.mode) {
        case FogMode::Off: break;
        // The factor falls from 1 at fog.start to 0 at fog.end. With start 10 and end 60, x =
        // -0.02 and y = 1.2, so a distance of 35 gives 0.5. The floor on span keeps the division
        // finite when end is not beyond start.
        case FogMode::Linear: {
            float span = std::max(fog.end - fog.start, 1e-4f);
            x = -1.0f / span;
            y = fog.end / span;
            break;
        }
        // With w = 0 the factor is exp2(-z d), equal to exp(-density d). Density 0.02 at distance
        // 50 gives exp(-1), about 0.37.
        case FogMode::Exponential: z = fog.density * log2e; break;
        // With w = 1 the exponent becomes e squared. The square root on log2e is undone by that
        // squaring, which leaves exp(-(density d)^2).
        case FogMode::ExponentialSquared:
            z = fog.density * std::sqrt(log2e);
            w = 1;
            break;
        }
    p.Set("uFog", x, y, z, w);
    p.SetRgb("uFogColor", fog.color);
}

} // namespace

// Returns null when Init fails. The partly built renderer is then destroyed here, so the
// destructor must cope with objects that were not created yet.
std::unique_ptr<GlRenderer> GlRenderer::Create(std::string* error) {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    if (!r->Init(error)) return nullptr;
    return r;
}

bool GlRenderer::Init(std::string* error) {
    // Set before the programs are built, because Build takes es_ to choose the version header.
    es_ = !epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    // epoxy reports the version as major * 10 + minor, so 33 means 3.3 and 30 means 3.0. The same
    // number is split again for the message: 21 reads as "2.1".
    if ((es_ && version < 30) || (!es_ && version < 33)) {
        if (error) *error = "OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) + " is too old";
        return false;
    }
    // The chain stops at the first program that fails, so error describes that one. litPoint_ and
    // litSpot_ share their sources and differ only by the SPOT_LIGHTS define; SetLitFrameUniforms
    // picks between them for each camera.
    if (!litPoint_.Build("lit", glsl::kLitVertex, glsl::kLitFragment, es_, error) ||
        !litSpot_.Build("lit with spots", glsl::kLitVertex, glsl::kLitFragment, es_, error, "#define SPOT_LIGHTS 1\n") ||
        !depth_.Build("depth", glsl::kDepthVertex, glsl::kDepthFragment, es_, error) ||
        !sky_.Build("sky", glsl::kSkyVertex, glsl::kSkyFragment, es_, error) ||
        !sprite_.Build("sprite", glsl::kSpriteVertex, glsl::kSpriteFragment, es_, error) ||
        !bright_.Build("bright", glsl::kFullscreenVertex, glsl::kBrightFragment, es_, error) ||
        !blur_.Build("blur", glsl::kFullscreenVertex, glsl::kBlurFragment, es_, error) ||
        !composite_.Build("composite", glsl::kFullscreenVertex, glsl::kCompositeFragment, es_, error))
        return false;

    // Sampler units are stored in the program, so setting them once here is enough. Set writes to
    // the program in use, which is why Use comes before it each time. The units must match the
    // glActiveTexture calls in SetLitFrameUniforms and Composite.
    for (GlProgram* p : {&litPoint_, &litSpot_}) {
        p->Use();
        p->Set("uTexture", 0);
        p->Set("uShadowMap", 1);
    }
    sprite_.Use();
    sprite_.Set("uTexture", 0);
    composite_.Use();
    composite_.Set("uScene", 0);
    composite_.Set("uBloom", 1);
    composite_.Set("uBlurred", 2);
    bright_.Use();
    bright_.Set("uSource", 0);
    blur_.Use();
    blur_.Set("uSource", 0);

    glGenBuffers(1, &instanceVbo_);
    // A core profile context refuses to draw without a vertex array bound, even when no attributes
    // are read. The sky and the fullscreen passes bind this one.
    glGenVertexArrays(1, &emptyVao_);
    glGenVertexArrays(1, &spriteVao_);
    glGenBuffers(1, &spriteVbo_);
    // The attribute pointers remember the buffer bound when they are set, so DrawSprites can
    // refill spriteVbo_ later without setting them again. Slot 1, the normal of a mesh, is left
    // out so that uv and colour keep the slot numbers used by UploadMesh.
    glBindVertexArray(spriteVao_);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), Offset(0));
    glEnableVertexAttribArray(2);
    // Offsets follow the order in which BuildSprites fills a vertex: three position floats end at
    // byte 12, two uv floats at byte 20, then four colour floats.
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), Offset(12));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), Offset(20));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    // Bound wherever a draw has no texture of its own, so that the sampler still has a complete
    // texture to read.
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The shadow sampler always needs a depth texture bound, even when shadows are off.
    const uint32_t one = 0xffffffffu;
    glGenTextures(1, &dummyShadow_);
    glBindTexture(GL_TEXTURE_2D, dummyShadow_);
    // The single texel holds the largest depth, 1.0, so a LEQUAL comparison with a reference up to
    // 1 passes.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);

    font_.Build(DefaultFontPath(), 48.0f);
    // The atlas is turned over so that its bottom row is uploaded first. BuildSprites makes up for
    // this with 1 - v on the glyph coordinates; the two must change together.
    std::vector<uint8_t> flipped(font_.Pixels().size());
    const int fw = font_.Width(), fh = font_.Height();
    for (int y = 0; y < fh; ++y)
        std::memcpy(&flipped[size_t(y) * size_t(fw)], &font_.Pixels()[size_t(fh - 1 - y) * size_t(fw)], size_t(fw));
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // Rows of one-byte pixels need not be a multiple of four bytes long, which the default
    // alignment would assume. The default is put back right after the upload.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, fw, fh, 0, GL_RED, GL_UNSIGNED_BYTE, flipped.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

// The GL context that created these objects must still be current here. GL ignores the name 0 in
// the texture, buffer and vertex array deletes, so those need no test.
GlRenderer::~GlRenderer() {
    for (auto [h, m] : meshes_) ReleaseMesh(m);
    for (auto [h, t] : targets_) ReleaseTarget(t);
    for (auto [h, t] : textures_) ReleaseTexture(t);
    for (ColorTarget* t : {&scene_, &bloomA_, &bloomB_, &blurA_, &blurB_}) FreeColorTarget(*t);
    GLuint textures[] = {whiteTexture_, dummyShadow_, shadowTexture_, fontTexture_};
    glDeleteTextures(4, textures);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    GLuint buffers[] = {instanceVbo_, spriteVbo_};
    glDeleteBuffers(2, buffers);
    GLuint vaos[] = {emptyVao_, spriteVao_};
    glDeleteVertexArrays(2, vaos);
}

std::string GlRenderer::DeviceName() const {
    // glGetString returns null when it fails, for example without a current context; a question
    // mark then takes the place of that part.
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(r ? r : "?") + " / " + (v ? v : "?");
}

// ---- resources ------------------------------------------------------------------------------------

void GlRenderer::UploadMesh(MeshRecord& rec, const MeshData& data) {
    // gpu[0] is the vertex array, gpu[1] the vertex buffer and gpu[2] the index buffer. They are
    // made once, so uploading again into the same record replaces the contents and keeps the
    // names.
    if (!rec.gpu[0]) {
        glGenVertexArrays(1, &rec.gpu[0]);
        glGenBuffers(2, &rec.gpu[1]);
    }
    // Interleaves the streams into 12 floats, or 48 bytes, a vertex. Each vertex must have a
    // normal, while uvs and colors may be shorter than the vertex count or empty: the gaps are
    // filled with a default Vec2 and white.
    std::vector<float> v(data.VertexCount() * kVertexFloats);
    for (size_t i = 0; i < data.VertexCount(); ++i) {
        float* o = &v[i * kVertexFloats];
        const Vec3& p = data.positions[i];
        const Vec3& n = data.normals[i];
        Vec2 uv = i < data.uvs.size() ? data.uvs[i] : Vec2{};
        Color c = i < data.colors.size() ? data.colors[i] : Color::White();
        const float f[kVertexFloats] = {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
        std::memcpy(o, f, sizeof f);
    }
    glBindVertexArray(rec.gpu[0]);
    glBindBuffer(GL_ARRAY_BUFFER, rec.gpu[1]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array, so it has to be bound while rec.gpu[0]
    // is. DrawInstanced relies on this and binds only the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, rec.gpu[2]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    // Byte offsets follow the interleaved order: position at 0, normal at 12, uv at 24, colour at
    // 32.
    const GLsizei stride = kVertexFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, Offset(24));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, Offset(32));
    // The per-instance matrix columns: pointers are set at draw time, into the frame's instance buffer.
    for (GLuint k = 0; k < 4; ++k) {
        glEnableVertexAttribArray(kInstanceAttrib + k);
        // A divisor of 1 moves the attribute on once per instance instead of once per vertex. The
        // four columns take slots 4 to 7, as a matrix attribute fills one slot per column.
        glVertexAttribDivisor(kInstanceAttrib + k, 1);
    }
    glBindVertexArray(0);
}

void GlRenderer::ReleaseMesh(MeshRecord& rec) {
    // The vertex array name doubles as the sign that the record was uploaded. Zeroing the names
    // afterwards makes a second call harmless and lets UploadMesh create new ones.
    if (!rec.gpu[0]) return;
    glDeleteVertexArrays(1, &rec.gpu[0]);
    glDeleteBuffers(2, &rec.gpu[1]);
    rec.gpu[0] = rec.gpu[1] = rec.gpu[2] = 0;
}

void GlRenderer::UploadTexture(TextureRecord& rec, std::span<const uint8_t> pixels) {
    // Makes a new texture from rec.desc, so the record should hold no live one on entry. Non-empty
    // pixels must cover width * height at 4 bytes a pixel for Rgba8 and 1 byte otherwise; empty
    // pixels allocate storage without contents, as a render target's colour needs.
    const TextureDesc& d = rec.desc;
    const bool rgba = d.format == TextureFormat::Rgba8;
    const size_t rowBytes = size_t(d.width) * (rgba ? 4 : 1);
    // Callers give rows from the top; GL's first row is the bottom one.
    std::vector<uint8_t> flipped;
    if (!pixels.empty()) {
        flipped.resize(rowBytes * size_t(d.height));
        for (int y = 0; y < d.height; ++y)
            std::memcpy(&flipped[size_t(y) * rowBytes], &pixels[size_t(d.height - 1 - y) * rowBytes], rowBytes);
    }
    glGenTextures(1, &rec.gpu);
    glBindTexture(GL_TEXTURE_2D, rec.gpu);
    // With one byte a pixel, a width of 5 gives 5-byte rows, while the default alignment of 4
    // would make GL step 8 bytes from row to row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, rgba ? GL_RGBA8 : GL_R8, d.width, d.height, 0, rgba ? GL_RGBA : GL_RED,
                 GL_UNSIGNED_BYTE, flipped.empty() ? nullptr : flipped.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const GLint filter = d.bilinear ? GL_LINEAR : GL_NEAREST;
    // Only the minifying filter may name mip levels; GL does not accept those values for
    // magnifying, which uses the plain filter below.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    d.mipmaps ? (d.bilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    const GLint wrap = d.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // The lower levels are computed from level 0, so this has to follow the upload and is skipped
    // when there were no pixels.
    if (d.mipmaps && !flipped.empty()) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlRenderer::ReleaseTexture(TextureRecord& rec) {
    // The name is cleared after the delete, so TextureId reports 0 for this record from then on.
    if (rec.gpu) glDeleteTextures(1, &rec.gpu);
    rec.gpu = 0;
}

void GlRenderer::BuildTarget(TargetRecord& rec) {
    // gpu[0] becomes the framebuffer and gpu[1] the depth attachment, if there is one. The colour
    // texture must already exist, since it is looked up by handle and attached here. Framebuffer 0
    // is bound on return, whatever was bound before.
    const RenderTargetDesc& d = rec.desc;
    glGenFramebuffers(1, &rec.gpu[0]);
    glBindFramebuffer(GL_FRAMEBUFFER, rec.gpu[0]);
    if (const TextureRecord* color = textures_.get(rec.color))
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color->gpu, 0);
    if (d.depthBits > 0) {
        // Up to 16 bits gives a 16-bit buffer and more gives 24, so a request for 32 also ends up
        // as 24. Zero bits means no depth attachment at all.
        const GLenum format = d.depthBits <= 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24;
        if (d.depthTexture) {
            glGenTextures(1, &rec.gpu[1]);
            glBindTexture(GL_TEXTURE_2D, rec.gpu[1]);
            glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), d.width, d.height, 0, GL_DEPTH_COMPONENT,
                         d.depthBits <= 16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, d.bilinear ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, d.bilinear ? GL_LINEAR : GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            // Depth textures are only ever read as shadow maps.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, rec.gpu[1], 0);
        } else {
            // A depth buffer that is not sampled goes into a renderbuffer. Its name shares gpu[1]
            // with the texture case, and desc.depthTexture is what tells the two apart later.
            GLuint rb = 0;
            glGenRenderbuffers(1, &rb);
            glBindRenderbuffer(GL_RENDERBUFFER, rb);
            glRenderbufferStorage(GL_RENDERBUFFER, format, d.width, d.height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, rb);
            rec.gpu[1] = rb;
        }
    }
    // Without a colour attachment the draw and read buffers must be set to none, as the default
    // draw buffer would name an attachment that does not exist.
    if (!rec.color.valid()) {
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
    }
    // An incomplete target is logged but kept, so the record still holds its framebuffer and
    // ReleaseTarget can free it.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        log::Error("render: render target '{}' is incomplete on this device", d.name);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::ReleaseTarget(TargetRecord& rec) {
    // desc.depthTexture must still have the value BuildTarget saw, because it decides which kind
    // of GL object gpu[1] is deleted as.
    if (rec.gpu[0]) glDeleteFramebuffers(1, &rec.gpu[0]);
    if (rec.gpu[1]) {
        if (rec.desc.depthTexture) glDeleteTextures(1, &rec.gpu[1]);
        else glDeleteRenderbuffers(1, &rec.gpu[1]);
    }
    rec.gpu[0] = rec.gpu[1] = 0;
}

GLuint GlRenderer::TextureId(TextureHandle h) const {
    // Returns 0 both for a handle that finds no record and for a record without a GL texture.
    // Callers read 0 as "no texture" and bind a substitute or skip the feature.
    const TextureRecord* t = textures_.get(h);
    return t && t->gpu ? t->gpu : 0;
}

void GlRenderer::EnsureColorTarget(ColorTarget& t, int width, int height, bool depth) {
    // Only the size is compared, not the depth flag, so a given target has to be asked for with
    // the same flag each time: true for scene_, false for the bloom and blur targets.
    if (t.fbo && t.width == width && t.height == height) return;
    // Freeing resets the whole struct, so the new size can be stored only after it. What follows
    // binds the new texture to the active unit and leaves framebuffer 0 bound; callers bind their
    // own texture and framebuffer afterwards.
    FreeColorTarget(t);
    t.width = width;
    t.height = height;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::FreeColorTarget(ColorTarget& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    // Clearing names and size makes the next EnsureColorTarget build the target again instead of
    // returning early.
    t = {};
}

// ---- frame ----------------------------------------------------------------------------------------

void GlRenderer::SetBlend(BlendMode mode) {
    switch (mode) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Transparent:
        glEnable(GL_BLEND);
        // Alpha gets its own factors so that the destination collects coverage: a source alpha of
        // 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With the colour factors it would fall to 0.5.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        // The source is weighted by its alpha and added to what is there, so the result does not
        // depend on the order of additive draws, apart from clamping.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    }
}

void GlRenderer::Render(const RenderFrame& frame) {
    // The counters cover one frame; the camera, shadow and fullscreen passes add to them from here
    // on.
    stats_ = {};
    // Another drawer (the UI) may have run since the last frame: set every state this pass relies on.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    // Clockwise triangles face the viewer here, the opposite of GL's default. Culling itself is
    // switched on or off by SetMaterialUniforms and the passes that need it.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    const std::vector<uint32_t> order = CameraOrder(frame);
    const PostProfile* post = nullptr;
    // Only cameras that draw to the screen can supply the profile. The loop does not stop at a
    // match, so the last such camera in drawing order decides for the whole screen.
    for (uint32_t i : order) {
        const CameraView& c = frame.cameras[i];
        if (!c.desc.target.valid() && c.post && c.post->AnyEnabled() && quality_.postEffects) post = c.post;
    }
    // The scene is drawn at resolution_ and shown at output_; when the two differ, Composite has
    // to stretch it even if there is no post profile.
    const bool scaled = resolution_.width != output_.width || resolution_.height != output_.height;
    bool anyScreen = false;
    for (uint32_t i : order) anyScreen = anyScreen || !frame.cameras[i].desc.target.valid();
    // A frame of render-texture cameras only (a bake) leaves the screen alone.
    sceneOffscreen_ = anyScreen && (post || scaled);
    if (sceneOffscreen_) EnsureColorTarget(scene_, resolution_.width, resolution_.height, true);
    // These two must agree: the offscreen target is resolution_ in size, while framebuffer 0 is
    // output_ in size.
    const PixelSize screenSize = sceneOffscreen_ ? resolution_ : output_;
    const GLuint screenFbo = sceneOffscreen_ ? scene_.fbo : 0;

    // With no camera to clear the screen, it is set to black here so that old contents do not stay
    // visible.
    if (order.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, output_.width, output_.height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    SunState sun;
    // The first directional light in the list is the sun. Further ones have no effect, as
    // SetLitFrameUniforms skips directional lights.
    for (const LightDesc& l : frame.lights)
        if (l.type == LightType::Directional) {
            sun.light = &l;
            break;
        }
    // A baked map from game code replaces the light's own one.
    TextureHandle baked = globals_.GetTexture("_BakedShadowMap");
    std::optional<Matrix4> bakedMatrix = globals_.GetMatrix("_WorldToShadow");
    // The map, its matrix and a live GL texture are all needed; otherwise the light's own map is
    // tried. This branch looks at neither quality_.shadows nor the light's shadows flag. The
    // matrix is expected to give clip space, since the bias is added here.
    if (sun.light && baked.valid() && bakedMatrix && TextureId(baked)) {
        sun.shadows = true;
        sun.shadowTexture = TextureId(baked);
        sun.shadowMatrix = kShadowBias * *bakedMatrix;
        const TextureRecord* t = textures_.get(baked);
        sun.texel = 1.0f / float(std::max(1, t->desc.width));
    } else if (sun.light && sun.light->shadows && quality_.shadows) {
        // One map serves the whole frame and is fitted to the first screen camera in order;
        // render-target cameras drawn later sample the same map. When there is no screen camera,
        // no map is drawn and sun.shadows is not set.
        for (uint32_t i : order)
            if (!frame.cameras[i].desc.target.valid()) {
                RenderShadowMap(frame, frame.cameras[i], screenSize, sun);
                break;
            }
    }

    for (uint32_t i : order) {
        const CameraView& cam = frame.cameras[i];
        GLuint fbo = screenFbo;
        PixelSize size = screenSize;
        if (cam.desc.target.valid()) {
            const TargetRecord* t = targets_.get(cam.desc.target);
            // A camera whose target no longer exists is passed over and not counted, rather than
            // falling back to the screen.
            if (!t) continue;
            fbo = t->gpu[0];
            size = {t->desc.width, t->desc.height};
        }
        RenderCamera(frame, cam, fbo, size, sun);
        ++stats_.cameras;
    }
    if (sceneOffscreen_) Composite(post, frame.time);
    glBindVertexArray(0);
}

void GlRenderer::RenderShadowMap(const RenderFrame& frame, const CameraView& cam, PixelSize, SunState& sun) {
    // Clamped before the comparison below, so a setting outside the range does not cause the
    // texture to be built again each frame.
    const int res = std::clamp(quality_.shadowResolution, 256, 4096);
    if (shadowSize_ != res) {
        if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
        // The framebuffer is made once and kept; a change of size only replaces the depth texture
        // attached to it.
        if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
        glGenTextures(1, &shadowTexture_);
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, res, res, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // In compare mode a sample returns the outcome of the depth test, and linear filtering can
        // then blend the outcomes of neighbouring texels into softer edges.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        shadowSize_ = res;
    }

    // An ortho box around the part of the view nearest the camera, snapped to whole texels so the
    // shadow edges do not crawl as the camera moves.
    const Vec3 dir = sun.light->direction.Normalized().SqrMagnitude() > 0.5f ? sun.light->direction.Normalized() : Vec3::Down();
    // The box is shadowDistance wide, or at least 4 units for very small settings.
    const float radius = std::max(2.0f, quality_.shadowDistance * 0.5f);
    const Vec3 forward = cam.rotation.Normalized() * Vec3::Forward();
    // The centre lies 0.8 radius ahead, so the box still covers a little behind the camera. With a
    // radius of 20, looking across the light, it reaches from 4 behind to 36 ahead.
    Vec3 centre = cam.position + forward * (radius * 0.8f);
    // Up cannot serve as the reference when the light points almost straight up or down, because
    // the two would be parallel and leave the rotation undefined.
    const Quat lightRot = Quat::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vec3::Forward() : Vec3::Up());
    const float texel = 2.0f * radius / float(res);
    // Snapping happens in light space, where x and y run along the texel rows. With radius 20 and
    // 2048 texels, a texel is 0.01953 wide, and x = 3.05 becomes 156 texels, or 3.046875. The
    // depth axis needs no snapping as it does not shift the grid.
    Vec3 ls = lightRot.Conjugate() * centre;
    ls.x = std::floor(ls.x / texel) * texel;
    ls.y = std::floor(ls.y / texel) * texel;
    centre = lightRot * ls;
    // The viewpoint is moved back towards the light so that casters well outside the box still
    // throw shadows into it. With radius 20 it stands 80 before the centre, and the far plane at
    // 120 lies 40 beyond it.
    const float back = radius + 60.0f;
    const Matrix4 view = ViewMatrix(centre - dir * back, lightRot);
    const Matrix4 proj = Matrix4::Ortho(-radius, radius, -radius, radius, 0.1f, back + radius + 20.0f);
    const Matrix4 lightVp = proj * view;
    const Frustum frustum = Frustum::FromViewProjection(lightVp);

    casters_.clear();
    for (uint32_t i = 0; i < frame.draws.size(); ++i) {
        const DrawItem& d = frame.draws[i];
        if (!d.castShadows) continue;
        const MaterialDesc* m = materials_.get(d.material);
        if (!m || m->blend != BlendMode::Opaque || m->unlit) continue;
        // Zero extents at the origin are taken as "bounds not given"; such an item is kept instead
        // of being culled against a point.
        const bool boundless = d.bounds.extents == Vec3::Zero() && d.bounds.center == Vec3::Zero();
        if (!boundless && !frustum.Intersects(d.bounds)) continue;
        casters_.push_back(i);
    }
    // Puts equal meshes side by side so that the loop below can draw each run with one instanced
    // call. Materials play no part, since the depth program sets nothing from them.
    std::stable_sort(casters_.begin(), casters_.end(),
                     [&](uint32_t a, uint32_t b) { return frame.draws[a].mesh.key() < frame.draws[b].mesh.key(); });
    stats_.shadowCasters = int(casters_.size());

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, res, res);
    glClear(GL_DEPTH_BUFFER_BIT);
    // With culling off, both sides of a surface write depth, so open or single-sided meshes cast
    // too.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more on slopes, so that a surface does
    // not shadow itself through rounding.
    glPolygonOffset(1.5f, 2.0f);
    depth_.Use();
    depth_.Set("uViewProj", lightVp);
    UploadInstances(frame, casters_);
    // casters_ was uploaded in this same order, so the index i of a run is also its first
    // instance. A run whose mesh record is gone is skipped, and i still moves to the next run.
    for (size_t i = 0; i < casters_.size();) {
        const MeshHandle mesh = frame.draws[casters_[i]].mesh;
        size_t j = i + 1;
        while (j < casters_.size() && frame.draws[casters_[j]].mesh == mesh) ++j;
        if (const MeshRecord* rec = meshes_.get(mesh)) DrawInstanced(*rec, i, GLsizei(j - i));
        i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);

    // Filled in last for the cameras that follow: the map, the matrix from world to texture space
    // and the size of a texel in texture units.
    sun.shadows = true;
    sun.shadowTexture = shadowTexture_;
    sun.shadowMatrix = kShadowBias * lightVp;
    sun.texel = 1.0f / float(res);
}

// Packs the world matrices of the listed items in list order, 16 floats or 64 bytes each, so the
// position in items is the instance number. Each call replaces the buffer's contents; the draws
// that use a list must therefore be issued before the next list is uploaded.
void GlRenderer::UploadInstances(const RenderFrame& frame, const std::vector<uint32_t>& items) {
    instanceData_.resize(items.size() * 16);
    for (size_t i = 0; i < items.size(); ++i)
        std::memcpy(&instanceData_[i * 16], frame.draws[items[i]].world.m, 16 * sizeof(float));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceData_.size() * sizeof(float)), instanceData_.data(), GL_STREAM_DRAW);
}

// Draws count instances of the mesh from the matrices last uploaded by UploadInstances, starting
// at firstInstance. The program and its uniforms must be set by the caller. Meshes that were not
// uploaded are left out without an error.
void GlRenderer::DrawInstanced(const MeshRecord& mesh, size_t firstInstance, GLsizei count) {
    if (!mesh.gpu[0] || count <= 0) return;
    glBindVertexArray(mesh.gpu[0]);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // No base instance in ES 3.0: point the matrix columns at this run instead.
    const size_t base = firstInstance * 16 * sizeof(float);
    // The pointers are stored in the mesh's vertex array and taken from the bound array buffer, so
    // both binds above must come first. For firstInstance 3 the base is 192 bytes and the columns
    // start at 192, 208, 224 and 240.
    for (GLuint k = 0; k < 4; ++k)
        glVertexAttribPointer(kInstanceAttrib + k, 4, GL_FLOAT, GL_FALSE, 16 * sizeof(float), Offset(base + k * 4 * sizeof(float)));
    glDrawElementsInstanced(GL_TRIANGLES, GLsizei(mesh.indexCount), GL_UNSIGNED_INT, nullptr, count);
    ++stats_.drawCalls;
    // Three indices make a triangle: 36 indices drawn for 10 instances add 120.
    stats_.triangles += int(mesh.indexCount / 3) * count;
}

// Chooses the point or spot program for this camera, leaves it in use and fills everything that
// does not vary by material. It must run before DrawItems, because SetMaterialUniforms writes to
// whichever program lit_ names.
void GlRenderer::SetLitFrameUniforms(const RenderFrame& frame, const CameraView& cam, const Matrix4& viewProj,
                                     const SunState& sun) {
    // The strongest lights near the camera; all draws share them so that runs stay instanced.
    lightPick_.clear();
    const Frustum frustum = Frustum::FromViewProjection(viewProj);
    for (const LightDesc& l : frame.lights) {
        if (l.type == LightType::Directional || l.intensity <= 0.0f || l.range <= 0.0f) continue;
        // Tests a box built from twice the range, the width of the light's sphere, so a light
        // behind the camera is still kept when its reach enters the view.
        if (!frustum.Intersects(Bounds(l.position, Vec3::One() * (l.range * 2.0f)))) continue;
        lightPick_.push_back(&l);
    }
    // Eight is the hard limit, matching the 32-float arrays below at four floats a light.
    const size_t maxLights = size_t(std::clamp(quality_.maxLights, 0, 8));
    if (lightPick_.size() > maxLights) {
        auto weight = [&](const LightDesc* l) {
            // d is the distance from the camera to the edge of the light's reach, and 0 inside it.
            // Intensity 4 with range 5 at distance 8 gives d = 3 and a weight of 4 / 10 = 0.4. The
            // stable sort keeps ties in frame order, so equal lights do not swap places.
            float d = std::max(0.0f, Vec3::Distance(l->position, cam.position) - l->range);
            return l->intensity / (1.0f + d * d);
        };
        std::stable_sort(lightPick_.begin(), lightPick_.end(),
                         [&](const LightDesc* a, const LightDesc* b) { return weight(a) > weight(b); });
        lightPick_.resize(maxLights);
    }
    // The shader runs the cone test only from the first spot on.
    std::stable_partition(lightPick_.begin(), lightPick_.end(), [](const LightDesc* l) { return l->type == LightType::Point; });
    // Points were moved to the front, so pointCount is also the index of the first spot. With no
    // spots the program built without SPOT_LIGHTS is enough.
    int pointCount = 0;
    for (const LightDesc* l : lightPick_) pointCount += l->type == LightType::Point ? 1 : 0;
    lit_ = size_t(pointCount) < lightPick_.size() ? &litSpot_ : &litPoint_;
    lit_->Use();
    lit_->Set("uViewProj", viewProj);
    lit_->Set("uCameraPos", cam.position);
    lit_->SetRgb("uAmbient", frame.environment.ambient);
    if (sun.light) {
        lit_->Set("uSunDir", sun.light->direction.Normalized());
        lit_->SetRgb("uSunColor", Scaled(sun.light->color, sun.light->intensity));
    } else {
        // Uniforms keep their values between cameras and frames, so the case without a sun has to
        // write them too; black removes its contribution.
        lit_->Set("uSunDir", Vec3::Down());
        lit_->SetRgb("uSunColor", Color::Black());
    }
    lit_->Set("uShadowOn", sun.shadows ? 1 : 0);
    lit_->Set("uShadowMatrix", sun.shadowMatrix);
    lit_->Set("uShadowStrength", sun.light ? Clamp01(sun.light->shadowStrength) : 0.0f);
    lit_->Set("uShadowTexel", sun.texel, sun.texel);
    // While shadowDistance is at least 4, shadowDistance / shadowSize_ is the world width of one
    // texel, which makes the offset 1.5 texels: 40 / 2048 * 1.5 is about 0.029. The floor of 256
    // keeps the divisor from being zero.
    lit_->Set("uShadowNormalBias", quality_.shadowDistance / float(std::max(256, shadowSize_)) * 1.5f);
    // The shadow map goes to unit 1. Unit 0 is made active again because the material and sprite
    // code binds textures without choosing a unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sun.shadows ? sun.shadowTexture : dummyShadow_);
    glActiveTexture(GL_TEXTURE0);

    // Zero-filled, since all eight slots are uploaded whatever the count; uLightCount says how
    // many are meant.
    float posRange[32] = {}, color[32] = {}, dir[32] = {};
    for (size_t i = 0; i < lightPick_.size(); ++i) {
        const LightDesc& l = *lightPick_[i];
        posRange[i * 4 + 0] = l.position.x;
        posRange[i * 4 + 1] = l.position.y;
        posRange[i * 4 + 2] = l.position.z;
        posRange[i * 4 + 3] = l.range;
        color[i * 4 + 0] = l.color.r * l.intensity;
        color[i * 4 + 1] = l.color.g * l.intensity;
        color[i * 4 + 2] = l.color.b * l.intensity;
        Vec3 d = l.direction.Normalized();
        dir[i * 4 + 0] = d.x;
        dir[i * 4 + 1] = d.y;
        dir[i * 4 + 2] = d.z;
        if (l.type == LightType::Spot) {
            // The fourth components carry cosines of half angles: the outer edge in color, the
            // inner one at 80 percent in dir. A 60 degree spot gives cos 30 = 0.866 and cos 24 =
            // 0.914. The clamps keep inner above outer, so the two never coincide.
            float outer = std::cos(Clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
            float inner = std::cos(Clamp(l.spotAngle * 0.8f, 0.5f, 178.0f) * 0.5f * kDeg2Rad);
            color[i * 4 + 3] = outer;
            dir[i * 4 + 3] = inner;
        } else {
            // Lower than a cosine can be, so a test against it as an outer edge passes in all
            // directions.
            color[i * 4 + 3] = -2.0f;
        }
    }
    lit_->Set("uLightCount", int(lightPick_.size()));
    lit_->Set("uPointCount", pointCount);
    glUniform4fv(lit_->Loc("uLightPosRange"), 8, posRange);
    glUniform4fv(lit_->Loc("uLightColor"), 8, color);
    glUniform4fv(lit_->Loc("uLightDir"), 8, dir);

    FogUniform(*lit_, frame.environment.fog, true);
    lit_->SetRgba("uGlobalTint", globals_.GetColor("_GlobalTint", Color::White()));
    lit_->SetRgb("uGlobalLift", globals_.GetColor("_GlobalLift", Color::Black()));
}

// Writes the values that change with the material into lit_, which must be the program in use, and
// binds the texture to the active unit, which must be 0. Blending and depth writes are left to
// DrawItems.
void GlRenderer::SetMaterialUniforms(const MaterialDesc& m) {
    lit_->SetRgba("uColor", m.color);
    lit_->SetRgb("uEmission", m.emission);
    lit_->Set("uSmoothness", Clamp01(m.smoothness));
    GLuint tex = TextureId(m.texture);
    lit_->Set("uUseTexture", tex ? 1 : 0);
    // Without a texture the white one is bound as well, so no texture from the previous material
    // stays on the unit.
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
    lit_->Set("uTexScale", m.textureScale.x, m.textureScale.y);
    lit_->Set("uGridSpacing", m.gridSpacing);
    lit_->SetRgba("uGridColor", m.gridColor);
    lit_->Set("uUnlit", m.unlit ? 1 : 0);
    // Both cases are written out, because the previous material may have left culling in either
    // state.
    if (m.doubleSided) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
}

// Draws items in list order. With grouped set, neighbours sharing mesh and material become one
// instanced call, which requires their matrices to be adjacent in the buffer; without it, items go
// one by one and keep their order for blending. instanceOffsets_[i] must already hold the instance
// number of items[i].
void GlRenderer::DrawItems(const RenderFrame& frame, const std::vector<uint32_t>& items, bool grouped) {
    const MaterialDesc* current = nullptr;
    MaterialHandle currentHandle;
    for (size_t i = 0; i < items.size();) {
        const DrawItem& d = frame.draws[items[i]];
        size_t j = i + 1;
        if (grouped)
            while (j < items.size() && frame.draws[items[j]].mesh == d.mesh && frame.draws[items[j]].material == d.material) ++j;
        const MaterialDesc* m = materials_.get(d.material);
        const MeshRecord* mesh = meshes_.get(d.mesh);
        if (m && mesh) {
            // Material state is touched only when the material changes from one run to the next.
            // current starts as null, so the first drawn item sets everything, whatever state an
            // earlier pass left.
            if (m != current || !(d.material == currentHandle)) {
                SetMaterialUniforms(*m);
                SetBlend(m->blend);
                // Blended items still test against depth but do not write it, so they cannot hide
                // what is drawn behind them later.
                glDepthMask(m->blend == BlendMode::Opaque ? GL_TRUE : GL_FALSE);
                current = m;
                currentHandle = d.material;
            }
            DrawInstanced(*mesh, instanceOffsets_[i], GLsizei(j - i));
        }
        i = j;
    }
}

// Runs one camera from clear to overlay lines: opaque items, sky, transparent items, then sprites.
// It ends with blending off and depth test, depth writes and culling on, which the next camera
// starts from.
void GlRenderer::RenderCamera(const RenderFrame& frame, const CameraView& cam, GLuint fbo, PixelSize size,
                              const SunState& sun) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    const PixelRect rect = CameraPixelRect(cam.desc, size);
    glViewport(rect.x, rect.y, rect.width, rect.height);
    // glClear ignores the viewport, so the scissor box is what keeps a split-screen camera from
    // wiping its neighbours.
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.width, rect.height);
    // The depth mask also applies to glClear; with writes off the depth buffer would keep its old
    // values.
    glDepthMask(GL_TRUE);
    const SkySettings& sky = frame.environment.sky;
    switch (cam.desc.clear) {
    case ClearMode::Sky:
        glClearColor(sky.horizon.r, sky.horizon.g, sky.horizon.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case ClearMode::SolidColor:
        glClearColor(cam.desc.background.r, cam.desc.background.g, cam.desc.background.b, cam.desc.background.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    case ClearMode::DepthOnly: glClear(GL_DEPTH_BUFFER_BIT); break;
    case ClearMode::Nothing: break;
    }
    glDisable(GL_SCISSOR_TEST);

    const Matrix4 viewProj = ProjectionMatrix(cam.desc, CameraAspect(cam.desc, size)) * ViewMatrix(cam.position, cam.rotation);
    // Fills queue_ with draw indices split into opaque and transparent, plus the number culled.
    // The lambda gives it access to the material records.
    BuildCameraQueue(frame, cam, viewProj, [&](MaterialHandle h) { return materials_.get(h); }, queue_);
    stats_.visibleItems += int(queue_.opaque.size() + queue_.transparent.size());
    stats_.culledItems += queue_.culled;

    // One instance upload for the camera: opaque runs first, then the transparent items.
    std::vector<uint32_t>& all = casters_;
    // casters_ serves as scratch space here. The shadow pass has finished with it, as the map is
    // drawn before the first camera.
    all.assign(queue_.opaque.begin(), queue_.opaque.end());
    all.insert(all.end(), queue_.transparent.begin(), queue_.transparent.end());
    UploadInstances(frame, all);
    instanceOffsets_.resize(all.size());
    // Opaque items come first in the buffer, so their instance number equals their index.
    for (size_t i = 0; i < queue_.opaque.size(); ++i) instanceOffsets_[i] = i;

    SetLitFrameUniforms(frame, cam, viewProj, sun);
    glEnable(GL_DEPTH_TEST);
    DrawItems(frame, queue_.opaque, true);

    // Drawn after the opaque items and before the transparent ones, so that transparent items
    // blend over the sky.
    if (cam.desc.clear == ClearMode::Sky) DrawSky(frame, viewProj);

    if (!queue_.transparent.empty()) {
        // DrawSky puts its own program in use, so the lit one has to be bound again. Its camera
        // uniforms are still there, because a program keeps them.
        lit_->Use();
        // Shifts the offsets past the opaque matrices: after 5 opaque items, transparent item 2
        // reads instance 7. The opaque entries may be overwritten now that they have been drawn.
        for (size_t i = 0; i < queue_.transparent.size(); ++i) instanceOffsets_[i] = queue_.opaque.size() + i;
        DrawItems(frame, queue_.transparent, false);
    }
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    SetBlend(BlendMode::Opaque);

    // The two calls share the geometry built here. Overlay lines come second so that they end up
    // on top of the other sprites.
    BuildSprites(frame, cam);
    DrawSprites(frame, cam, viewProj, false);
    DrawSprites(frame, cam, viewProj, true);
    SetBlend(BlendMode::Opaque);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

void GlRenderer::DrawSky(const RenderFrame& frame, const Matrix4& viewProj) {
    const SkySettings& s = frame.environment.sky;
    sky_.Use();
    // The inverse takes points on the screen back to world space, which a pass without vertex data
    // needs to find a view direction.
    sky_.Set("uInvViewProj", viewProj.Inverse());
    sky_.SetRgb("uZenith", Scaled(s.zenith, s.exposure));
    sky_.SetRgb("uHorizon", Scaled(s.horizon, s.exposure));
    sky_.SetRgb("uGround", Scaled(s.ground, s.exposure));
    sky_.Set("uStars", s.mode == SkyMode::Night ? Clamp01(s.starDensity) : 0.0f);
    sky_.Set("uTime", frame.time);
    sky_.SetRgba("uGlobalTint", globals_.GetColor("_GlobalTint", Color::White()));
    sky_.SetRgb("uGlobalLift", globals_.GetColor("_GlobalLift", Color::Black()));
    glDisable(GL_CULL_FACE);
    // With depth writes off, the depth buffer stays as the opaque items left it for the draws that
    // follow.
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Turns lines, particles, text and debug lines into camera-facing or world-placed vertices on the
// CPU and records a batch for each run of equal state. No GL call is made; DrawSprites uploads and
// draws the result. The vertices depend on the camera, so this runs again for each one.
void GlRenderer::BuildSprites(const RenderFrame& frame, const CameraView& cam) {
    sprites_.clear();
    spriteBatches_.clear();
    const Quat rot = cam.rotation.Normalized();
    const Vec3 right = rot * Vec3::Right(), up = rot * Vec3::Up();
    auto push = [&](const Vec3& p, float u, float v, const Color& c) {
        sprites_.push_back({p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
    };
    // Emits two triangles, a-b-c and a-c-d, as six full vertices, since sprites have no index
    // buffer. ca colours the bottom edge and cb the top one.
    auto quad = [&](const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& ca, const Color& cb,
                    Vec2 uv0, Vec2 uv1) {
        // a-b bottom edge, d-c top edge.
        push(a, uv0.x, uv0.y, ca);
        push(b, uv1.x, uv0.y, ca);
        push(c, uv1.x, uv1.y, cb);
        push(a, uv0.x, uv0.y, ca);
        push(c, uv1.x, uv1.y, cb);
        push(d, uv0.x, uv1.y, cb);
    };
    // begin notes where the batch starts in sprites_, and end works out its count from how far the
    // list has grown. They must come in pairs, with only that batch's vertices pushed between
    // them.
    auto begin = [&](int mode, BlendMode blend, GLuint tex, bool lines, bool depthTest) {
        SpriteBatch b;
        b.first = GLint(sprites_.size());
        b.mode = mode;
        b.blend = blend;
        b.texture = tex;
        b.lines = lines;
        b.depthTest = depthTest;
        spriteBatches_.push_back(b);
    };
    auto end = [&] { spriteBatches_.back().count = GLsizei(sprites_.size()) - spriteBatches_.back().first; };

    for (const LineItem& line : frame.lines) {
        if (!LayerVisible(cam.desc.cullingMask, line.layer) || line.pointCount < 2) continue;
        // An item whose points would run past the shared array is skipped. The sum is made in
        // size_t so that it is not cut to the width of the fields.
        if (size_t(line.firstPoint) + line.pointCount > frame.linePoints.size()) continue;
        const Vec3* pts = &frame.linePoints[line.firstPoint];
        const uint32_t n = line.pointCount;
        // Four points make 3 segments when open and 4 when closed, the last one leading back to
        // point 0.
        const uint32_t segments = line.loop ? n : n - 1;
        begin(0, line.blend, 0, false, true);
        // Gives half the ribbon's width at point i as a vector across both the line and the view.
        // The direction comes from the two neighbours, so segments that meet at a point share the
        // same edge and leave no gap; at an open end the point itself takes the place of the
        // missing neighbour.
        auto side = [&](uint32_t i) {
            Vec3 prev = pts[i == 0 ? (line.loop ? n - 1 : 0) : i - 1];
            Vec3 next = pts[i == n - 1 ? (line.loop ? 0 : n - 1) : i + 1];
            Vec3 dir = (next - prev).Normalized();
            Vec3 toCam = cam.position - pts[i];
            Vec3 s = Vec3::Cross(dir, toCam).Normalized();
            // The cross product vanishes when the line points at the camera or its neighbours
            // coincide; the camera's right then gives the ribbon some width.
            if (s.SqrMagnitude() < 0.5f) s = right;
            float t = float(i) / float(n - 1);
            return s * (LerpUnclamped(line.startWidth, line.endWidth, t) * 0.5f);
        };
        for (uint32_t i = 0; i < segments; ++i) {
            uint32_t j = (i + 1) % n;
            // Positions run from 0 at the first point to 1 at the last. In the closing segment j
            // wraps to 0, and counting it as n - 1 holds the end colour instead of fading back to
            // the start. n is at least 2 here, so the divisor is not zero.
            float ta = float(i) / float(n - 1), tb = float(j == 0 ? n - 1 : j) / float(n - 1);
            Color ca = Color::Lerp(line.startColor, line.endColor, ta), cb = Color::Lerp(line.startColor, line.endColor, tb);
            Vec3 sa = side(i), sb = side(j);
            quad(pts[i] - sa, pts[i] + sa, pts[j] + sb, pts[j] - sb, ca, cb, {0, 0}, {1, 1});
        }
        end();
    }

    for (const ParticleBatch& batch : frame.particles) {
        if (!LayerVisible(cam.desc.cullingMask, batch.layer)) continue;
        if (size_t(batch.firstVertex) + batch.count > frame.particleVertices.size()) continue;
        GLuint tex = TextureId(batch.texture);
        // Mode 3 goes with a texture and mode 1 without one. A handle that no longer resolves
        // gives 0 and so takes the untextured mode.
        begin(tex ? 3 : 1, batch.blend, tex, false, true);
        for (uint32_t i = 0; i < batch.count; ++i) {
            const ParticleVertex& p = frame.particleVertices[batch.firstVertex + i];
            float a = p.rotation * kDeg2Rad, h = p.size * 0.5f;
            // Turns the camera's right and up axes by the particle's angle and scales them to half
            // its size. At 90 degrees ax points up and ay points left, so the quad turns within
            // the view plane.
            Vec3 ax = (right * std::cos(a) + up * std::sin(a)) * h;
            Vec3 ay = (up * std::cos(a) - right * std::sin(a)) * h;
            quad(p.position - ax - ay, p.position + ax - ay, p.position + ax + ay, p.position - ax + ay, p.color, p.color,
                 {0, 0}, {1, 1});
        }
        end();
    }

    for (const TextItem& text : frame.texts) {
        if (!LayerVisible(cam.desc.cullingMask, text.layer) || text.text.empty()) continue;
        begin(2, BlendMode::Transparent, fontTexture_, false, true);
        for (const GlyphQuad& g : font_.Layout(text.text, text.characterSize, text.anchor)) {
            const Matrix4& m = text.world;
            // Glyph corners are laid out in the text's own plane at z = 0 and moved by its world
            // matrix, so text does not turn towards the camera as particles do.
            Vec3 a = m.MultiplyPoint3x4({g.min.x, g.min.y, 0}), b = m.MultiplyPoint3x4({g.max.x, g.min.y, 0});
            Vec3 c = m.MultiplyPoint3x4({g.max.x, g.max.y, 0}), d = m.MultiplyPoint3x4({g.min.x, g.max.y, 0});
            // The atlas was uploaded bottom row first, so its v runs upward here.
            quad(a, b, c, d, text.color, text.color, {g.uvMin.x, 1.0f - g.uvMin.y}, {g.uvMax.x, 1.0f - g.uvMax.y});
        }
        end();
    }

    // Debug lines are gathered in two passes because the depth test is fixed for a batch. The
    // second pass makes the overlay batch that DrawSprites holds back for its last call.
    for (int pass = 0; pass < 2; ++pass) {
        const bool depthTest = pass == 0;
        bool any = false;
        for (const DebugLine& l : frame.debugLines) {
            if (l.depthTest != depthTest) continue;
            // The batch is opened at the first matching line, so a pass without lines adds none.
            if (!any) begin(0, BlendMode::Transparent, 0, true, depthTest);
            any = true;
            push(l.from, 0, 0, l.color);
            push(l.to, 0, 0, l.color);
        }
        if (any) end();
    }
}

// Draws the batches made by BuildSprites, either the overlay lines or all the rest. The call with
// overlay false must come first: it uploads the vertices for both.
void GlRenderer::DrawSprites(const RenderFrame& frame, const CameraView& cam, const Matrix4& viewProj, bool overlay) {
    if (spriteBatches_.empty()) return;
    if (!overlay) {
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sprites_.size() * sizeof(SpriteVertex)), sprites_.data(), GL_STREAM_DRAW);
    }
    sprite_.Use();
    sprite_.Set("uViewProj", viewProj);
    sprite_.Set("uCameraPos", cam.position);
    // Overlay lines get no fog, so they stay readable at a distance.
    FogUniform(sprite_, frame.environment.fog, !overlay);
    sprite_.SetRgba("uGlobalTint", globals_.GetColor("_GlobalTint", Color::White()));
    sprite_.SetRgb("uGlobalLift", globals_.GetColor("_GlobalLift", Color::Black()));
    glBindVertexArray(spriteVao_);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    for (const SpriteBatch& b : spriteBatches_) {
        const bool isOverlay = b.lines && !b.depthTest;
        // An overlay batch is one of lines with the depth test off. Batches that ended up without
        // vertices are passed over too.
        if (isOverlay != overlay || b.count == 0) continue;
        // Set for each batch, since the one before may have left the test in the other state.
        if (b.depthTest) glEnable(GL_DEPTH_TEST);
        else glDisable(GL_DEPTH_TEST);
        SetBlend(b.blend);
        sprite_.Set("uMode", b.mode);
        sprite_.Set("uAdditive", b.blend == BlendMode::Additive ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, b.texture ? b.texture : whiteTexture_);
        glDrawArrays(b.lines ? GL_LINES : GL_TRIANGLES, b.first, b.count);
        ++stats_.drawCalls;
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

// Takes scene_ through the optional bloom and blur passes and writes the result to framebuffer 0
// at output_ size. post may be null when only the resolution differs; every effect is then
// switched off and the pass is a plain scaled copy.
void GlRenderer::Composite(const PostProfile* post, float time) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao_);
    auto fullscreen = [&](GLuint fbo, int w, int h) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, w, h);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
    };
    // Blurs a sideways into b, then b upwards into a, so the result is back in a and b is only
    // scratch. Both must have the same size. Splitting the blur by axis costs two short passes
    // instead of one over a whole square.
    auto blurPair = [&](ColorTarget& a, ColorTarget& b, float radius) {
        blur_.Use();
        glBindTexture(GL_TEXTURE_2D, a.color);
        blur_.Set("uStep", radius / float(a.width), 0.0f);
        fullscreen(b.fbo, b.width, b.height);
        glBindTexture(GL_TEXTURE_2D, b.color);
        blur_.Set("uStep", 0.0f, radius / float(a.height));
        fullscreen(a.fbo, a.width, a.height);
    };

    const bool bloom = post && post->bloom.enabled && post->bloom.intensity > 0.0f;
    const bool blur = post && post->blur.enabled && post->blur.radius > 0.0f;
    const int w = scene_.width, h = scene_.height;
    if (bloom) {
        // Bloom works at a quarter of the scene's size, so 1920 x 1080 becomes 480 x 270. The
        // floor of 1 keeps very small scenes from asking for an empty texture.
        const int bw = std::max(1, w / 4), bh = std::max(1, h / 4);
        EnsureColorTarget(bloomA_, bw, bh, false);
        EnsureColorTarget(bloomB_, bw, bh, false);
        bright_.Use();
        // Bound after both targets are ensured, because creating one binds its new texture to this
        // same unit.
        glBindTexture(GL_TEXTURE_2D, scene_.color);
        bright_.Set("uTexel", 2.0f / float(w), 2.0f / float(h));
        bright_.Set("uThreshold", post->bloom.threshold);
        fullscreen(bloomA_.fbo, bw, bh);
        blurPair(bloomA_, bloomB_, 1.0f);
        blurPair(bloomA_, bloomB_, 2.0f);
    }
    if (blur) {
        const int bw = std::max(1, w / 2), bh = std::max(1, h / 2);
        EnsureColorTarget(blurA_, bw, bh, false);
        EnsureColorTarget(blurB_, bw, bh, false);
        blur_.Use();
        glBindTexture(GL_TEXTURE_2D, scene_.color);
        // The first pass has a step of zero and brings the scene down into blurA_; the spreading
        // is left to blurPair.
        blur_.Set("uStep", 0.0f, 0.0f);
        fullscreen(blurA_.fbo, bw, bh);
        // Half resolution already halves the radius in screen terms.
        const float r = std::clamp(post->blur.radius * 0.5f, 0.25f, 8.0f);
        blurPair(blurA_, blurB_, r);
        // A wide blur gets a second, narrower round to smooth out the first. Radius 6 gives r = 3
        // and then 1.5; radius 20 is held at 8 and then 4.
        if (post->blur.radius > 4.0f) blurPair(blurA_, blurB_, r * 0.5f);
    }

    composite_.Use();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_.color);
    glActiveTexture(GL_TEXTURE1);
    // Units 1 and 2 get the white texture when their effect is off, so the samplers have something
    // valid bound while uBloomOn and uBlurOn are 0.
    glBindTexture(GL_TEXTURE_2D, bloom ? bloomA_.color : whiteTexture_);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, blur ? blurA_.color : whiteTexture_);
    glActiveTexture(GL_TEXTURE0);
    composite_.Set("uTime", time);
    composite_.Set("uAspect", float(output_.width) / float(std::max(1, output_.height)));

    // Each effect follows this pattern: a null pointer means off, the switch uniform is always
    // written, and the parameters only when it is on. Leaving out the switch would keep last
    // frame's setting.
    const LensDistortionSettings* lens = post && post->lensDistortion.enabled ? &post->lensDistortion : nullptr;
    composite_.Set("uLens", lens ? 1 : 0);
    if (lens) {
        // Intensity runs from -100 to 100 and becomes -1 to 1. The floor on scale keeps it above
        // zero.
        composite_.Set("uLensParams", Clamp(lens->intensity, -100.0f, 100.0f) * 0.01f, Clamp01(lens->xMultiplier),
                       Clamp01(lens->yMultiplier), std::max(0.01f, lens->scale));
        composite_.Set("uLensCenter", lens->center.x, lens->center.y);
    }
    const GlitchSettings* glitch = post && post->glitch.enabled ? &post->glitch : nullptr;
    composite_.Set("uGlitch", glitch ? 1 : 0);
    if (glitch)
        composite_.Set("uGlitchParams", Clamp01(glitch->scanLineJitter), Clamp01(glitch->verticalJump),
                       Clamp01(glitch->horizontalShake), Clamp01(glitch->colorDrift));
    composite_.Set("uBloomOn", bloom ? 1 : 0);
    if (bloom) composite_.SetRgb("uBloomColor", Scaled(post->bloom.tint, post->bloom.intensity));
    composite_.Set("uBlurOn", blur ? 1 : 0);
    const ColorGradingSettings* grade = post && post->colorGrading.enabled ? &post->colorGrading : nullptr;
    composite_.Set("uGrading", grade ? 1 : 0);
    if (grade) {
        // Exposure is in stops, so +1 doubles the light and -1 halves it. Contrast and saturation
        // become factors around 1: 50 gives 1.5, 0 leaves the image alone and -100 gives 0.
        composite_.Set("uGradeParams", std::exp2(grade->exposure), 1.0f + Clamp(grade->contrast, -100.0f, 100.0f) * 0.01f,
                       1.0f + Clamp(grade->saturation, -100.0f, 100.0f) * 0.01f, 0.0f);
        composite_.SetRgb("uGradeFilter", grade->filter);
        composite_.SetRgb("uGradeLift", grade->lift);
    }
    const VignetteSettings* vig = post && post->vignette.enabled ? &post->vignette : nullptr;
    composite_.Set("uVignette", vig ? 1 : 0);
    if (vig) {
        composite_.Set("uVignetteParams", Clamp01(vig->intensity), Clamp01(vig->smoothness), vig->center.x, vig->center.y);
        composite_.SetRgb("uVignetteColor", vig->color);
    }
    fullscreen(0, output_.width, output_.height);
    // Undoes the depth state set at the top of this method; blending and culling stay off.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Copies the window's framebuffer into out as RGBA, top row first, at output_ size. GL hands over
// the bottom row first, hence the copy through raw in reverse order.
bool GlRenderer::ReadPixels(Image& out) {
    out.width = output_.width;
    out.height = output_.height;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    std::vector<uint8_t> raw(out.pixels.size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    const size_t row = size_t(out.width) * 4;
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[size_t(y) * row], &raw[size_t(out.height - 1 - y) * row], row);
    // The GL error flag stays set until it is read, so false can also come from a call made before
    // this one.
    return glGetError() == GL_NO_ERROR;
}

bool GlRenderer::ReadTarget(RenderTargetHandle target, Image& out) {
    const TargetRecord* t = targets_.get(target);
    // A target without colour has no pixels to give. These cases return before out is touched, so
    // the caller's image keeps its contents.
    if (!t || !t->color.valid() || !t->gpu[0]) return false;
    out.width = t->desc.width;
    out.height = t->desc.height;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    std::vector<uint8_t> raw(out.pixels.size());
    glBindFramebuffer(GL_FRAMEBUFFER, t->gpu[0]);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // Puts the window's framebuffer back so that later drawing does not land in the target.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL's first row is the bottom one.
    const size_t row = size_t(out.width) * 4;
    for (int y = 0; y < out.height; ++y)
        std::memcpy(&out.pixels[size_t(y) * row], &raw[size_t(out.height - 1 - y) * row], row);
    return glGetError() == GL_NO_ERROR;
}

} // namespace kestrel
