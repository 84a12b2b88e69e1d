#pragma once
// Turns the UI trees into flat drawing commands in screen pixels, in draw order (lower canvases
// first, parents before children, open dropdown lists last, over everything). Any backend can draw
// them; the ImGui one is in UiImGui.h.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Color.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiText.h"

namespace kestrel {

class World;

struct UiDrawCommand {
    /// Circle and Ring fill or outline the ellipse inscribed in `rect`; Image stretches an icon of the
    /// icon atlas over `rect`, tinted by `color`.
    enum class Kind { Rect, Text, Circle, Ring, Image };
    Kind kind = Kind::Rect;
    UiRect rect; ///< pixels, origin bottom left
    Color color;
    std::string text;     ///< Text only
    float fontSize = 0;   ///< pixels; Text only
    TextAlign align = TextAlign::Center;
    bool caret = false; ///< Text only: draw a text cursor after the last character
    bool rich = false;  ///< Text only: <color=#RRGGBB> spans take their colour (RichText.h)
    bool wrap = false;  ///< Text only: break lines at spaces to fit the rect's width
    float thickness = 1.0f; ///< Ring only: line width in pixels
    UiRect uv{}; ///< Image only: the icon's part of the atlas, 0..1 with v down from its top row
    /// Image only: a picture's own texture (UiPictures) in place of the atlas; `uv` is then the whole of it.
    uint64_t texture = 0;
    Color outline = Color::Clear(); ///< Text only: drawn around the glyphs when not clear
};

class IconAtlas;
class Selectable;

/// Drawing commands for every active canvas of the world; `focused` (the event system's selected
/// control, for keyboard and pad users) gets a frame around it and `hovered` (the one under the
/// mouse) is drawn lighter. Images with a sprite become Image commands: a picture of the UiService's
/// by that name, fitted into the image's rect at its own aspect, else the icon placed by `icons`
/// (without an atlas their uv is empty and a backend skips them).
std::vector<UiDrawCommand> PaintUi(const World& world, const Selectable* focused = nullptr, IconAtlas* icons = nullptr,
                                   const Selectable* hovered = nullptr);

} // namespace kestrel
