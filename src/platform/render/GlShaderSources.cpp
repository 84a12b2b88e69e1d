/*
 * Holds the GLSL text of the GL backend's shaders as raw strings. None has a #version line or
 * default precision, so whatever compiles them must put those in front. The lit, sky and sprite
 * shaders colour the scene and share the global tint and lift; the depth pair writes depth alone.
 * The bright, blur and composite fragments work on finished images and pair with the fullscreen
 * vertex shader. Uniform names and attribute locations are the contract with the C++ side, so a
 * change here needs its match there.
 */
#include "platform/render/GlShaderSources.h"

namespace kestrel::glsl {

// The model matrix arrives as four column attributes at locations 4 to 7. The normal shortcut
// holds while the model's axes stay perpendicular; shear breaks it. With x scaled by 2, the
// normal's x is divided by 4 and then multiplied by 2, giving the 1/2 an inverse-transpose would.
// The 1e-8 floor avoids dividing by zero when an axis is flattened. The shadow position is pushed
// along the normal so that a surface is less likely to shadow itself.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;

uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform float uShadowNormalBias;
uniform vec2 uTexScale;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // Inverse-transpose of a TRS matrix without inverting: scale each axis by 1 / scale squared.
    vec3 s2 = vec3(dot(model[0].xyz, model[0].xyz), dot(model[1].xyz, model[1].xyz), dot(model[2].xyz, model[2].xyz));
    vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
    vNormal = n;
    vWorldPos = world.xyz;
    vUv = aUv * uTexScale;
    vColor = aColor;
    vShadowPos = uShadowMatrix * vec4(world.xyz + n * uShadowNormalBias, 1.0);
    gl_Position = uViewProj * world;
}
)";

const char* const kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
layout(location = 0) out vec4 fragColor;

uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uSmoothness;
uniform int uUseTexture;
uniform sampler2D uTexture;
uniform float uGridSpacing;
uniform vec4 uGridColor;
uniform int uUnlit;

uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;

uniform int uLightCount;
uniform int uPointCount;
uniform vec4 uLightPosRange[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDir[8];

uniform vec4 uFog;
uniform vec3 uFogColor;
uniform vec4 uGlobalTint;
uniform vec3 uGlobalLift;

float Shadow() {
    if (uShadowOn == 0) return 1.0;
    vec3 p = vShadowPos.xyz / vShadowPos.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float s = 0.0;
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2( 0.5, -0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(-0.5,  0.5) * uShadowTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2( 0.5,  0.5) * uShadowTexel, p.z));
    return mix(1.0, s * 0.25, uShadowStrength);
}

float Grid(vec3 n) {
    vec3 a = abs(n);
    vec2 coord = a.y > a.x && a.y > a.z ? vWorldPos.xz : (a.x > a.z ? vWorldPos.zy : vWorldPos.xy);
    coord /= uGridSpacing;
    vec2 w = max(fwidth(coord), vec2(1e-4));
    vec2 g = abs(fract(coord - 0.5) - 0.5) / w;
    // Fade the lines out where they would alias into noise.
    float fade = clamp(1.5 - max(w.x, w.y) * 6.0, 0.0, 1.0);
    return (1.0 - min(min(g.x, g.y), 1.0)) * fade;
}

// All fog modes in one branch-free formula; the backend packs the parameters (see FogUniform).
float FogFactor(vec3 worldPos) {
    float d = length(uCameraPos - worldPos);
    float e = uFog.z * d;
    return clamp(uFog.x * d + uFog.y, 0.0, 1.0) * exp2(-e * mix(1.0, e, uFog.w));
}

