#include <gtest/gtest.h>

#include <imgui.h>

#include "platform/ui/UiImGui.h"

using namespace kestrel;

TEST(UiImGui, DrawsCommandsWithTheOriginFlipped) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // no imgui.ini left in the source tree
    io.DisplaySize = {800, 600};
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();
    size_t before = static_cast<size_t>(list->VtxBuffer.Size);

    std::vector<UiDrawCommand> cmds(1);
    cmds[0].rect = {{10, 20}, {100, 50}};
    cmds[0].color = {1, 1, 1, 1};
    DrawUiWithImGui(cmds, *list, 600);
    ASSERT_EQ(static_cast<size_t>(list->VtxBuffer.Size), before + 4);
    // A rect at the bottom of the UI's space is at the bottom of ImGui's (y down) space.
    ImVec2 topLeft = list->VtxBuffer[static_cast<int>(before)].pos;
    EXPECT_FLOAT_EQ(topLeft.x, 10);
    EXPECT_FLOAT_EQ(topLeft.y, 600 - 70);

    UiDrawCommand text;
    text.kind = UiDrawCommand::Kind::Text;
    text.rect = {{0, 0}, {800, 600}};
    text.color = {1, 1, 1, 1};
    text.text = "Ready";
    text.fontSize = 16;
    text.caret = true;
    size_t rectOnly = static_cast<size_t>(list->VtxBuffer.Size);
    DrawUiWithImGui({text}, *list, 600);
    EXPECT_GE(static_cast<size_t>(list->VtxBuffer.Size), rectOnly + 5 * 4 + 4) << "five glyphs and a caret";

    // An icon is one textured quad, its v flipped for a texture stored bottom row first; without a
    // texture it is left out.
    UiDrawCommand icon;
    icon.kind = UiDrawCommand::Kind::Image;
    icon.rect = {{0, 0}, {10, 10}};
    icon.color = {1, 1, 1, 1};
    icon.uv = {{0.25f, 0.0f}, {0.25f, 0.5f}};
    size_t withText = static_cast<size_t>(list->VtxBuffer.Size);
    DrawUiWithImGui({icon}, *list, 600);
    EXPECT_EQ(static_cast<size_t>(list->VtxBuffer.Size), withText);
    int texture = 7;
    DrawUiWithImGui({icon}, *list, 600, &texture);
    ASSERT_EQ(static_cast<size_t>(list->VtxBuffer.Size), withText + 4);
    ImVec2 uvTopLeft = list->VtxBuffer[static_cast<int>(withText)].uv;
    EXPECT_FLOAT_EQ(uvTopLeft.x, 0.25f);
    EXPECT_FLOAT_EQ(uvTopLeft.y, 1.0f);
    ImGui::Render();
    ImGui::DestroyContext();
}

TEST(UiImGui, AnOutlinedTextRingsItsGlyphsInTheOutlineColourBeforeDrawingThem) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {800, 600};
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::NewFrame();
    ImDrawList* list = ImGui::GetForegroundDrawList();

    UiDrawCommand text;
    text.kind = UiDrawCommand::Kind::Text;
    text.rect = {{100, 100}, {400, 100}};
    text.color = {1, 1, 1, 1};
    text.text = "64";
    text.fontSize = 36;
    const int plainStart = list->VtxBuffer.Size;
    DrawUiWithImGui({text}, *list, 600);
    const int plain = list->VtxBuffer.Size - plainStart;
    ASSERT_GT(plain, 0);

    text.outline = {0, 0, 0, 0.8f};
    const int start = list->VtxBuffer.Size;
    DrawUiWithImGui({text}, *list, 600);
    ASSERT_EQ(list->VtxBuffer.Size - start, 9 * plain) << "eight outline copies and the text";
    // The outline goes first, so the text sits on top; the copies stand off the text on every side.
    const ImDrawVert& first = list->VtxBuffer[start];
    const ImDrawVert& last = list->VtxBuffer[start + 8 * plain];
    EXPECT_EQ(first.col, IM_COL32(0, 0, 0, 204));
    EXPECT_EQ(last.col, IM_COL32(255, 255, 255, 255));
    EXPECT_LT(first.pos.x, last.pos.x);
    EXPECT_LT(first.pos.y, last.pos.y);
    ImGui::Render();
    ImGui::DestroyContext();
}
