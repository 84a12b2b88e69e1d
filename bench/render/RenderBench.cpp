// render_bench: 2,000 greybox objects, 8 point lights, a shadowing sun and 200 particles at
// 1280x720, drawn by kestrel's GlRenderer and by a minimal raw GL loop that does the same shading
// work (depth pass for the sun, the same lighting, greybox grid, fog and sky, one call per object,
// no culling). Prints
// "ratio render_frame <ours/raw>".
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/render/CameraMath.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/GreyboxMaterials.h"
#include "platform/render/GreyboxRoom.h"
#include "platform/render/MeshGen.h"
#include "platform/render/Window.h"

using namespace kestrel;
using Clock = std::chrono::steady_clock;

namespace {

// The raw loop takes both its viewport and its projection from this size, so the two stay in step.
constexpr int kWidth = 1280, kHeight = 720;
// The light count is also written out as 8 in kRawFs (two uniform arrays and the loop bound), in
// the 32-float arrays of Draw and in its glUniform4fv counts. Change them together.
constexpr int kObjects = 2000, kLights = 8, kParticles = 200;

// Dividing the normal by the squared length of each model axis before applying the model matrix
// gives the inverse-transpose result for rotation plus scale, without a matrix inverse. With scale
// (2,1,1), normal (1,1,0) becomes (0.25,1,0), then (0.5,1,0), which is still perpendicular to the
// stretched surface. The shadow lookup position is moved 0.05 along the normal so that a surface
// is less likely to shadow itself.
const char* kRawVs = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uShadow;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPosition, 1.0);
    vec3 s2 = vec3(dot(uModel[0].xyz, uModel[0].xyz), dot(uModel[1].xyz, uModel[1].xyz), dot(uModel[2].xyz, uModel[2].xyz));
    vNormal = normalize(mat3(uModel) * (aNormal / s2));
    vWorld = w.xyz;
    vShadow = uShadow * vec4(w.xyz + vNormal * 0.05, 1.0);
    gl_Position = uViewProj * w;
}
)";

// The grid is projected along the dominant axis of the normal, and its lines are measured in
// pixels through fwidth. They fade as cells shrink: full strength up to 1/12 cell per pixel, gone
// at 1/4. Points outside the shadow map count as lit. Light falloff is (1 - d²/r²)², so range 10
// at distance 5 gives 0.75² = 0.5625, and it reaches exactly zero at the range, where the loop
// skips the light.
const char* kRawFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec4 vShadow;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform sampler2DShadow uShadowMap;
uniform vec2 uTexel;
uniform vec4 uLightPosRange[8];
uniform vec4 uLightColor[8];
uniform float uFogDensity;
uniform vec3 uFogColor;
uniform float uGrid;
uniform vec4 uGridColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 base = uColor.rgb;
    if (uGrid > 0.0) {
        vec3 a = abs(n);
        vec2 coord = (a.y > a.x && a.y > a.z ? vWorld.xz : (a.x > a.z ? vWorld.zy : vWorld.xy)) / uGrid;
        vec2 w = max(fwidth(coord), vec2(1e-4));
        vec2 g = abs(fract(coord - 0.5) - 0.5) / w;
        float line = (1.0 - min(min(g.x, g.y), 1.0)) * clamp(1.5 - max(w.x, w.y) * 6.0, 0.0, 1.0);
        base = mix(base, uGridColor.rgb, line * uGridColor.a);
    }
    vec3 v = normalize(uCameraPos - vWorld);
    vec3 diffuse = uAmbient * (0.8 + 0.2 * n.y - 0.06 * abs(n.x));
    vec3 spec = vec3(0.0);
    float ndl = max(dot(n, -uSunDir), 0.0);
    if (ndl > 0.0) {
        vec3 p = vShadow.xyz / vShadow.w;
        float sh = 1.0;
        if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0)
            sh = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uTexel, p.z)) +
                         texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * uTexel, p.z)) +
                         texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * uTexel, p.z)) +
                         texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * uTexel, p.z)));
        diffuse += uSunColor * ndl * sh;
        spec += uSunColor * pow(max(dot(n, normalize(v - uSunDir)), 0.0), 20.0) * 0.04 * sh;
    }
    for (int i = 0; i < 8; ++i) {
        vec3 l = uLightPosRange[i].xyz - vWorld;
        float d2 = dot(l, l);
        float r = uLightPosRange[i].w;
        float x = clamp(1.0 - d2 / (r * r), 0.0, 1.0);
        float atten = x * x;
        if (atten <= 0.0) continue;
        l *= inversesqrt(d2);
        float nl = max(dot(n, l), 0.0);
        diffuse += uLightColor[i].rgb * nl * atten;
        spec += uLightColor[i].rgb * pow(max(dot(n, normalize(v + l)), 0.0), 20.0) * 0.04 * atten;
    }
    vec3 c = base * diffuse + spec;
    float f = exp(-uFogDensity * length(uCameraPos - vWorld));
    fragColor = vec4(mix(uFogColor, c, f), 1.0);
}
)";

