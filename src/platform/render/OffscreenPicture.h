#pragma once
// A picture of a frame's contents drawn into a render target: an orthographic camera looks at every
// bounded draw from one side and frames them with a margin, so a gun or a whole map fills the picture
// however large it is. Menus show the target's texture; tools read its pixels back.
#include "platform/math/Color.h"
#include "platform/math/Vec3.h"
#include "platform/render/CameraDesc.h"
#include "platform/render/Handles.h"

namespace kestrel {

class Renderer;
struct RenderFrame;

struct PictureShot {
    int width = 512, height = 256; ///< pixels
    /// From the subject toward the camera (any length); never straight up or down.
    Vec3 viewFrom{1.0f, 0.35f, 0.5f};
    /// Share of the picture left empty on each side of the subject, along its tighter direction.
    float margin = 0.06f;
    ClearMode clear = ClearMode::SolidColor;
    Color background{0, 0, 0, 0}; ///< SolidColor: a clear alpha lets the menu's plate show through
    /// A frame without a directional light gets one from over the camera's shoulder, so a prefab that
    /// brings no lights still reads as lit.
    bool keyLight = true;
};

/// The camera that fits every draw of `frame` with bounds into the shot.
CameraView FrameShot(const RenderFrame& frame, const PictureShot& shot);

/// Draws `frame` (its cameras ignored) through FrameShot into a new render target. An empty handle
/// when the frame has nothing to frame or the renderer makes no targets. The caller owns the target.
RenderTargetHandle DrawPicture(Renderer& renderer, const RenderFrame& frame, const PictureShot& shot);

} // namespace kestrel
