#pragma once
// A camera on a game object: what it sees (field of view, clip planes, layers), where it draws (the
// screen or a render texture) and the picking maths game code aims with.
#include "platform/core/LayerMask.h"
#include "platform/math/Geometry.h"
#include "platform/math/Vec2.h"
#include "platform/render/CameraDesc.h"
#include "platform/render/RenderComponent.h"

namespace kestrel {

template <class T> class TypeInfo;
struct PixelSize;

enum class CameraClearFlags : uint8_t { Skybox, SolidColor, Depth, Nothing };

class Camera final : public RenderComponent {
public:
    float fieldOfView = 60.0f;       ///< vertical, degrees
    float nearClipPlane = 0.3f;      ///< metres
    float farClipPlane = 1000.0f;    ///< metres
    bool orthographic = false;
    float orthographicSize = 5.0f;   ///< half the view height, metres
    float depth = 0.0f;              ///< drawing order among cameras; higher draws later, on top
    LayerMask cullingMask = LayerMask::Everything();
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    Vec2 viewportPosition{0, 0};     ///< normalised, bottom-left
    Vec2 viewportSize{1, 1};         ///< normalised
    /// Draw into this texture instead of the screen (remote cameras, baked maps). Set by code.
    RenderTargetHandle targetTexture;
    /// Width over height; 0 follows the target.
    float aspectOverride = 0.0f;

    void Collect(RenderContext& ctx) override;
    static void Reflect(TypeInfo<Camera>& t);

    /// The camera tagged "MainCamera" (enabled, in an active object), else the first enabled one; null when none.
    static Camera* Main(World& world);

    CameraDesc Desc() const;
    CameraView View() const;
    /// Pixel size of what it draws into: its texture, else the screen.
    PixelSize TargetSize() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;
    Matrix4 projectionMatrix() const;
    /// World to the GL-style view space (looking down -z).
    Matrix4 worldToCameraMatrix() const;

    Vec3 WorldToScreenPoint(const Vec3& world) const;
    Vec3 WorldToViewportPoint(const Vec3& world) const;
    Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    Ray ViewportPointToRay(Vec2 viewport) const;
    Ray ScreenPointToRay(Vec2 screen) const;

    /// Draws this camera once now, even while it is disabled (baking into its target texture).
    void Render();
};

} // namespace kestrel
