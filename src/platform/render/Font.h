#pragma once
// A glyph atlas for world-space text (signs, labels). Built once on the CPU; a backend uploads the
// alpha texture and draws the quads that LayoutText returns.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/render/RenderFrame.h"

namespace kestrel {

struct GlyphQuad {
    Vec2 min, max;      ///< text-local metres, y up
    Vec2 uvMin, uvMax;  ///< atlas coordinates, v down
};

class FontAtlas {
public:
    FontAtlas();
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    /// Rasterises a TrueType file at `pixelHeight`; falls back to the built-in pixel font when the
    /// file is missing. Always leaves a usable atlas.
    void Build(const std::string& ttfPath, float pixelHeight = 48.0f);
    bool Built() const { return width_ > 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    /// One byte of coverage per texel, rows from the top.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    /// Quads for `utf8` where one line is `characterSize` metres tall, placed by `anchor` around the
    /// origin. Unknown characters draw as the font's fallback glyph; '\n' starts a new line.
    std::vector<GlyphQuad> Layout(std::string_view utf8, float characterSize, TextAnchor anchor) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
};

/// Where the system's sans-serif font lives on Debian (fonts-dejavu-core).
std::string DefaultFontPath();

} // namespace kestrel