// Reads only attribute 0, so the shadow pass can draw from the same vertex arrays as the lit pass
// and ignore the normals.
const char* kDepthVs = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPosition, 1.0); }
)";
// No colour output is needed: the rasteriser writes depth by itself.
const char* kDepthFs = "#version 330 core\nvoid main() {}\n";

// Builds one triangle from the vertex index alone: indices 0, 1, 2 give (-1,-1), (3,-1), (-1,3),
// which covers the whole screen. Depth is fixed at the far plane, so the sky fills only pixels no
// object has covered. The view direction is the unprojected far point minus the near point.
const char* kSkyVs = R"(#version 330 core
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 a = uInvViewProj * vec4(p, 1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, -1.0, 1.0);
    vDir = a.xyz / a.w - b.xyz / b.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";
// The two branches keep the base of pow non-negative. Below the horizon the blend reaches the full
// ground colour at about d.y = -0.59, where the factor 1.2 brings it to 1.
const char* kSkyFs = R"(#version 330 core
in vec3 vDir;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    vec3 c = d.y >= 0.0 ? mix(vec3(0.7, 0.78, 0.85), vec3(0.28, 0.45, 0.72), pow(d.y, 0.6))
                        : mix(vec3(0.7, 0.78, 0.85), vec3(0.33, 0.32, 0.3), clamp(pow(-d.y, 0.35) * 1.2, 0.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

// Positions arrive in world space with the quad corners already expanded on the CPU, so there is
// no model matrix. The attribute locations must match the spriteVao layout set up in RawLoop.
const char* kSpriteVs = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = uViewProj * vec4(aPosition, 1.0); }
)";
// Alpha falls off as 1 - r² from the centre of the quad: 0.75 of the particle's alpha halfway out,
// zero at the edge and in the corners. This makes a round sprite without a texture.
const char* kSpriteFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec2 q = vUv * 2.0 - 1.0;
    float a = vColor.a * clamp(1.0 - dot(q, q), 0.0, 1.0);
    if (a <= 0.002) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Needs a current GL context. Compile errors go to stderr, apart from the results on stdout.
GLuint Program(const char* vs, const char* fs) {
    auto compile = [](GLenum type, const char* src) {
        GLuint s = glCreateShader(type);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[2048];
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            std::fprintf(stderr, "raw shader: %s\n", log);
        }
        return s;
    };
    GLuint p = glCreateProgram();
    glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(p);
    return p;
}

struct RawMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

// Interleaves position and normal into six floats, a stride of 24 bytes with the normal at byte
// 12. The mesh must have a normal for each position and 32-bit indices, since Draw passes
// GL_UNSIGNED_INT.
RawMesh Upload(const MeshData& m) {
    RawMesh r;
    std::vector<float> v;
    for (size_t i = 0; i < m.positions.size(); ++i) {
        v.insert(v.end(), {m.positions[i].x, m.positions[i].y, m.positions[i].z, m.normals[i].x, m.normals[i].y, m.normals[i].z});
    }
    glGenVertexArrays(1, &r.vao);
    glBindVertexArray(r.vao);
    glGenBuffers(1, &r.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * 4), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &r.ibo);
    // The index buffer binding is stored in the bound vertex array, so this must happen while
    // r.vao is bound. Draw then needs only to bind the vertex array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * 4), m.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    r.count = GLsizei(m.indices.size());
    glBindVertexArray(0);
    return r;
}

// The same scene as the GreyboxScene, drawn the plainest way: one uniform upload and one call per
// object in each pass.
struct RawLoop {
    GLuint lit, depth, sky, sprite;
    // emptyVao has no attributes. The core profile still requires a bound vertex array for the sky
    // triangle, which reads no vertex data.
    GLuint shadowFbo = 0, shadowTex = 0, emptyVao = 0, spriteVao = 0, spriteVbo = 0;
    std::vector<RawMesh> meshes; // by the scene's mesh handle index
    // Kept between frames so that clearing it in Draw retains its capacity and later frames need
    // not allocate.
    std::vector<float> sprites;

