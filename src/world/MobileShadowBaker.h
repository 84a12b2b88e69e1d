#pragma once
// The map's baked sun shadow: one depth image of the level seen from the sun, around the camera,
// rendered when the map starts and again only once the camera has gone 20 m from where the last one
// was centred or the sun has turned more than 0.1 degrees. The image and its matrix are published
// as the shader values "_BakedShadowMap" and "_WorldToShadow", which the renderer then uses in place
// of its per-frame shadow pass; between renders a frame costs a distance and an angle test.
// One per map scene; without a renderer (headless) it keeps its bookkeeping and draws nothing.
// The player's "Shadows" setting and graphics preset choose it: with shadows on and the Very Low or
// Low preset the map is baked; with a higher preset the renderer's own per-frame shadow map runs and
// the baker publishes nothing; with shadows off neither casts. Checked once a second, so a change in
// the pause menu takes effect at once.
#include <cstdint>

#include "platform/core/GameObject.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec3.h"
#include "platform/render/Handles.h"

namespace kestrel {

class Camera;
class Light;
class MissionHub;
template <class T> class TypeInfo;

class MobileShadowBaker final : public Component {
public:
    /// The camera whose position centres the re-renders; without it none happens.
    Ref<Camera> currentCamera;
    /// Takes the local operator's view as `currentCamera` once it is in play (a map cannot name it).
    bool findOperatorCamera = false;
    /// The sun; its forward is the shadow direction.
    Ref<Light> directionalLight;
    /// Texels on a side.
    int32_t shadowMapSize = 1024;
    /// Kept for the maps that set it; `mask` says what casts.
    LayerMask shadowCasters = LayerMask::Everything();
    /// Centre of the shadowed square, metres.
    Vec3 sceneCenter;
    /// Half the side of the shadowed square, metres.
    float sceneRadius = 50.0f;
    /// The layers drawn into the map.
    LayerMask mask = LayerMask::Everything();
    bool bakeOnStart = true;
    Ref<GameObject> shadowCameraObject;
    Ref<Camera> shadowCamera;
    RenderTargetHandle shadowMap;
    TextureHandle latestShadowMap;
    Ref<MissionHub> manager;
    Vec3 lastSunForward{0, 0, 1};
    Vec3 lastCameraPosWhenBaked;
    /// Game time of the last render, seconds.
    float timeLastBaked = 0.0f;
    /// Renders done, for the frame-time figures and the tests.
    int32_t bakes = 0;

    /// Metres the camera may move, and degrees the sun may turn, before the map is rendered again.
    static constexpr float kMoveLimit = 20.0f;
    static constexpr float kTurnLimit = 0.1f;

    /// The world's baker, the last one created; null without one.
    static MobileShadowBaker* Instance(World& world);
    /// The player's settings ask for the baked map (true without a profile: tests, tools).
    bool Wanted() const;
    void BakeShadowMap();
    /// Renders at the end of this frame, once everything has moved.
    void BakeShadowMapAfterFrame();

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    static void Reflect(TypeInfo<MobileShadowBaker>& t);

private:
    bool bakeAfterFrame_ = false;
    /// Whether the map is published now, and when the settings are read next (game seconds).
    bool published_ = false;
    double settingsAt_ = 0.0;
    void Publish(bool on);
    void EnsureCamera();
};

} // namespace kestrel
