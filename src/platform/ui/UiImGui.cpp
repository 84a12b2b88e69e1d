#include "platform/ui/UiImGui.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>

#include "platform/math/MathUtil.h"
#include "platform/ui/RichText.h"

namespace kestrel {
namespace {

ImU32 ToImGui(const Color& c) {
    auto byte = [](float v) { return static_cast<int>(Clamp01(v) * 255.0f + 0.5f); };
    return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

/// Where text of `size` starts inside `box` (ImGui space) for an alignment.
ImVec2 Place(const ImVec2& boxMin, const ImVec2& boxMax, const ImVec2& size, TextAlign a) {
    int col = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3; // left/centre/right, top/middle/bottom
    float x = col == 0 ? boxMin.x : col == 1 ? (boxMin.x + boxMax.x - size.x) * 0.5f : boxMax.x - size.x;
    float y = row == 0 ? boxMin.y : row == 1 ? (boxMin.y + boxMax.y - size.y) * 0.5f : boxMax.y - size.y;
    return {x, y};
}

/// The loaded font that draws text of `size` sharpest: the smallest baked at or above that size
/// (scaling a glyph down stays crisp, scaling it up blurs), else the largest there is.
ImFont* FontFor(float size, ImFont* fallback) {
    ImFont* best = nullptr;
    ImFont* largest = fallback;
    const ImVector<ImFont*>& fonts = ImGui::GetIO().Fonts->Fonts;
    for (int i = 0; i < fonts.Size; ++i) {
        ImFont* f = fonts[i];
        if (f->FontSize >= size && (!best || f->FontSize < best->FontSize)) best = f;
        if (!largest || f->FontSize > largest->FontSize) largest = f;
    }
    return best ? best : largest;
}

/// A stretch of one colour on one line, `x` pixels from the line's start.
struct TextPiece {
    const char* begin;
    const char* end;
    Color color;
    float x;
};
/// Pieces [first, last) of the kept list, and the line's width in pixels.
struct TextLine {
    size_t first, last;
    float width;
};

/// Room for laying out one label after another in a frame.
struct TextScratch {
    std::vector<TextRun> runs;
    std::vector<TextPiece> pieces;
    std::vector<TextLine> lines;
};

/// Breaks a command's text into lines of coloured pieces: at each line feed, and with `wrap` at the
/// last space that keeps a line within `width` (a word longer than the width stands alone).
const std::vector<TextLine>& LayOut(ImFont& face, const UiDrawCommand& c, float width, TextScratch& scratch) {
    auto& runs = scratch.runs;
    auto& pieces = scratch.pieces;
    auto& lines = scratch.lines;
    if (c.rich) ParseRichText(c.text, c.color, runs);
    else {
        runs.clear();
        runs.push_back({c.text, c.color});
    }
    pieces.clear();
    lines.clear();
    TextLine line{0, 0, 0.0f};
    auto measure = [&](const char* b, const char* e) { return face.CalcTextSizeA(c.fontSize, FLT_MAX, 0.0f, b, e).x; };
    auto endLine = [&] {
        line.last = pieces.size();
        lines.push_back(line);
        line = {pieces.size(), pieces.size(), 0.0f};
    };
    for (const TextRun& run : runs) {
        const char* p = run.text.data();
        const char* end = p + run.text.size();
        while (p < end) {
            if (*p == '\n') {
                endLine();
                ++p;
                continue;
            }
            // A word and the spaces after it move together.
            const char* wordEnd = p;
            while (wordEnd < end && *wordEnd != ' ' && *wordEnd != '\n') ++wordEnd;
            const char* spaceEnd = wordEnd;
            while (spaceEnd < end && *spaceEnd == ' ') ++spaceEnd;
            const float wordWidth = measure(p, wordEnd);
            if (c.wrap && line.width > 0.0f && line.width + wordWidth > width) endLine();
            pieces.push_back({p, spaceEnd, run.color, line.width});
            line.width += measure(p, spaceEnd);
            p = spaceEnd;
        }
    }
    endLine();
    // Trailing spaces take no room when lines are lined up.
    for (TextLine& l : lines) {
        if (l.last == l.first) continue;
        const TextPiece& last = pieces[l.last - 1];
        const char* e = last.end;
        while (e > last.begin && e[-1] == ' ') --e;
        l.width = last.x + measure(last.begin, e);
    }
    return lines;
}

/// Eight directions, one outline width each: the glyphs drawn there in the outline colour ring them.
const ImVec2 kOutlineSteps[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

} // namespace

void DrawUiWithImGui(const std::vector<UiDrawCommand>& commands, ImDrawList& list, float screenHeight, void* icons) {
    ImFont* font = ImGui::GetFont();
    TextScratch scratch;
    for (const UiDrawCommand& c : commands) {
        ImVec2 min{c.rect.min.x, screenHeight - c.rect.max().y};
        ImVec2 max{c.rect.max().x, screenHeight - c.rect.min.y};
        if (c.kind == UiDrawCommand::Kind::Rect) {
            list.AddRectFilled(min, max, ToImGui(c.color));
            continue;
        }
        if (c.kind == UiDrawCommand::Kind::Image) {
            void* texture = c.texture ? reinterpret_cast<void*>(static_cast<uintptr_t>(c.texture)) : icons;
            if (!texture || c.uv.size.x <= 0 || c.uv.size.y <= 0) continue;
            // The texture's first row is the picture's bottom one, so v runs upward there.
            ImVec2 uv0{c.uv.min.x, 1.0f - c.uv.min.y}, uv1{c.uv.max().x, 1.0f - c.uv.max().y};
            list.AddImage(static_cast<ImTextureID>(texture), min, max, uv0, uv1, ToImGui(c.color));
            continue;
        }
        if (c.kind == UiDrawCommand::Kind::Circle || c.kind == UiDrawCommand::Kind::Ring) {
            ImVec2 centre{(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f};
            ImVec2 radius{(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f};
            // Enough segments that a thumb-sized circle looks round; ImGui caps it anyway.
            int segments = std::clamp(static_cast<int>(radius.x * 0.5f), 16, 64);
            if (c.kind == UiDrawCommand::Kind::Circle) list.AddCircleFilled(centre, radius.x, ToImGui(c.color), segments);
            else list.AddCircle(centre, radius.x, ToImGui(c.color), segments, c.thickness);
            continue;
        }
        if (!font || c.fontSize <= 0) continue;
        ImFont* face = FontFor(c.fontSize, font);
        const std::vector<TextLine>& lines = LayOut(*face, c, max.x - min.x, scratch);
        // The block is placed as a whole, then each line within it, so centred and right-aligned
        // text lines up line by line rather than along the block's left edge.
        ImVec2 block{0.0f, c.fontSize * static_cast<float>(lines.size())};
        for (const TextLine& l : lines) block.x = std::max(block.x, l.width);
        const ImVec2 blockAt = Place(min, max, block, c.align);
        const int col = static_cast<int>(c.align) % 3;
        // The outline may reach past the box by its width, so the clip grows with it.
        const bool outlined = c.outline.a > 0.0f;
        const ImU32 outline = ToImGui(c.outline);
        const float outlineWidth = std::max(1.0f, c.fontSize / 18.0f);
        const float grow = outlined ? outlineWidth : 0.0f;
        list.PushClipRect({min.x - grow, min.y - grow}, {max.x + grow, max.y + grow}, true);
        ImVec2 lineEnd = blockAt;
        float y = blockAt.y;
        for (const TextLine& l : lines) {
            const float x = col == 0 ? blockAt.x : col == 1 ? blockAt.x + (block.x - l.width) * 0.5f : blockAt.x + block.x - l.width;
            // The whole line's outline goes first, so no piece's ring covers its neighbour's glyphs.
            if (outlined)
                for (size_t i = l.first; i < l.last; ++i) {
                    const TextPiece& p = scratch.pieces[i];
                    for (const ImVec2& d : kOutlineSteps)
                        list.AddText(face, c.fontSize, {x + p.x + d.x * outlineWidth, y + d.y * outlineWidth}, outline,
                                     p.begin, p.end);
                }
            for (size_t i = l.first; i < l.last; ++i) {
                const TextPiece& p = scratch.pieces[i];
                list.AddText(face, c.fontSize, {x + p.x, y}, ToImGui(p.color), p.begin, p.end);
            }
            lineEnd = {x + l.width, y};
            y += c.fontSize;
        }
        if (c.caret) {
            float x = lineEnd.x + 1.0f;
            list.AddLine({x, lineEnd.y}, {x, lineEnd.y + c.fontSize}, ToImGui(c.color), 1.5f);
        }
        list.PopClipRect();
    }
}

void DrawTextPanel(std::span<const char* const> lines) {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float line = ImGui::GetTextLineHeightWithSpacing();
    float width = 0.0f;
    for (const char* l : lines) width = std::max(width, ImGui::CalcTextSize(l).x);
    const float left = std::max(6.0f, (ImGui::GetIO().DisplaySize.x - width) * 0.5f - 6.0f);
    const float rows = static_cast<float>(lines.size());
    list->AddRectFilled({left, 6}, {left + width + 12, 14 + line * rows}, IM_COL32(0, 0, 0, 170), 4.0f);
    for (size_t i = 0; i < lines.size(); ++i)
        list->AddText({left + 6, 10 + line * static_cast<float>(i)}, IM_COL32(255, 255, 255, 255), lines[i]);
}

} // namespace kestrel