    // meshData must be ordered by mesh handle index, because Draw looks meshes up by d.mesh.index.
    // The pointers are used only during construction.
    explicit RawLoop(const GreyboxScene& scene, const std::vector<const MeshData*>& meshData) {
        lit = Program(kRawVs, kRawFs);
        depth = Program(kDepthVs, kDepthFs);
        sky = Program(kSkyVs, kSkyFs);
        sprite = Program(kSpriteVs, kSpriteFs);
        for (const MeshData* m : meshData) meshes.push_back(Upload(*m));
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        // The size 1024 must agree with the shadow viewport and with uTexel in Draw.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1024, 1024, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // The default minification filter expects mipmaps, and this texture has only level 0, so
        // without this line it would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // sampler2DShadow needs compare mode: a lookup then returns the result of the depth test
        // instead of the stored depth.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        GLenum none = GL_NONE;
        // The framebuffer has a depth attachment only, so colour output is turned off for it.
        glDrawBuffers(1, &none);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGenVertexArrays(1, &emptyVao);
        glGenVertexArrays(1, &spriteVao);
        glBindVertexArray(spriteVao);
        glGenBuffers(1, &spriteVbo);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glEnableVertexAttribArray(0);
        // Each sprite vertex is 36 bytes: position at 0, texture coordinates at 12, colour at 20.
        // The pointers remember spriteVbo, so Draw can refill that buffer without setting them
        // again.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 36, nullptr);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 36, reinterpret_cast<void*>(20));
        glBindVertexArray(0);
        (void)scene;
    }

    // Draws the shadow map, the lit objects, the sky and then the sprites. It expects the sun in
    // lights[0], at least kLights point lights after it, and one entry in materials for each draw,
    // in the same order.
    void Draw(const GreyboxScene& scene, const std::vector<MaterialDesc>& materials, const std::vector<ParticleVertex>& particles) {
        const CameraView& cam = scene.camera;
        const Matrix4 viewProj = ViewProjection(cam, {kWidth, kHeight});
        const LightDesc& sun = scene.lights[0];
        const Vec3 dir = sun.direction.Normalized();
        const float radius = 15.0f;
        // The shadow box is 30 units wide and centred 12 units ahead of the camera, so most of its
        // area falls on what is in view.
        Vec3 centre = cam.position + cam.rotation * Vec3::Forward() * (radius * 0.8f);
        Quat lightRot = Quat::LookRotation(dir);
        // The light's eye sits 75 units before the centre and the far plane is at 110, so casters
        // well outside the box towards the sun are still drawn and 35 units beyond the centre are
        // covered.
        Matrix4 lightVp = Matrix4::Ortho(-radius, radius, -radius, radius, 0.1f, 2 * radius + 80.0f) *
                          ViewMatrix(centre - dir * (radius + 60.0f), lightRot);

        glEnable(GL_DEPTH_TEST);
        // The sky is drawn at exactly the cleared depth of 1, so it would fail a strict less-than
        // test.
        glDepthFunc(GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glViewport(0, 0, 1024, 1024);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depth slightly away from the light so that lit surfaces do not shadow
        // themselves.
        glPolygonOffset(1.5f, 2.0f);
        glUseProgram(depth);
        glUniformMatrix4fv(glGetUniformLocation(depth, "uViewProj"), 1, GL_FALSE, lightVp.m);
        const GLint depthModel = glGetUniformLocation(depth, "uModel");
        for (const DrawItem& d : scene.draws) {
            const RawMesh& m = meshes[d.mesh.index];
            glBindVertexArray(m.vao);
            glUniformMatrix4fv(depthModel, 1, GL_FALSE, d.world.m);
            glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);

        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0.7f, 0.78f, 0.85f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_CULL_FACE);
        // The meshes are treated as clockwise when seen from the front, the opposite of GL's
        // default.
        glFrontFace(GL_CW);
        glUseProgram(lit);
        // Maps clip space from -1..1 to the 0..1 range of texture coordinates and depth: -1 goes
        // to 0, 0 to 0.5 and 1 to 1.
        Matrix4 bias = Matrix4::Scale({0.5f, 0.5f, 0.5f});
        bias.At(0, 3) = bias.At(1, 3) = bias.At(2, 3) = 0.5f;
        Matrix4 shadow = bias * lightVp;
        glUniformMatrix4fv(glGetUniformLocation(lit, "uViewProj"), 1, GL_FALSE, viewProj.m);
        glUniformMatrix4fv(glGetUniformLocation(lit, "uShadow"), 1, GL_FALSE, shadow.m);
        glUniform3f(glGetUniformLocation(lit, "uCameraPos"), cam.position.x, cam.position.y, cam.position.z);
        const Color& amb = scene.environment.ambient;
        glUniform3f(glGetUniformLocation(lit, "uAmbient"), amb.r, amb.g, amb.b);
        glUniform3f(glGetUniformLocation(lit, "uSunDir"), dir.x, dir.y, dir.z);
        glUniform3f(glGetUniformLocation(lit, "uSunColor"), sun.intensity, sun.intensity, sun.intensity);
        glUniform2f(glGetUniformLocation(lit, "uTexel"), 1.0f / 1024, 1.0f / 1024);
        // The sampler reads texture unit 0, while the bind below goes to the active unit, so unit
        // 0 has to be active here.
        glUniform1i(glGetUniformLocation(lit, "uShadowMap"), 0);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        float pr[32] = {}, lc[32] = {};
        for (int i = 0; i < kLights; ++i) {
            // Skips the sun: i = 0 reads lights[1] and i = 7 reads lights[8].
            const LightDesc& l = scene.lights[size_t(i) + 1];
            const float p[4] = {l.position.x, l.position.y, l.position.z, l.range};
            const float c[4] = {l.color.r * l.intensity, l.color.g * l.intensity, l.color.b * l.intensity, 0};
            std::memcpy(&pr[i * 4], p, sizeof p);
            std::memcpy(&lc[i * 4], c, sizeof c);
        }
        glUniform4fv(glGetUniformLocation(lit, "uLightPosRange"), 8, pr);
        glUniform4fv(glGetUniformLocation(lit, "uLightColor"), 8, lc);
        glUniform1f(glGetUniformLocation(lit, "uFogDensity"), scene.environment.fog.density);
        const Color& fc = scene.environment.fog.color;
        glUniform3f(glGetUniformLocation(lit, "uFogColor"), fc.r, fc.g, fc.b);
        const GLint model = glGetUniformLocation(lit, "uModel"), color = glGetUniformLocation(lit, "uColor");
        const GLint grid = glGetUniformLocation(lit, "uGrid"), gridColor = glGetUniformLocation(lit, "uGridColor");
        for (size_t i = 0; i < scene.draws.size(); ++i) {
            const DrawItem& d = scene.draws[i];
            const RawMesh& m = meshes[d.mesh.index];
            glBindVertexArray(m.vao);
            glUniformMatrix4fv(model, 1, GL_FALSE, d.world.m);
            const MaterialDesc& mat = materials[i];
            glUniform4f(color, mat.color.r, mat.color.g, mat.color.b, 1);
            glUniform1f(grid, mat.gridSpacing);
            glUniform4f(gridColor, mat.gridColor.r, mat.gridColor.g, mat.gridColor.b, mat.gridColor.a);
            glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        }

        // The sky triangle is counter-clockwise, so it would be culled as a back face. Depth
        // writes go off too: the sky and sprites are tested against the objects but leave no depth
        // of their own.
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        glUseProgram(sky);
        Matrix4 inv = viewProj.Inverse();
        glUniformMatrix4fv(glGetUniformLocation(sky, "uInvViewProj"), 1, GL_FALSE, inv.m);
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);

