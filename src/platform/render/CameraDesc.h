#pragma once
// What a camera is, independent of any object: the component layer fills this from a Camera
// component, the camera maths and the backends read it.
#include <cstdint>

#include "platform/math/Color.h"
#include "platform/math/Quat.h"
#include "platform/render/Handles.h"

namespace kestrel {

struct PostProfile;

/// A rectangle in normalised viewport units (0..1, origin bottom-left).
struct ViewRect {
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
    constexpr bool operator==(const ViewRect&) const = default;
};

enum class ClearMode : uint8_t {
    Sky,        ///< the environment's sky
    SolidColor, ///< `background`
    DepthOnly,  ///< keep colour, clear depth (overlays, weapon cameras)
    Nothing,
};

struct CameraDesc {
    bool orthographic = false;
    float fieldOfView = 60.0f;       ///< vertical, degrees
    float orthographicSize = 5.0f;   ///< half the view height in metres
    float nearClip = 0.3f;           ///< metres
    float farClip = 1000.0f;         ///< metres
    ViewRect viewport;               ///< part of the target drawn into
    int depth = 0;                   ///< cameras draw in increasing depth; higher ones land on top
    uint32_t cullingMask = ~0u;      ///< bit n set: objects on layer n are drawn
    ClearMode clear = ClearMode::Sky;
    Color background{0.19f, 0.30f, 0.47f, 1.0f};
    RenderTargetHandle target;       ///< none: the screen
    float aspectOverride = 0.0f;     ///< width / height; 0 derives it from the viewport in pixels
};

/// A camera placed in the world for one frame.
struct CameraView {
    CameraDesc desc;
    Vec3 position;
    Quat rotation;
    /// Full-screen effects of this camera; owned by the caller and read during the render call.
    const PostProfile* post = nullptr;
};

} // namespace kestrel
