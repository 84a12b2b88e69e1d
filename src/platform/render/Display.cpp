/*
 * Stores resolution and quality requests and clamps them, so that readers get usable values.
 */
#include "platform/render/Display.h"

#include <algorithm>

namespace kestrel {

void Display::SetResolution(int width, int height, bool fullscreen) {
    requested_ = {std::max(0, width), std::max(0, height)};
    fullscreen_ = fullscreen;
}

PixelSize Display::RenderResolution() const {
    // Either side being 0 selects the window size, so a request of 800 x 0 does too.
    if (requested_.width <= 0 || requested_.height <= 0) return screen_;
    return {std::clamp(requested_.width, 1, screen_.width), std::clamp(requested_.height, 1, screen_.height)};
}

void Display::SetQualityLevels(std::vector<QualityLevel> levels) {
    if (levels.empty()) levels = QualityLevel::Defaults();
    levels_ = std::move(levels);
    // The old index may lie past the end of a shorter list, and CurrentQuality indexes without
    // checking.
    level_ = std::clamp(level_, 0, int(levels_.size()) - 1);
}

void Display::SetQualityLevel(int index) { level_ = std::clamp(index, 0, int(levels_.size()) - 1); }

} // namespace kestrel
