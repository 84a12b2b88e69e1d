#pragma once
#include <span>
#include <vector>

#include "platform/ui/UiPainter.h"

struct ImDrawList;

namespace kestrel {

/// Draws UI commands into an ImGui draw list (usually ImGui::GetForegroundDrawList(), between the
/// app's ImGui NewFrame and Render) with the current ImGui font. `screenHeight` in pixels flips the
/// UI's bottom-left origin to ImGui's top-left. `icons` is the icon atlas as a texture stored bottom
/// row first (as Renderer::CreateTexture leaves it in GL), or null to leave images out.
void DrawUiWithImGui(const std::vector<UiDrawCommand>& commands, ImDrawList& list, float screenHeight,
                     void* icons = nullptr);

/// A few lines of white text on a dark rounded box at the top centre of the screen (the corners
/// belong to the HUD), with the current ImGui font, inside the current frame.
void DrawTextPanel(std::span<const char* const> lines);

} // namespace kestrel
