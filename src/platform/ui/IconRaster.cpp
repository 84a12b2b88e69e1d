/*
 * Turns a list of flat shapes into antialiased pixels. RasterIcon takes the shapes in order,
 * limits each to the pixels its Bounds can touch, and counts how many sample points of a pixel
 * pass IconShapeContains. That fraction becomes the shape's coverage, which either blends its
 * colour over the buffer or fades out what earlier shapes left there, so the order of the shapes
 * matters.
 */
#include "platform/ui/IconRaster.h"

#include <algorithm>
#include <cmath>

namespace kestrel {
namespace {

/// Angle of `d` in degrees clockwise from straight up (y down), in 0..360.
float ClockAngle(Vec2 d) {
    // With y pointing down, atan2(x, -y) puts zero at straight up and grows clockwise: d = (1, 0)
    // gives 90. The left half comes out negative and is moved up by 360, so (-1, 0) gives 270
    // rather than -90.
    float a = std::atan2(d.x, -d.y) * 57.29578f;
    return a < 0 ? a + 360.0f : a;
}

bool InArc(const IconShape& s, Vec2 d) {
    const float span = s.arcTo - s.arcFrom;
    if (span >= 360.0f) return true;
    // Measures the angle from the arc's start, so arcs across the top need no special case. For an
    // arc from -30 to 30, a point at 350 gives 380, wraps to 20 and lies within the span of 60; a
    // point at 90 gives 120 and is out.
    float t = std::fmod(ClockAngle(d) - s.arcFrom, 360.0f);
    if (t < 0) t += 360.0f;
    return t <= span;
}

bool InRoundedRect(const IconShape& s, Vec2 p) {
    Vec2 half = s.size * 0.5f;
    // A corner radius above half the shorter side would make the inner box below negative, so it
    // is capped there; a large radius then gives a pill or a circle.
    float r = std::min({s.radius, half.x, half.y});
    // q is the distance past the inner box that remains when the radius is taken off every side.
    // Only where both parts are positive does the round corner decide; elsewhere the straight
    // edges do.
    Vec2 q{std::abs(p.x - (s.min.x + half.x)) - (half.x - r),
           std::abs(p.y - (s.min.y + half.y)) - (half.y - r)};
    if (q.x > 0 && q.y > 0) return Vec2::Dot(q, q) <= r * r;
    return q.x <= r && q.y <= r;
}

bool NearSegment(Vec2 a, Vec2 b, Vec2 p, float halfWidth) {
    Vec2 ab = b - a, ap = p - a;
    float len2 = Vec2::Dot(ab, ab);
    // Clamping t to the segment gives the round caps. A segment of zero length keeps t at 0,
    // avoiding a division by zero, and draws a dot around a.
    float t = len2 > 0 ? std::clamp(Vec2::Dot(ap, ab) / len2, 0.0f, 1.0f) : 0.0f;
    Vec2 d = ap - ab * t;
    return Vec2::Dot(d, d) <= halfWidth * halfWidth;
}

bool InPolygon(const std::vector<Vec2>& pts, Vec2 p) {
    bool inside = false;
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vec2 &a = pts[i], &b = pts[j];
        // Counts the edges crossed by a ray towards positive x. The first test needs the ends on
        // different sides of p.y, which also rules out horizontal edges and so a zero divisor.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

/// The unit-box area a shape can touch.
void Bounds(const IconShape& s, Vec2& lo, Vec2& hi) {
    // Must cover every point IconShapeContains accepts, since RasterIcon never samples outside it;
    // too small a box would cut the shape off.
    switch (s.kind) {
    case IconShape::Kind::Rect:
        lo = s.min, hi = s.min + s.size;
        return;
    case IconShape::Kind::Circle:
        lo = s.center - Vec2{s.radius, s.radius}, hi = s.center + Vec2{s.radius, s.radius};
        return;
    case IconShape::Kind::Ring: {
        float r = s.radius + s.width * 0.5f;
        lo = s.center - Vec2{r, r}, hi = s.center + Vec2{r, r};
        return;
    }
    case IconShape::Kind::Line: {
        float h = s.width * 0.5f;
        lo = {std::min(s.from.x, s.to.x) - h, std::min(s.from.y, s.to.y) - h};
        hi = {std::max(s.from.x, s.to.x) + h, std::max(s.from.y, s.to.y) + h};
        return;
    }
    case IconShape::Kind::Polygon:
        lo = hi = s.points.empty() ? Vec2{} : s.points.front();
        for (Vec2 q : s.points)
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)}, hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
        return;
    }
}

} // namespace

bool IconShapeContains(const IconShape& s, Vec2 p) {
    switch (s.kind) {
    case IconShape::Kind::Rect:
        return InRoundedRect(s, p);
    case IconShape::Kind::Circle:
        return (p - s.center).Magnitude() <= s.radius;
    case IconShape::Kind::Ring: {
        Vec2 d = p - s.center;
        return std::abs(d.Magnitude() - s.radius) <= s.width * 0.5f && InArc(s, d);
    }
    case IconShape::Kind::Line:
        return NearSegment(s.from, s.to, p, s.width * 0.5f);
    case IconShape::Kind::Polygon:
        return s.points.size() >= 3 && InPolygon(s.points, p);
    }
    return false;
}

void RasterIcon(const IconShapes& shapes, int cell, int samples, std::vector<float>& out) {
    out.assign(size_t(cell) * size_t(cell) * 4, 0.0f);
    samples = std::max(1, samples);
    const float inv = 1.0f / static_cast<float>(cell);
    const float share = 1.0f / static_cast<float>(samples * samples);
    for (const IconShape& s : shapes) {
        Vec2 lo, hi;
        Bounds(s, lo, hi);
        const int x0 = std::max(0, static_cast<int>(std::floor(lo.x * cell))),
                  x1 = std::min(cell, static_cast<int>(std::ceil(hi.x * cell)));
        const int y0 = std::max(0, static_cast<int>(std::floor(lo.y * cell))),
                  y1 = std::min(cell, static_cast<int>(std::ceil(hi.y * cell)));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < samples; ++sy)
                    for (int sx = 0; sx < samples; ++sx) {
                        Vec2 p{(static_cast<float>(x) +
                                (static_cast<float>(sx) + 0.5f) / static_cast<float>(samples)) *
                                   inv,
                               (static_cast<float>(y) +
                                (static_cast<float>(sy) + 0.5f) / static_cast<float>(samples)) *
                                   inv};
                        hits += IconShapeContains(s, p) ? 1 : 0;
                    }
                if (hits == 0) continue;
                // With 4 x 4 samples, 8 hits give a coverage of 0.5.
                const float k = static_cast<float>(hits) * share;
                float* px = &out[(size_t(y) * size_t(cell) + size_t(x)) * 4];
                // Because the buffer is premultiplied, scaling all four channels alike fades the
                // pixel without shifting its hue.
                if (s.erase) {
                    for (int c = 0; c < 4; ++c)
                        px[c] *= 1.0f - k;
                    continue;
                }
                const float a = s.color.a * k;
                px[0] = s.color.r * a + px[0] * (1.0f - a);
                px[1] = s.color.g * a + px[1] * (1.0f - a);
                px[2] = s.color.b * a + px[2] * (1.0f - a);
                px[3] = a + px[3] * (1.0f - a);
            }
    }
}

} // namespace kestrel