void main() {
    vec4 base = uColor * vColor;
    if (uUseTexture != 0) base *= texture(uTexture, vUv);
    if (uUnlit != 0) {
        fragColor = vec4((base.rgb + uEmission) * uGlobalTint.rgb + uGlobalLift, base.a);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    if (uGridSpacing > 0.0) base.rgb = mix(base.rgb, uGridColor.rgb, Grid(n) * uGridColor.a);

    vec3 v = normalize(uCameraPos - vWorldPos);
    float shininess = mix(4.0, 96.0, uSmoothness);
    float specScale = uSmoothness * uSmoothness;
    // Faces keep distinct tones even where no light reaches: a little more from above, a little
    // less from the sides, different on x and z, so box corners always read.
    vec3 diffuse = uAmbient * (0.8 + 0.2 * n.y - 0.06 * abs(n.x));
    vec3 spec = vec3(0.0);

    float sunNdl = max(dot(n, -uSunDir), 0.0);
    if (sunNdl > 0.0) {
        float sh = Shadow();
        diffuse += uSunColor * sunNdl * sh;
        vec3 h = normalize(v - uSunDir);
        spec += uSunColor * pow(max(dot(n, h), 0.0), shininess) * specScale * sh;
    }
    // Point lights first, then spots. The cone test is compiled in only for frames that have spots:
    // even a branch that no fragment takes costs a software rasteriser dearly.
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec3 l = uLightPosRange[i].xyz - vWorldPos;
        float d2 = dot(l, l);
        float r = uLightPosRange[i].w;
        float x = clamp(1.0 - d2 / (r * r), 0.0, 1.0);
        float atten = x * x;
        if (atten <= 0.0) continue;
        l *= inversesqrt(max(d2, 1e-8));
#ifdef SPOT_LIGHTS
        if (i >= uPointCount) atten *= smoothstep(uLightColor[i].w, uLightDir[i].w, dot(-l, uLightDir[i].xyz));
#endif
        float ndl = max(dot(n, l), 0.0);
        diffuse += uLightColor[i].rgb * ndl * atten;
        vec3 h = normalize(v + l);
        spec += uLightColor[i].rgb * pow(max(dot(n, h), 0.0), shininess) * specScale * atten * step(0.0001, ndl);
    }
    vec3 c = base.rgb * diffuse + spec + uEmission;
    c = c * uGlobalTint.rgb + uGlobalLift;
    fragColor = vec4(mix(uFogColor, c, FogFactor(vWorldPos)), base.a);
}
)";

// Uses the same attribute locations as kLitVertex, so a vertex array set up for lit drawing also
// fits here; normal, uv and colour go unread.
const char* const kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProj;
void main() {
    gl_Position = uViewProj * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// Depth is written by the fixed pipeline, so no output is needed. The empty stage still has to
// exist because ES 3.0 will not link a program without a fragment shader.
const char* const kDepthFragment = R"(
void main() {}
)";

// Vertex ids 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), one triangle that covers the screen
// without a vertex buffer. Depth lands exactly on 1.0, so against a buffer cleared to 1 the test
// must accept equal values. Subtracting the near point from the far point gives a view direction
// under orthographic projections as well as perspective ones.
const char* const kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vDir;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
    vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
    vDir = far.xyz / far.w - near.xyz / near.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The sky is a gradient on the height of the view direction. Each branch gives pow a non-negative
// base, since a negative one is undefined. Stars come from hashing a grid of cells: with uStars at
// 1, cells hashing above 0.97 get one. That same hash sets the twinkle speed, phase and tint, so a
// star keeps its character between frames without stored data.
const char* const kSkyFragment = R"(
in vec3 vDir;
layout(location = 0) out vec4 fragColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform float uStars;
uniform float uTime;
uniform vec4 uGlobalTint;
uniform vec3 uGlobalLift;

float Hash(vec3 p) {
    p = fract(p * vec3(0.1031, 0.1030, 0.0973));
    p += dot(p, p.yxz + 33.33);
    return fract((p.x + p.y) * p.z);
}

