/*
 * Renders a directional light's shadows into a depth texture now and then instead of every frame,
 * and hands it to the shaders with the matrix that maps world points into it. Start may make a
 * first bake; Update then rereads the profile settings once a second and bakes again when the
 * camera or the sun has moved far enough. BakeShadowMap does the drawing through a disabled camera
 * kept for the purpose. Update reads published_ and bakes together to choose between waiting,
 * withdrawing the map and baking afresh.
 */
#include "world/MobileShadowBaker.h"

#include <cmath>

#include "common/MissionHub.h"
#include "common/MissionOperator.h"
#include "common/ProfileKeys.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/math/MathUtil.h"
#include "platform/render/Camera.h"
#include "platform/render/CameraMath.h"
#include "platform/render/Light.h"
#include "platform/render/RenderService.h"
#include "platform/render/Renderer.h"

namespace kestrel {

namespace {
/// The shadow camera stands this many radii back from the centre, and sees this far, radii.
constexpr float kStandBack = 1.5f;
constexpr float kReach = 50.0f;
// Metres, unlike the two above.
constexpr float kNear = 0.1f;

/// Degrees between two directions; 0 when either has no length.
float AngleBetween(const Vec3& a, const Vec3& b) {
    const float la = a.Magnitude(), lb = b.Magnitude();
    if (la <= 0.0f || lb <= 0.0f) return 0.0f;
    // Rounding can push the cosine of two equal directions just past 1, where acos gives NaN; a
    // NaN angle fails the turn limit test in Update and would cause a bake every frame.
    return std::acos(Clamp(Vec3::Dot(a, b) / (la * lb), -1.0f, 1.0f)) * kRad2Deg;
}
} // namespace

void MobileShadowBaker::Reflect(TypeInfo<MobileShadowBaker>& t) {
    using T = MobileShadowBaker;
    t.field("currentCamera", &T::currentCamera);
    t.field("findOperatorCamera", &T::findOperatorCamera).doc("take the local operator's view as currentCamera");
    t.field("directionalLight", &T::directionalLight);
    t.field("shadowMapSize", &T::shadowMapSize).doc("texels on a side");
    t.field("shadowCasters", &T::shadowCasters);
    t.field("sceneCenter", &T::sceneCenter).doc("metres");
    t.field("sceneRadius", &T::sceneRadius).doc("half the side of the shadowed square, metres");
    t.field("mask", &T::mask).doc("layers drawn into the map");
    t.field("bakeOnStart", &T::bakeOnStart);
    t.field("shadowCameraObject", &T::shadowCameraObject);
    t.field("shadowCamera", &T::shadowCamera);
    t.field("manager", &T::manager);
    t.field("lastSunForward", &T::lastSunForward);
    t.field("lastCameraPosWhenBaked", &T::lastCameraPosWhenBaked);
    t.field("timeLastBaked", &T::timeLastBaked).doc("seconds of game time");
    t.field("bakes", &T::bakes);
    t.invokable("BakeShadowMap", &T::BakeShadowMap);
    t.invokable("BakeShadowMapAfterFrame", &T::BakeShadowMapAfterFrame);
}

MobileShadowBaker* MobileShadowBaker::Instance(World& world) { return world.FindObjectOfType<MobileShadowBaker>(); }

bool MobileShadowBaker::Wanted() const {
    auto* service = const_cast<World&>(world()).GetService<ProfileStoreService>();
    if (!service) return true;
    const ProfileStore& profile = service->store();
    // Presets -1 (Very Low) and 0 (Low) bake; 1 and 2 leave the shadows to the renderer each frame.
    return profile.GetInt(profile_keys::Shadows) == 1 && profile.GetInt(profile_keys::GFXSetting) <= 0;
}

// The flag records what was asked even without a render service; a request to show an invalid map
// clears the global instead.
void MobileShadowBaker::Publish(bool on) {
    published_ = on;
    RenderService* render = world().GetService<RenderService>();
    if (!render) return;
    ShaderGlobals& globals = render->globals();
    if (on && latestShadowMap.valid()) {
        globals.SetTexture("_BakedShadowMap", latestShadowMap);
    } else {
        globals.Clear("_BakedShadowMap");
    }
}

void MobileShadowBaker::Awake() {}

void MobileShadowBaker::Start() {
    manager = world().FindObjectOfType<MissionHub>(true);
    // The sun has not turned before anything was rendered: measured from where it stands now, a sun
    // that never moves never renders again by itself.
    if (const Light* light = directionalLight.get()) lastSunForward = light->transform().forward();
    // This bake covers sceneCenter as it was set. The camera position is not recorded, so Update
    // may bake again once the game has started.
    if (bakeOnStart && Wanted()) BakeShadowMap();
}

void MobileShadowBaker::Update() {
    const double now = world().time().time();
    if (now >= settingsAt_) {
        settingsAt_ = now + 1.0;
        const bool wanted = Wanted();
        if (!wanted && published_) Publish(false);
        // Wanted again: a fresh render around where the camera is now.
        if (wanted && !published_ && (bakes > 0 || bakeOnStart)) BakeShadowMap();
        if (!wanted) return;
    } else if (!published_ && bakes > 0) {
        // Withdrawn after an earlier bake: the next settings check decides whether to bake again.
        return;
    }
    const MissionHub* hub = manager.get();
    // Looked up only while unset, so a camera assigned beforehand wins over the operator's view.
    if (!currentCamera && findOperatorCamera && hub)
        if (MissionOperator* op = hub->player.get()) currentCamera = op->ViewCamera();
    const Camera* cam = currentCamera.get();
    if (!cam || !hub || !hub->GameStarted) return;
    const Vec3 at = cam->transform().position();
    const Vec3 sun = directionalLight ? directionalLight->transform().forward() : lastSunForward;
    // Both must be within their limits to skip the bake. They are measured from the values stored
    // below, not from the previous frame, so a slow drift adds up until it crosses a limit.
    if (Vec3::Distance(at, lastCameraPosWhenBaked) <= kMoveLimit && AngleBetween(sun, lastSunForward) <= kTurnLimit)
        return;
    // Stored before the bake, so one refused for want of a light is not tried again, with its
    // error logged, on each frame the camera stands still.
    lastCameraPosWhenBaked = at;
    sceneCenter = at;
    lastSunForward = sun;
    // Written as it stands: formatting would build a string on a frame that should build nothing.
    log::Write(log::Level::Info, "REBAKE SHADOW MAP");
    BakeShadowMap();
}

// Only raises a flag, so several requests before the next LateUpdate cost one bake.
void MobileShadowBaker::BakeShadowMapAfterFrame() { bakeAfterFrame_ = true; }

void MobileShadowBaker::LateUpdate() {
    if (!bakeAfterFrame_) return;
    bakeAfterFrame_ = false;
    BakeShadowMap();
}

// Makes the camera on the first bake and reuses it later; one already assigned is kept, and
// BakeShadowMap overwrites its settings either way.
void MobileShadowBaker::EnsureCamera() {
    if (shadowCamera) return;
    GameObject* go = world().CreateGameObject("PermanentShadowCamera");
    go->transform().SetParent(&transform(), false);
    shadowCameraObject = go;
    Camera* cam = go->AddComponent<Camera>();
    cam->SetEnabled(false); // it draws only when told to
    shadowCamera = cam;
}

void MobileShadowBaker::BakeShadowMap() {
    Light* light = directionalLight.get();
    if (!light) {
        log::Error("No directional light assigned!");
        return;
    }
    timeLastBaked = static_cast<float>(world().time().time());
    ++bakes;
    RenderService* render = world().GetService<RenderService>();
    if (render) {
        Renderer& r = render->renderer();
        const std::optional<PixelSize> size = shadowMap.valid() ? r.RenderTargetSize(shadowMap) : std::nullopt;
        if (!size || size->width != shadowMapSize) {
            if (shadowMap.valid()) r.DestroyRenderTarget(shadowMap);
            RenderTargetDesc d;
            d.width = d.height = std::max(16, shadowMapSize);
            d.color = false;
            d.depthBits = 16;
            d.depthTexture = true;
            d.bilinear = true;
            d.name = "BakedShadowMap";
            shadowMap = r.CreateRenderTarget(d);
        }
    }
    EnsureCamera();
    Camera& cam = *shadowCamera.get();
    cam.desc.orthographic = true;
    // Half the height of the view: with the aspect fixed at 1, a radius of 20 covers a square 40 m
    // on a side.
    cam.desc.orthographicSize = sceneRadius;
    cam.desc.aspectOverride = 1.0f;
    cam.desc.nearClip = kNear;
    cam.desc.farClip = sceneRadius * kReach;
    cam.cullingMask = mask;
    cam.clearFlags = CameraClearFlags::Depth;
    cam.desc.background = Color{1, 1, 1, 0};
    cam.desc.target = shadowMap;
    const Quat sunRotation = light->transform().rotation();
    const Vec3 sunForward = light->transform().forward();
    // Backs away from the centre against the light. With a radius of 20 the camera stands 30 m
    // back and its far clip is 1000 m, so casters up to nearly 30 m towards the sun from the
    // centre are still in front of it.
    cam.transform().SetPositionAndRotation(sceneCenter - sunForward * (sceneRadius * kStandBack), sunRotation);

    // The light's own shadow pass would otherwise run for this one render too.
    const LightShadows kept = light->shadows;
    const float keptStrength = light->desc.shadowStrength;
    light->shadows = LightShadows::None;
    if (render) {
        ShaderGlobals& globals = render->globals();
        // Taken out of the globals while its own target is drawn, so no shader samples the texture
        // being written.
        globals.Clear("_BakedShadowMap");
        cam.Render();
        const CameraView view = cam.View();
        // Built from the view that has just drawn the map, so lookups land on the texels it wrote;
        // the view matrix applies first, then the projection.
        const Matrix4 worldToShadow = ProjectionMatrix(view.desc, 1.0f) * ViewMatrix(view.position, view.rotation);
        latestShadowMap = render->renderer().RenderTargetDepth(shadowMap);
        globals.SetTexture("_BakedShadowMap", latestShadowMap);
        globals.SetMatrix("_WorldToShadow", worldToShadow);
    }
    // Set even when there was no render service: left false with bakes above zero, it would make
    // Update bake again at every settings check.
    published_ = true;
    light->shadows = kept;
    light->desc.shadowStrength = keptStrength;
    cam.SetEnabled(false);
}

void MobileShadowBaker::OnDestroy() {
    if (RenderService* render = world().GetService<RenderService>()) {
        if (shadowMap.valid()) render->renderer().DestroyRenderTarget(shadowMap);
        ShaderGlobals& globals = render->globals();
        // The published map goes with its texture, so the renderer's own shadows come back.
        globals.Clear("_BakedShadowMap");
        globals.Clear("_WorldToShadow");
    }
    shadowMap = {};
    latestShadowMap = {};
    if (GameObject* go = shadowCameraObject.get()) world().Destroy(go);
    shadowCameraObject.Reset();
    shadowCamera.Reset();
}

} // namespace kestrel
