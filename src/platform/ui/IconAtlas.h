#pragma once
// Every icon rasterised once, on the CPU, into one RGBA8 picture, so the UI draws any icon from a
// single texture. Works without a GPU: headless runs and tests read the pixels directly.
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/IconSet.h"
#include "platform/ui/UiRect.h"

namespace kestrel {

class IconAtlas {
public:
    /// Cells of `cellPixels` square, each shape anti-aliased from `samples` x `samples` points a pixel.
    explicit IconAtlas(const IconSet& icons = {}, int cellPixels = 64, int samples = 4);

    int width() const { return width_; }
    int height() const { return height_; }
    int cellPixels() const { return cell_; }
    /// width * height RGBA texels, rows from the top, straight (not premultiplied) alpha.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    const uint8_t* Pixel(int x, int y) const {
        return &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    }

    bool Has(std::string_view sprite) const { return uvs_.find(sprite) != uvs_.end(); }
    /// Where `sprite` lies, in 0..1 of the picture with v down from its top row. A name without an
    /// icon gets the placeholder and one warning, the first time it is asked for.
    UiRect Uv(std::string_view sprite);
    UiRect PlaceholderUv() const { return placeholder_; }

private:
    int cell_ = 64;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::map<std::string, UiRect, std::less<>> uvs_;
    UiRect placeholder_;
    std::set<std::string, std::less<>> warned_;
};

/// The atlas of a data folder's icons. Icon data with errors is logged and left out whole: the UI then
/// shows placeholders rather than a half-drawn set.
IconAtlas LoadIconAtlas(const std::filesystem::path& dataRoot, int cellPixels = 64);

} // namespace kestrel