void main() {
    vec3 d = normalize(vDir);
    vec3 c;
    if (d.y >= 0.0) c = mix(uHorizon, uZenith, pow(d.y, 0.6));
    else c = mix(uHorizon, uGround, clamp(pow(-d.y, 0.35) * 1.2, 0.0, 1.0));
    if (uStars > 0.0 && d.y > 0.02) {
        vec3 cell = floor(d * 160.0);
        float h = Hash(cell);
        if (h > 1.0 - uStars * 0.03) {
            vec3 f = fract(d * 160.0) - 0.5;
            float twinkle = 0.75 + 0.25 * sin(uTime * (1.0 + 3.0 * h) + h * 40.0);
            float b = smoothstep(0.45, 0.0, length(f)) * twinkle * smoothstep(0.02, 0.2, d.y);
            c += vec3(b * (0.7 + 0.3 * fract(h * 13.0)), b * 0.85, b);
        }
    }
    fragColor = vec4(c * uGlobalTint.rgb + uGlobalLift, 1.0);
}
)";

// Lines, particles, text and debug lines: pre-transformed world vertices with colour and uv.
const char* const kSpriteVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorldPos;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorldPos = aPosition;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Mode 1 fades with squared distance from the centre: uv (0.75, 0.5) gives q = (0.5, 0) and keeps
// 0.75 of the alpha, while the corners reach zero. Mode 2 takes coverage from the red channel.
// Nearly transparent fragments are discarded, so they write neither colour nor depth. The fog
// lines repeat FogFactor from kLitFragment; change both together, or sprites will fog differently
// from the surfaces around them.
const char* const kSpriteFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorldPos;
layout(location = 0) out vec4 fragColor;
uniform int uMode;          // 0 colour, 1 soft dot, 2 alpha texture (text), 3 colour texture
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform vec4 uFog;
uniform vec3 uFogColor;
uniform int uAdditive;
uniform vec4 uGlobalTint;
uniform vec3 uGlobalLift;
void main() {
    vec4 c = vColor;
    if (uMode == 1) {
        vec2 q = vUv * 2.0 - 1.0;
        c.a *= clamp(1.0 - dot(q, q), 0.0, 1.0);
    } else if (uMode == 2) {
        c.a *= texture(uTexture, vUv).r;
    } else if (uMode == 3) {
        c *= texture(uTexture, vUv);
    }
    if (c.a <= 0.002) discard;
    c.rgb = c.rgb * uGlobalTint.rgb + uGlobalLift;
    float d = length(uCameraPos - vWorldPos);
    float e = uFog.z * d;
    float f = clamp(uFog.x * d + uFog.y, 0.0, 1.0) * exp2(-e * mix(1.0, e, uFog.w));
    // Additive light fades to nothing in fog rather than to the fog colour.
    if (uAdditive != 0) c.rgb *= f; else c.rgb = mix(uFogColor, c.rgb, f);
    fragColor = c;
}
)";

// Draw three vertices with no attributes. The uv corners are (0,0), (2,0) and (0,2), so the
// visible part spans exactly 0 to 1. Depth is mid-range, so an enabled depth test could reject the
// pass.
const char* const kFullscreenVertex = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kBrightFragment = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uTexel;
uniform float uThreshold;
void main() {
    // Four taps: the downsample doubles as a small blur.
    vec3 c = texture(uSource, vUv + uTexel * vec2(-0.5, -0.5)).rgb + texture(uSource, vUv + uTexel * vec2(0.5, -0.5)).rgb +
             texture(uSource, vUv + uTexel * vec2(-0.5, 0.5)).rgb + texture(uSource, vUv + uTexel * vec2(0.5, 0.5)).rgb;
    c *= 0.25;
    float b = max(c.r, max(c.g, c.b));
    fragColor = vec4(c * smoothstep(uThreshold, uThreshold + 0.2, b), 1.0);
}
)";

// Blurs along uStep, so a full blur takes one pass per axis. The offsets fall between texels and
// rely on linear filtering, letting five fetches cover nine texels. The weights add up to 0.999,
// so repeated passes barely darken the image. The source must not be the texture being drawn to,
// as GL leaves that undefined.
const char* const kBlurFragment = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uStep;
void main() {
    vec3 c = texture(uSource, vUv).rgb * 0.227;
    c += (texture(uSource, vUv + uStep * 1.385).rgb + texture(uSource, vUv - uStep * 1.385).rgb) * 0.316;
    c += (texture(uSource, vUv + uStep * 3.231).rgb + texture(uSource, vUv - uStep * 3.231).rgb) * 0.070;
    fragColor = vec4(c, 1.0);
}
)";

