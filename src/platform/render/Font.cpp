/*
 * Bakes a font into a single-channel atlas with Dear ImGui and lays UTF-8 text out as textured
 * quads. Build must run first, since Layout returns nothing without a font. Layout decodes the
 * text, places glyphs in font pixels with y down while recording each line's width and quad range,
 * then uses those records to shift, scale and flip the quads for the anchor.
 */
#include "platform/render/Font.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace kestrel {

namespace {

// Decodes one UTF-8 sequence; malformed bytes come out as U+FFFD and advance by one.
unsigned int NextCodepoint(const char*& s, const char* end) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    unsigned int c = p[0];
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a sequence.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xe ? 2 : (c >> 3) == 0x1e ? 3 : -1;
    // Also catches a sequence cut off by the end of the text, so the loop below cannot read past
    // it.
    if (extra < 0 || end - s <= extra) {
        ++s;
        return extra == 0 ? c : 0xfffd;
    }
    // Strips the length bits from the lead byte: two-byte 0xc3 0xa9 keeps 3, then (3 << 6) | 0x29
    // gives 0xe9.
    c &= extra == 0 ? 0x7f : (0x3f >> extra);
    for (int i = 1; i <= extra; ++i) {
        if ((p[i] & 0xc0) != 0x80) {
            // Only the lead byte is skipped, so a valid character right after a broken sequence is
            // still decoded.
            ++s;
            return 0xfffd;
        }
        c = (c << 6) | (p[i] & 0x3f);
    }
    s += extra + 1;
    return c;
}

} // namespace

struct FontAtlas::Impl {
    ImFontAtlas atlas;
    ImFont* font = nullptr;
};

FontAtlas::FontAtlas() : impl_(std::make_unique<Impl>()) {}
FontAtlas::~FontAtlas() = default;

std::string DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

void FontAtlas::Build(const std::string& ttfPath, float pixelHeight) {
    // Starting afresh drops the previous atlas and font together, so a rebuild cannot keep a stale
    // font pointer.
    impl_ = std::make_unique<Impl>();
    std::error_code ec;
    if (!ttfPath.empty() && std::filesystem::exists(ttfPath, ec))
        impl_->font = impl_->atlas.AddFontFromFileTTF(ttfPath.c_str(), pixelHeight);
    // Covers an empty path, a missing file and a load that returned no font.
    if (!impl_->font) impl_->font = impl_->atlas.AddFontDefault();
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    impl_->atlas.GetTexDataAsAlpha8(&px, &w, &h);
    width_ = w;
    height_ = h;
    // px belongs to the atlas, so the bytes are copied, one per pixel.
    pixels_.assign(px, px + size_t(w) * size_t(h));
}

std::vector<GlyphQuad> FontAtlas::Layout(std::string_view utf8, float characterSize, TextAnchor anchor) const {
    std::vector<GlyphQuad> quads;
    if (!impl_->font) return quads;
    const ImFont* font = impl_->font;
    // Metres per font pixel: size 0.5 with a 32-pixel font gives 1/64.
    const float scale = characterSize / font->FontSize;
    // Lines first, in font pixels with y down, then one shift for the anchor.
    std::vector<float> lineWidths(1, 0.0f);
    // Half-open ranges into quads, one per line and parallel to lineWidths; a blank line keeps an
    // empty range.
    std::vector<std::pair<size_t, size_t>> lineQuads(1, {0, 0});
    float penX = 0.0f, penY = 0.0f;
    const char* s = utf8.data();
    const char* end = s + utf8.size();
    while (s < end) {
        unsigned int c = NextCodepoint(s, end);
        if (c == '\n') {
            penX = 0.0f;
            penY += font->FontSize;
            lineWidths.push_back(0.0f);
            lineQuads.push_back({quads.size(), quads.size()});
            continue;
        }
        const ImFontGlyph* g = font->FindGlyph(ImWchar(c));
        if (!g) continue;
        if (g->Visible) {
            GlyphQuad q;
            q.min = {penX + g->X0, penY + g->Y0};
            q.max = {penX + g->X1, penY + g->Y1};
            q.uvMin = {g->U0, g->V0};
            q.uvMax = {g->U1, g->V1};
            quads.push_back(q);
        }
        // Advances for invisible glyphs too, so spaces separate words and count towards the line
        // width.
        penX += g->AdvanceX;
        lineWidths.back() = penX;
        lineQuads.back().second = quads.size();
    }
    const float totalHeight = font->FontSize * float(lineWidths.size());
    const bool left = anchor == TextAnchor::UpperLeft || anchor == TextAnchor::MiddleLeft;
    // Zero keeps the upper anchors at the top. Two 32-pixel lines total 64, so middle anchors
    // shift by -32 and LowerCenter by -64.
    float shiftY = 0.0f;
    if (anchor == TextAnchor::MiddleLeft || anchor == TextAnchor::MiddleCenter) shiftY = -totalHeight * 0.5f;
    if (anchor == TextAnchor::LowerCenter) shiftY = -totalHeight;
    for (size_t line = 0; line < lineWidths.size(); ++line) {
        // Each line is centred by its own width, which is why widths had to be complete before any
        // shift.
        float shiftX = left ? 0.0f : -lineWidths[line] * 0.5f;
        for (size_t i = lineQuads[line].first; i < lineQuads[line].second; ++i) {
            GlyphQuad& q = quads[i];
            // To metres with y up: font y grows downward.
            Vec2 mn{(q.min.x + shiftX) * scale, -(q.max.y + shiftY) * scale};
            // Negating y swaps top and bottom, so the new maximum comes from the old minimum. Both
            // corners are computed before q is overwritten.
            Vec2 mx{(q.max.x + shiftX) * scale, -(q.min.y + shiftY) * scale};
            std::swap(q.uvMin.y, q.uvMax.y); // bottom edge now carries the glyph's lower v
            q.min = mn;
            q.max = mx;
        }
    }
    return quads;
}

} // namespace kestrel
