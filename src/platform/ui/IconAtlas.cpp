#include "platform/ui/IconAtlas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/IconRaster.h"

namespace kestrel {
namespace {

/// Transparent texels between cells, so filtering at a cell's edge never picks up its neighbour.
constexpr int kGutter = 1;

/// What a sprite without an icon shows: a dim framed square with a slash, clearly "missing" without
/// shouting over the HUD.
IconShapes Placeholder() {
    IconShapes s(3);
    const Color grey{0.6f, 0.6f, 0.6f, 0.8f};
    s[0].kind = IconShape::Kind::Rect;
    s[0].min = {0.12f, 0.12f};
    s[0].size = {0.76f, 0.76f};
    s[0].radius = 0.12f;
    s[0].color = grey;
    s[1] = s[0];
    s[1].min = {0.2f, 0.2f};
    s[1].size = {0.6f, 0.6f};
    s[1].radius = 0.06f;
    s[1].erase = true;
    s[2].kind = IconShape::Kind::Line;
    s[2].from = {0.32f, 0.68f};
    s[2].to = {0.68f, 0.32f};
    s[2].width = 0.08f;
    s[2].color = grey;
    return s;
}

uint8_t Byte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

} // namespace

IconAtlas::IconAtlas(const IconSet& icons, int cellPixels, int samples) : cell_(std::max(4, cellPixels)) {
    // Cell 0 is the placeholder, then the icons in name order: the same layout on every run.
    const int count = static_cast<int>(icons.size()) + 1;
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    const int rows = (count + columns - 1) / columns;
    const int pitch = cell_ + 2 * kGutter;
    width_ = columns * pitch;
    height_ = rows * pitch;
    // Clear texels are white, so filtering at an icon's edge fades its colour instead of darkening it.
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 255);
    for (size_t i = 3; i < pixels_.size(); i += 4)
        pixels_[i] = 0;

    std::vector<float> cell;
    auto place = [&](int index, const IconShapes& shapes) {
        const int x0 = (index % columns) * pitch + kGutter, y0 = (index / columns) * pitch + kGutter;
        RasterIcon(shapes, cell_, samples, cell);
        for (int y = 0; y < cell_; ++y)
            for (int x = 0; x < cell_; ++x) {
                const float* c = &cell[(size_t(y) * size_t(cell_) + size_t(x)) * 4];
                if (c[3] <= 0.0f) continue;
                uint8_t* px = &pixels_[(size_t(y0 + y) * size_t(width_) + size_t(x0 + x)) * 4];
                px[0] = Byte(c[0] / c[3]);
                px[1] = Byte(c[1] / c[3]);
                px[2] = Byte(c[2] / c[3]);
                px[3] = Byte(c[3]);
            }
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        return UiRect{{static_cast<float>(x0) / w, static_cast<float>(y0) / h},
                      {static_cast<float>(cell_) / w, static_cast<float>(cell_) / h}};
    };
    placeholder_ = place(0, Placeholder());
    int index = 1;
    for (const auto& [name, shapes] : icons)
        uvs_.emplace(name, place(index++, shapes));
}

UiRect IconAtlas::Uv(std::string_view sprite) {
    if (auto it = uvs_.find(sprite); it != uvs_.end()) return it->second;
    if (warned_.insert(std::string(sprite)).second)
        log::Warning("ui: no icon \"{}\" in the icon atlas; drawing a placeholder", sprite);
    return placeholder_;
}

IconAtlas LoadIconAtlas(const std::filesystem::path& dataRoot, int cellPixels) {
    std::vector<DataError> errors;
    auto icons = LoadIconFile(IconFileOf(dataRoot), errors);
    for (const DataError& e : errors)
        log::Error("ui: {}", e.ToString());
    return IconAtlas(icons ? *icons : IconSet{}, cellPixels);
}

} // namespace kestrel
