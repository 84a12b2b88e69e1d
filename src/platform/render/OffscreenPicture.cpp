/*
 * Fits an orthographic camera around a frame's bounded draws and renders them into a new target.
 * FrameShot projects the corners of each box onto the camera's axes, then derives the size,
 * position and clip range from the extremes. DrawPicture works on a copy of the frame, in which
 * that camera replaces the others and a key light may be added, so the caller's frame is left
 * untouched.
 */
#include "platform/render/OffscreenPicture.h"

#include <algorithm>
#include <limits>

#include "platform/math/Quat.h"
#include "platform/render/Renderer.h"

namespace kestrel {

CameraView FrameShot(const RenderFrame& frame, const PictureShot& shot) {
    CameraView view;
    view.desc.orthographic = true;
    view.desc.clear = shot.clear;
    view.desc.background = shot.background;
    const Vec3 back = shot.viewFrom.Normalized();
    view.rotation = Quat::LookRotation(-back, Vec3::Up());
    const Vec3 right = view.rotation * Vec3::Right(), up = view.rotation * Vec3::Up();

    // The subject's corners on the picture plane and along the view.
    const float inf = std::numeric_limits<float>::max();
    float x0 = inf, x1 = -inf, y0 = inf, y1 = -inf, d0 = inf, d1 = -inf;
    for (const DrawItem& d : frame.draws) {
        // Zero extents mean no bounds; such a draw has no say in the framing but stays in the
        // frame that is rendered.
        if (d.bounds.extents == Vec3{}) continue;
        const Vec3 lo = d.bounds.min(), hi = d.bounds.max();
        for (int i = 0; i < 8; ++i) {
            // The three bits of i pick the low or high side per axis: i = 5 gives hi.x, lo.y,
            // hi.z.
            const Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
            const float x = Vec3::Dot(p, right), y = Vec3::Dot(p, up), depth = Vec3::Dot(p, back);
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            d0 = std::min(d0, depth), d1 = std::max(d1, depth);
        }
    }
    if (x0 > x1) return view; // nothing to frame
    const float aspect = float(std::max(1, shot.width)) / float(std::max(1, shot.height));
    const float halfW = (x1 - x0) * 0.5f, halfH = (y1 - y0) * 0.5f;
    // The size is a half height, so the half width is divided by the aspect to compare. At 512 x
    // 256, a subject 6 wide and 2 tall gives max(1, 3 / 2) = 1.5, and a margin of 0.06 widens it
    // to 1.5 / 0.88, about 1.7. The 0.05 floor keeps the divisor positive for large margins.
    const float fit = std::max(halfH, halfW / aspect);
    view.desc.orthographicSize = fit / std::max(0.05f, 1.0f - 2.0f * shot.margin);
    // A metre behind the nearest corner, so near clipping never cuts the subject.
    const float standOff = 1.0f;
    // The three axes are unit length and perpendicular, so summing them by their projected
    // coordinates gives back a world position.
    view.position = right * ((x0 + x1) * 0.5f) + up * ((y0 + y1) * 0.5f) + back * (d1 + standOff);
    view.desc.nearClip = 0.05f;
    // With depths from -2 to 3 the camera sits at 4, the farthest corner is 6 away and the far
    // clip is 7, a metre to spare.
    view.desc.farClip = (d1 - d0) + 2.0f * standOff;
    return view;
}

RenderTargetHandle DrawPicture(Renderer& renderer, const RenderFrame& frame, const PictureShot& shot) {
    RenderFrame picture = frame;
    picture.cameras.clear();
    CameraView view = FrameShot(frame, shot);
    // Tested before the target is created, so giving up here leaves nothing for the caller to
    // release.
    if (view.desc.orthographicSize <= 0.0f || view.desc.farClip <= view.desc.nearClip) return {};
    RenderTargetDesc desc;
    desc.width = shot.width;
    desc.height = shot.height;
    desc.name = "picture";
    RenderTargetHandle target = renderer.CreateRenderTarget(desc);
    if (!target.valid()) return {};
    view.desc.target = target;
    picture.cameras.push_back(view);
    // Point and spot lights do not count, so a frame that has only those still gets the key light.
    const bool lit = std::any_of(picture.lights.begin(), picture.lights.end(),
                                 [](const LightDesc& l) { return l.type == LightType::Directional; });
    if (shot.keyLight && !lit) {
        LightDesc key;
        key.type = LightType::Directional;
        // Down and away from the camera, a little from its left: the near side is lit, the top brighter.
        key.direction = (view.rotation * Vec3{0.45f, -0.8f, 0.6f}).Normalized();
        key.intensity = 1.1f;
        picture.lights.push_back(key);
    }
    renderer.Render(picture);
    return target;
}

} // namespace kestrel