        sprites.clear();
        // The camera's own axes span each quad, so sprites face the view whichever way it turns.
        const Vec3 right = cam.rotation * Vec3::Right(), up = cam.rotation * Vec3::Up();
        for (const ParticleVertex& p : particles) {
            Vec3 ax = right * (p.size * 0.5f), ay = up * (p.size * 0.5f);
            const Vec3 c[4] = {p.position - ax - ay, p.position + ax - ay, p.position + ax + ay, p.position - ax + ay};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            // Two triangles share the diagonal from corner 0 to corner 2. At six vertices of nine
            // floats, 200 particles take 10,800 floats.
            for (int k : {0, 1, 2, 0, 2, 3})
                sprites.insert(sprites.end(), {c[k].x, c[k].y, c[k].z, uv[k][0], uv[k][1], p.color.r, p.color.g, p.color.b, p.color.a});
        }
        glEnable(GL_BLEND);
        // Additive blending gives the same sum in any order, so the particles need no sorting.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glUseProgram(sprite);
        glUniformMatrix4fv(glGetUniformLocation(sprite, "uViewProj"), 1, GL_FALSE, viewProj.m);
        glBindVertexArray(spriteVao);
        glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sprites.size() * 4), sprites.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(sprites.size() / 9));
        glDisable(GL_BLEND);
        // glClear obeys the depth mask, so without this the next frame's depth clears would do
        // nothing.
        glDepthMask(GL_TRUE);
    }
};

