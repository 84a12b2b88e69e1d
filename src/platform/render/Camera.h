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
    /// Projection, clip planes, background, target texture (set by code: remote cameras, baked maps)
    /// and aspect as the renderer takes them; data names them flat ("nearClipPlane", "farClipPlane",
    /// "backgroundColor"). The fields below are kept in the form data writes them and are turned into
    /// the description's viewport, depth, mask and clear mode each frame.
    CameraDesc desc;
    float depth = 0.0f;              ///< drawing order among cameras; higher draws later, on top
    LayerMask cullingMask = LayerMask::Everything();
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Vec2 viewportPosition{0, 0};     ///< normalised, bottom-left
    Vec2 viewportSize{1, 1};         ///< normalised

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