// Order matters: lens and glitch move the lookup position, then the scene is sampled, graded and
// vignetted. Blur replaces the scene colour, while bloom is added on top. The lens scale is a
// divisor and must not be zero. Contrast pivots on 0.5, so a contrast of 2 turns 0.75 into 1.0 and
// leaves 0.5 alone. The vignette measures from the undistorted vUv and so stays fixed to the
// screen. The lens border check comes last, keeping areas outside the source black whatever the
// vignette colour.
const char* const kCompositeFragment = R"(
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform sampler2D uBlurred;
uniform float uTime;

uniform int uLens;
uniform vec4 uLensParams;   // strength (-1..1), x multiplier, y multiplier, scale
uniform vec2 uLensCenter;

uniform int uGlitch;
uniform vec4 uGlitchParams; // scan-line jitter, vertical jump, horizontal shake, colour drift

uniform int uBloomOn;
uniform vec3 uBloomColor;   // tint * intensity
uniform int uBlurOn;

uniform int uGrading;
uniform vec4 uGradeParams;  // exposure multiplier, contrast, saturation, unused
uniform vec3 uGradeFilter;
uniform vec3 uGradeLift;

uniform int uVignette;
uniform vec4 uVignetteParams; // intensity, smoothness, centre x, centre y
uniform vec3 uVignetteColor;
uniform float uAspect;

float Noise(float x, float y) { return fract(sin(x * 12.9898 + y * 78.233) * 43758.5453); }

vec3 Sample(vec2 uv) {
    vec3 c = uBlurOn != 0 ? texture(uBlurred, uv).rgb : texture(uScene, uv).rgb;
    if (uBloomOn != 0) c += texture(uBloom, uv).rgb * uBloomColor;
    return c;
}

void main() {
    vec2 uv = vUv;
    if (uLens != 0) {
        vec2 d = uv - uLensCenter;
        float r2 = dot(d, d);
        vec2 offset = d * r2 * uLensParams.x * uLensParams.yz;
        uv = uLensCenter + (d - offset) / uLensParams.w;
    }
    vec3 c;
    if (uGlitch != 0) {
        float row = floor(uv.y * 240.0);
        float jitter = (Noise(row, uTime) * 2.0 - 1.0) * step(1.0 - uGlitchParams.x * 1.2, Noise(row, floor(uTime * 20.0)));
        uv.x += jitter * uGlitchParams.x * 0.05;
        uv.y = fract(uv.y + fract(uTime * uGlitchParams.y * 11.3) * uGlitchParams.y);
        uv.x += sin(uTime * 80.0) * uGlitchParams.z * 0.02;
        float drift = sin(uTime * 606.11) * uGlitchParams.w * 0.04;
        c.r = Sample(uv).r;
        c.g = Sample(uv + vec2(drift, 0.0)).g;
        c.b = Sample(uv - vec2(drift, 0.0)).b;
    } else {
        c = Sample(uv);
    }
    if (uGrading != 0) {
        c *= uGradeParams.x;
        c = (c - 0.5) * uGradeParams.y + 0.5;
        float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
        c = mix(vec3(luma), c, uGradeParams.z);
        c = c * uGradeFilter + uGradeLift;
    }
    if (uVignette != 0) {
        vec2 d = (vUv - uVignetteParams.zw) * vec2(uAspect, 1.0);
        float r = length(d) / length(vec2(uAspect, 1.0) * 0.5);
        float v = smoothstep(1.0 - uVignetteParams.y, 1.0 + 0.25 * uVignetteParams.y, r) * uVignetteParams.x * 1.6;
        c = mix(c, uVignetteColor, clamp(v, 0.0, 1.0));
    }
    if (uLens != 0 && (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0)) c = vec3(0.0);
    fragColor = vec4(clamp(c, 0.0, 1.0), 1.0);
}
)";

} // namespace kestrel::glsl