// Sorts its own copy, so the caller's samples keep their order. It needs at least one sample; for
// an even count it takes the upper middle one, index 20 of 40.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main() {
    WindowOptions wo;
    wo.width = kWidth;
    wo.height = kHeight;
    wo.hidden = true;
    wo.resizable = false;
    // With vsync on, the swap inside the timed loop could wait for the display and hide the
    // drawing cost.
    wo.vsync = false;
    wo.allowOffscreen = true;
    std::string error;
    auto window = Window::Open(wo, &error);
    if (!window) {
        // A machine without a usable window or renderer counts as a skip: exit code 0 and no ratio
        // line.
        std::printf("render_bench: skipped: %s\n", error.c_str());
        return 0;
    }
    auto renderer = GlRenderer::Create(&error);
    if (!renderer) {
        std::printf("render_bench: skipped: %s\n", error.c_str());
        return 0;
    }
    const PixelSize size = window->DrawableSize();
    renderer->SetOutputSize(size, size);
    std::printf("render_bench: %s, %dx%d, %d objects, %d lights, %d particles\n", renderer->DeviceName().c_str(),
                size.width, size.height, kObjects, kLights, kParticles);

    GreyboxScene scene = BuildGreyboxField(*renderer, kObjects, kLights, kParticles);
    // The raw loop gets the same meshes and each draw's material.
    std::vector<MeshData> meshData = {meshgen::Box(), meshgen::Cylinder(0.5f, 1.0f, 16), meshgen::Plane(120, 120)};
    std::vector<const MeshData*> byIndex(3);
    // Places each mesh at its handle's index. The order of meshData must match scene.meshes, and
    // the three handle indices must lie in 0..2.
    for (int i = 0; i < 3; ++i) byIndex[scene.meshes[size_t(i)].index] = &meshData[size_t(i)];
    std::vector<MaterialDesc> materials;
    // Copied once up front, so the raw loop does no material lookups while it is timed.
    for (const DrawItem& d : scene.draws) materials.push_back(*renderer->GetMaterial(d.material));
    RawLoop raw(scene, byIndex);
    std::vector<ParticleVertex> particles;
    // One snapshot serves every raw frame; Draw still expands it into quads each time.
    scene.emitters[0].sim.AppendVertices(particles, scene.emitters[0].world);

    RenderFrame frame;
    // Clearing and refilling the frame is inside the timed call, so the cost of building the draw
    // list counts towards our side.
    auto ours = [&] {
        frame.Clear();
        scene.AppendTo(frame);
        renderer->Render(frame);
    };
    auto rawFrame = [&] { raw.Draw(scene, materials, particles); };
    auto timeFrames = [&](auto&& draw, int n) {
        // Waits for earlier GPU work so that it is not charged to this sample. The second glFinish
        // makes the sample include the GPU work of its own frames.
        glFinish();
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) {
            draw();
            window->Swap();
        }
        glFinish();
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / n;
    };
    // Warm-up runs whose times are thrown away, so first-use costs stay out of the samples.
    timeFrames(ours, 5);
    timeFrames(rawFrame, 5);
    // Alternate single frames so both sides see the same machine load; compare medians.
    std::vector<double> oursMs, rawMs;
    for (int i = 0; i < 40; ++i) {
        oursMs.push_back(timeFrames(ours, 1));
        rawMs.push_back(timeFrames(rawFrame, 1));
    }
    // Submission cost on the calling thread alone (llvmpipe rasterises on its own threads).
    auto submitMs = [&](auto&& draw) {
        glFinish();
        auto t0 = Clock::now();
        draw();
        // The clock stops before the swap and the wait. These then drain the queue, so the next
        // sample starts with the GPU idle.
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        window->Swap();
        glFinish();
        return ms;
    };
    std::vector<double> oursCpu, rawCpu;
    for (int i = 0; i < 9; ++i) {
        oursCpu.push_back(submitMs(ours));
        rawCpu.push_back(submitMs(rawFrame));
    }
    std::printf("render_bench: submission ours %.2f ms, raw %.2f ms\n", Median(oursCpu), Median(rawCpu));
    const RenderStats stats = renderer->LastStats();
    const double o = Median(oursMs), r = Median(rawMs);
    // The raw call count is two per object, one for each pass, plus the sky and the sprites: 2,000
    // draws would give 4,002.
    std::printf("render_bench: ours %.2f ms/frame (%d draw calls, %d visible, %d culled), raw %.2f ms/frame (%d calls)\n", o,
                stats.drawCalls, stats.visibleItems, stats.culledItems, r, int(scene.draws.size()) * 2 + 2);
    // A ratio of the two medians; above 1 means our renderer took longer than the raw loop.
    std::printf("ratio render_frame %.3f\n", o / r);
    scene.Release(*renderer);
    return 0;
}
