/*
 * Turns a camera component into the description and view that the renderer and the camera maths
 * work from. Desc() merges the data-facing fields into the description, View() adds pose and post
 * effects, and both frame collection and the picking calls build on View(). Nothing is cached, so
 * a changed field or transform shows in the next call.
 */
#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/CameraMath.h"
#include "platform/render/PostEffects.h"
#include "platform/render/RenderService.h"

KESTREL_ENUM(kestrel::CameraClearFlags, {"Skybox", kestrel::CameraClearFlags::Skybox},
             {"SolidColor", kestrel::CameraClearFlags::SolidColor}, {"Depth", kestrel::CameraClearFlags::Depth},
             {"Nothing", kestrel::CameraClearFlags::Nothing})

namespace kestrel {

void Camera::Reflect(TypeInfo<Camera>& t) {
    t.field("fieldOfView", &Camera::desc, &CameraDesc::fieldOfView).doc("vertical, degrees");
    t.field("nearClipPlane", &Camera::desc, &CameraDesc::nearClip).doc("metres");
    t.field("farClipPlane", &Camera::desc, &CameraDesc::farClip).doc("metres");
    t.field("orthographic", &Camera::desc, &CameraDesc::orthographic);
    t.field("orthographicSize", &Camera::desc, &CameraDesc::orthographicSize)
        .doc("half the view height, metres");
    t.field("depth", &Camera::depth).doc("cameras draw in increasing depth");
    t.field("cullingMask", &Camera::cullingMask);
    t.field("clearFlags", &Camera::clearFlags);
    t.field("backgroundColor", &Camera::desc, &CameraDesc::background);
    t.field("viewportPosition", &Camera::viewportPosition).doc("normalised, bottom-left");
    t.field("viewportSize", &Camera::viewportSize).doc("normalised");
    t.field("aspectOverride", &Camera::desc, &CameraDesc::aspectOverride)
        .doc("width / height; 0 follows the target");
    t.invokable("Render", &Camera::Render);
}

// Tagged cameras win even when they draw into a texture; the fallback accepts only cameras without
// a valid target, so a remote or baking camera is not picked by accident.
Camera* Camera::Main(World& world) {
    Camera* first = nullptr;
    for (GameObject* go : world.FindGameObjectsWithTag("MainCamera"))
        if (Camera* c = go->GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
    world.VisitObjects([&](GameObject& go) {
        // The visit is not cut short, so once a camera is found the remaining objects are skipped
        // here, which keeps the first match.
        if (first || !go.activeInHierarchy()) return;
        if (Camera* c = go.GetComponent<Camera>(); c && c->enabled() && !c->desc.target.valid()) first = c;
    });
    return first;
}

CameraDesc Camera::Desc() const {
    // Starts from desc, then overwrites viewport, depth, mask and clear mode; values set directly
    // in those four members of desc have no effect.
    CameraDesc d = desc;
    d.viewport = {viewportPosition.x, viewportPosition.y, viewportSize.x, viewportSize.y};
    // Depth is kept in steps of 1/16: 0.5 becomes 8 and -1 becomes -16, while 0 and 0.01 both
    // become 0 and tie.
    d.depth = int(std::lround(depth * 16.0f)); // fractional depths keep their order
    d.cullingMask = cullingMask.value;
    switch (clearFlags) {
    case CameraClearFlags::Skybox: d.clear = ClearMode::Sky; break;
    case CameraClearFlags::SolidColor: d.clear = ClearMode::SolidColor; break;
    case CameraClearFlags::Depth: d.clear = ClearMode::DepthOnly; break;
    case CameraClearFlags::Nothing: d.clear = ClearMode::Nothing; break;
    }
    return d;
}

CameraView Camera::View() const {
    CameraView v;
    v.desc = Desc();
    v.position = transform().position();
    v.rotation = transform().rotation();
    // Points into the PostEffects component rather than copying, so the view must not outlive it;
    // with no enabled component, post stays null.
    if (const PostEffects* p = GetComponent<PostEffects>(); p && p->enabled()) v.post = &p->profile;
    return v;
}

void Camera::Collect(RenderContext& ctx) {
    CameraView v = View();
    // The drawn pose comes from the render context, while picking uses the transform's pose
    // through View().
    v.position = ctx.WorldPosition(*this);
    v.rotation = ctx.WorldRotation(*this);
    ctx.frame.cameras.push_back(v);
}

PixelSize Camera::TargetSize() const {
    RenderService* s = renderService();
    if (!s) return {1280, 720};
    // A texture whose size the renderer cannot give falls through to the screen size.
    if (desc.target.valid())
        if (auto size = s->renderer().RenderTargetSize(desc.target)) return *size;
    // A window reported as 0 pixels wide or high still counts as 1.
    return {std::max(1, s->display().ScreenWidth()), std::max(1, s->display().ScreenHeight())};
}

int Camera::pixelWidth() const { return CameraPixelRect(Desc(), TargetSize()).width; }
int Camera::pixelHeight() const { return CameraPixelRect(Desc(), TargetSize()).height; }
float Camera::aspect() const { return CameraAspect(Desc(), TargetSize()); }

// The kestrel:: prefix is needed because the member of the same name hides the free function.
Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return kestrel::WorldToScreenPoint(View(), TargetSize(), world); }
Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    return kestrel::WorldToViewportPoint(View(), TargetSize(), world);
}
Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
    return kestrel::ViewportToWorldPoint(View(), TargetSize(), viewport);
}
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    // Only x and y are converted; z passes through as metres in front of the camera. For a camera
    // covering the right half of a 1280-pixel-wide target, screen x 960 becomes viewport x 0.5.
    Vec2 v = ScreenToViewportPoint(View(), TargetSize(), {screen.x, screen.y});
    return ViewportToWorldPoint({v.x, v.y, screen.z});
}
Ray Camera::ViewportPointToRay(Vec2 viewport) const { return kestrel::ViewportPointToRay(View(), TargetSize(), viewport); }
Ray Camera::ScreenPointToRay(Vec2 screen) const { return kestrel::ScreenPointToRay(View(), TargetSize(), screen); }

void Camera::Render() {
    if (RenderService* s = renderService()) s->RenderCameraNow(world(), *this);
}

} // namespace kestrel
