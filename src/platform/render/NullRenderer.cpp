/*
 * Counts frames and reports only the camera total, drawing nothing.
 */
#include "platform/render/NullRenderer.h"

namespace kestrel {

void NullRenderer::Render(const RenderFrame& frame) {
    ++frames_;
    stats_ = {};
    stats_.cameras = int(frame.cameras.size());
}

} // namespace kestrel
