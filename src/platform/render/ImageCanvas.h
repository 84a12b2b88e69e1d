#pragma once
// Flat 2D drawing into an Image on the CPU: filled rectangles and polygons, thick lines, discs,
// rings and text, anti-aliased by supersampling. For pictures made without a GPU (a map's plan, a
// "coming soon" plate): slow next to a renderer, exact and the same on every machine.
#include <memory>
#include <span>
#include <string_view>

#include "platform/math/Color.h"
#include "platform/math/Vec2.h"
#include "platform/render/Image.h"
#include "platform/render/RenderFrame.h"

namespace kestrel {

class FontAtlas;

class ImageCanvas {
public:
    /// A width x height picture filled with `background`. Coordinates are pixels, x right, y down.
    ImageCanvas(int width, int height, Color background);
    ~ImageCanvas();

    Image& image() { return image_; }
    const Image& image() const { return image_; }

    void FillRect(Vec2 min, Vec2 max, Color color);
    /// Any simple or crossing outline, filled even-odd.
    void FillPolygon(std::span<const Vec2> points, Color color);
    /// A line `width` pixels wide with square ends.
    void Line(Vec2 from, Vec2 to, float width, Color color);
    void Disc(Vec2 center, float radius, Color color);
    void Ring(Vec2 center, float radius, float width, Color color);
    /// `text` one line `size` pixels tall, its box placed at `at` by `anchor` (UpperLeft: `at` is
    /// the top-left corner). Returns the width drawn, in pixels.
    float Text(std::string_view text, Vec2 at, float size, Color color, TextAnchor anchor = TextAnchor::UpperLeft);
    /// The width `text` would take at `size`.
    float TextWidth(std::string_view text, float size);

private:
    /// Blends `color` over every pixel of the box [x0, x1) x [y0, y1) by the coverage `inside` says
    /// for a point, judged at 4 x 4 points a pixel.
    template <class Inside> void Cover(float x0, float y0, float x1, float y1, Color color, Inside inside);
    void Blend(int x, int y, Color color, float coverage);
    FontAtlas& Font();

    Image image_;
    std::unique_ptr<FontAtlas> font_;
};

} // namespace kestrel
