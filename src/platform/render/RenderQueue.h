#pragma once
// Which draw items one camera sees and in what order. Pure CPU work shared by every backend, so the
// culling rules are tested without a GPU.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render/CameraMath.h"
#include "platform/render/RenderFrame.h"

namespace kestrel {

struct CameraQueue {
    std::vector<uint32_t> opaque;      ///< indices into RenderFrame::draws, grouped by material then mesh
    std::vector<uint32_t> transparent; ///< far to near
    int culled = 0;                    ///< rejected by the frustum (layer-masked items are not counted)
};

using MaterialLookup = std::function<const MaterialDesc*(MaterialHandle)>;

/// Fills `out` for a camera whose view-projection is `viewProjection`. Items with a stale material
/// or mesh handle are skipped by the backend, not here.
void BuildCameraQueue(const RenderFrame& frame, const CameraView& camera, const Matrix4& viewProjection,
                      const MaterialLookup& materials, CameraQueue& out);

/// Cameras in drawing order: increasing depth, ties in frame order.
std::vector<uint32_t> CameraOrder(const RenderFrame& frame);

inline bool LayerVisible(uint32_t cullingMask, uint32_t layer) { return layer < 32 && (cullingMask >> layer) & 1u; }

} // namespace kestrel
