/*
 * Draws antialiased shapes and text into an RGBA image on the CPU, with y growing downwards. Each
 * shape gives Cover a bounding box and an inside test; Cover turns sample hits into a coverage
 * fraction and passes it to Blend, which composites the pixel. Text takes its coverage from a font
 * atlas instead, but ends in Blend too. Pixels change immediately, so later calls paint over
 * earlier ones.
 */
#include "platform/render/ImageCanvas.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Font.h"

namespace kestrel {
namespace {

// Samples per pixel along each axis: 16 in all, smooth enough for thin lines.
constexpr int kSub = 4;
// Glyphs are rasterised once at this height and scaled to the size asked for.
constexpr float kFontPixels = 48.0f;

} // namespace

// Sizes below 1 become 1, so the image always has a pixel. Background channels are clamped and
// rounded: 0.5 gives 127.5, stored as 128.
ImageCanvas::ImageCanvas(int width, int height, Color background) {
    image_.width = std::max(1, width);
    image_.height = std::max(1, height);
    image_.pixels.resize(size_t(image_.width) * size_t(image_.height) * 4);
    const uint8_t c[4] = {uint8_t(std::lround(Clamp01(background.r) * 255)), uint8_t(std::lround(Clamp01(background.g) * 255)),
                          uint8_t(std::lround(Clamp01(background.b) * 255)), uint8_t(std::lround(Clamp01(background.a) * 255))};
    for (size_t i = 0; i < image_.pixels.size(); i += 4) std::copy(c, c + 4, &image_.pixels[i]);
}

// Defined here, where Font.h makes FontAtlas a complete type, as the smart pointer in font_ needs
// to delete it.
ImageCanvas::~ImageCanvas() = default;

// Source-over compositing with straight alpha. The caller must keep x and y inside the image,
// since At does no bounds check.
void ImageCanvas::Blend(int x, int y, Color color, float coverage) {
    const float a = Clamp01(color.a * coverage);
    if (a <= 0.0f) return;
    uint8_t* p = image_.At(x, y);
    const float src[3] = {color.r, color.g, color.b};
    const float dstA = p[3] / 255.0f;
    const float outA = a + dstA * (1.0f - a);
    for (int c = 0; c < 3; ++c) {
        const float dst = p[c] / 255.0f;
        // Dividing by outA undoes the alpha weighting. Half-opaque red on a fully transparent
        // pixel gives (1 * 0.5 + 0) / 0.5 = 1, so red stays 255 while alpha becomes 128.
        const float out = outA > 0 ? (Clamp01(src[c]) * a + dst * dstA * (1.0f - a)) / outA : 0.0f;
        p[c] = uint8_t(std::lround(Clamp01(out) * 255.0f));
    }
    p[3] = uint8_t(std::lround(Clamp01(outA) * 255.0f));
}

// Samples sit at 0.125, 0.375, 0.625 and 0.875 along each axis of a pixel. A rectangle covering a
// pixel's right half hits 8 of 16, a coverage of 0.5.
template <class Inside> void ImageCanvas::Cover(float x0, float y0, float x1, float y1, Color color, Inside inside) {
    // Clipping to the image here is what keeps Blend in bounds; a box wholly outside leaves the
    // loops empty.
    const int px0 = std::max(0, int(std::floor(x0))), py0 = std::max(0, int(std::floor(y0)));
    const int px1 = std::min(image_.width, int(std::ceil(x1))), py1 = std::min(image_.height, int(std::ceil(y1)));
    for (int y = py0; y < py1; ++y)
        for (int x = px0; x < px1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    hits += inside(Vec2{x + (sx + 0.5f) / kSub, y + (sy + 0.5f) / kSub}) ? 1 : 0;
            if (hits) Blend(x, y, color, float(hits) / float(kSub * kSub));
        }
}

// The max edges are exclusive, so a sample on an edge shared by two adjoining rectangles counts
// for only one.
void ImageCanvas::FillRect(Vec2 min, Vec2 max, Color color) {
    Cover(min.x, min.y, max.x, max.y, color,
          [&](Vec2 p) { return p.x >= min.x && p.x < max.x && p.y >= min.y && p.y < max.y; });
}

// Even-odd fill: winding direction doesn't matter, and an area the outline encloses twice becomes
// a hole.
void ImageCanvas::FillPolygon(std::span<const Vec2> points, Color color) {
    if (points.size() < 3) return;
    Vec2 lo = points[0], hi = points[0];
    for (Vec2 p : points) lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    Cover(lo.x, lo.y, hi.x, hi.y, color, [&](Vec2 p) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            // Toggles for each edge crossed to the right of p. The unequal y tests skip horizontal
            // edges, so the division never sees zero, and count a vertex shared by two edges
            // consistently.
            const Vec2 a = points[i], b = points[j];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    });
}

void ImageCanvas::Line(Vec2 from, Vec2 to, float width, Color color) {
    const Vec2 d = to - from;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // A zero-length line has no direction to normalise, so it becomes a square with sides of the
    // line's width.
    if (len <= 0.0f) return FillRect(from - Vec2{width, width} * 0.5f, from + Vec2{width, width} * 0.5f, color);
    // The normal is scaled to half the width: from (0,0) to (10,0) at width 2 it is one unit long
    // in y, giving a quad from y -1 to 1.
    const Vec2 n = Vec2{-d.y, d.x} * (width * 0.5f / len);
    const Vec2 quad[4] = {from + n, to + n, to - n, from - n};
    FillPolygon(quad, color);
}

