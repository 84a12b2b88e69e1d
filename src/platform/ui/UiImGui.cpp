#include "platform/ui/UiImGui.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "platform/math/MathUtil.h"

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

} // namespace

void DrawUiWithImGui(const std::vector<UiDrawCommand>& commands, ImDrawList& list, float screenHeight) {
    ImFont* font = ImGui::GetFont();
    for (const UiDrawCommand& c : commands) {
        ImVec2 min{c.rect.min.x, screenHeight - c.rect.max().y};
        ImVec2 max{c.rect.max().x, screenHeight - c.rect.min.y};
        if (c.kind == UiDrawCommand::Kind::Rect) {
            list.AddRectFilled(min, max, ToImGui(c.color));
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
        const char* begin = c.text.c_str();
        const char* end = begin + c.text.size();
        ImVec2 size = font->CalcTextSizeA(c.fontSize, FLT_MAX, 0.0f, begin, end);
        ImVec2 at = Place(min, max, size, c.align);
        list.PushClipRect(min, max, true);
        list.AddText(font, c.fontSize, at, ToImGui(c.color), begin, end);
        if (c.caret) {
            float x = at.x + size.x + 1.0f;
            list.AddLine({x, at.y}, {x, at.y + c.fontSize}, ToImGui(c.color), 1.5f);
        }
        list.PopClipRect();
    }
}

} // namespace kestrel