void ImageCanvas::Disc(Vec2 center, float radius, Color color) {
    Cover(center.x - radius, center.y - radius, center.x + radius, center.y + radius, color, [&](Vec2 p) {
        const Vec2 d = p - center;
        return d.x * d.x + d.y * d.y <= radius * radius;
    });
}

// The band straddles the radius: radius 10 and width 4 fill 8 to 12. Clamping inner to 0 matters
// because a negative value would square to a positive one and leave a hole.
void ImageCanvas::Ring(Vec2 center, float radius, float width, Color color) {
    const float outer = radius + width * 0.5f, inner = std::max(0.0f, radius - width * 0.5f);
    Cover(center.x - outer, center.y - outer, center.x + outer, center.y + outer, color, [&](Vec2 p) {
        const Vec2 d = p - center;
        const float r2 = d.x * d.x + d.y * d.y;
        return r2 <= outer * outer && r2 >= inner * inner;
    });
}

// Builds the atlas on first use and keeps it. A failed build isn't retried, because font_ is
// already set; Text checks Built for that case.
FontAtlas& ImageCanvas::Font() {
    if (!font_) {
        font_ = std::make_unique<FontAtlas>();
        font_->Build(DefaultFontPath(), kFontPixels);
    }
    return *font_;
}

float ImageCanvas::TextWidth(std::string_view text, float size) {
    float right = 0.0f;
    for (const GlyphQuad& q : Font().Layout(text, size, TextAnchor::UpperLeft)) right = std::max(right, q.max.x);
    return right;
}

float ImageCanvas::Text(std::string_view text, Vec2 at, float size, Color color, TextAnchor anchor) {
    FontAtlas& font = Font();
    if (!font.Built()) return 0.0f;
    const float width = TextWidth(text, size);
    // Layout places lines below y = 0 (y up) for UpperLeft; shift for the anchors a plan uses.
    Vec2 origin = at;
    // Centring shifts the whole block by half its widest line; shorter lines stay left-aligned
    // within it.
    if (anchor == TextAnchor::UpperCenter || anchor == TextAnchor::MiddleCenter || anchor == TextAnchor::LowerCenter)
        origin.x -= width * 0.5f;
    if (anchor == TextAnchor::MiddleLeft || anchor == TextAnchor::MiddleCenter) origin.y -= size * 0.5f;
    if (anchor == TextAnchor::LowerCenter) origin.y -= size;
    const std::vector<uint8_t>& alpha = font.Pixels();
    const int fw = font.Width(), fh = font.Height();
    for (const GlyphQuad& q : font.Layout(text, size, TextAnchor::UpperLeft)) {
        // Text-local y is up from the line's top; the picture's is down.
        const float x0 = origin.x + q.min.x, x1 = origin.x + q.max.x;
        // Flipping y swaps the edges: with the origin at 100, a quad from -20 to -4 covers rows
        // 104 to 120.
        const float y0 = origin.y - q.max.y, y1 = origin.y - q.min.y;
        // Also guards the divisions by x1 - x0 and y1 - y0 below.
        if (x1 <= x0 || y1 <= y0) continue;
        const int px0 = std::max(0, int(std::floor(x0))), py0 = std::max(0, int(std::floor(y0)));
        const int px1 = std::min(image_.width, int(std::ceil(x1))), py1 = std::min(image_.height, int(std::ceil(y1)));
        for (int y = py0; y < py1; ++y)
            for (int x = px0; x < px1; ++x) {
                // The glyph's coverage at the pixel's centre, blended from the four texels round it so
                // that text larger than the atlas's stays smooth.
                const float u = q.uvMin.x + (x + 0.5f - x0) / (x1 - x0) * (q.uvMax.x - q.uvMin.x);
                // Runs from uvMax.y at the top row to uvMin.y at the bottom, matching the flip
                // above.
                const float v = q.uvMax.y + (y + 0.5f - y0) / (y1 - y0) * (q.uvMin.y - q.uvMax.y);
                // Texel centres lie at half coordinates, so u * fw = 10.5 gives tu = 10 and fx =
                // 0, exactly texel 10.
                const float tu = u * float(fw) - 0.5f, tv = v * float(fh) - 0.5f;
                const int tx = int(std::floor(tu)), ty = int(std::floor(tv));
                const float fx = tu - float(tx), fy = tv - float(ty);
                auto texel = [&](int ix, int iy) {
                    // At the atlas border the neighbouring texel may not exist, so the edge texel
                    // is repeated.
                    ix = std::clamp(ix, 0, fw - 1), iy = std::clamp(iy, 0, fh - 1);
                    return alpha[size_t(iy) * size_t(fw) + size_t(ix)] / 255.0f;
                };
                const float top = texel(tx, ty) * (1 - fx) + texel(tx + 1, ty) * fx;
                const float bottom = texel(tx, ty + 1) * (1 - fx) + texel(tx + 1, ty + 1) * fx;
                Blend(x, y, color, top * (1 - fy) + bottom * fy);
            }
    }
    return width;
}

} // namespace kestrel
