#pragma once
// Drawing commands for the on-screen touch controls, in the same form as the UI's: a faint look
// area, the stick's base and knob, round buttons with their labels or icons, and in the layout
// editor a frame around the picked control and a line of help.
#include <vector>

#include "platform/math/Vec2.h"
#include "platform/ui/UiPainter.h"

namespace kestrel {

class IconAtlas;
class TouchControls;
class World;

struct TouchPaintOptions {
    bool editing = false; ///< the layout editor is open
    int selected = -1;    ///< the editor's picked control (0 = stick, k = button k - 1), or -1
    float opacity = 1.0f;     ///< multiplies every alpha (a transparency setting)
    float canvasScale = 1.0f; ///< the layout's pixels per canvas unit (sizes the scale handle)
    IconAtlas* icons = nullptr; ///< places button icons; without it every button shows its label
};

/// `screen` in pixels. Buttons dressed by a TouchButtonAnimator of `world` (matched by label) take
/// its colour, icon and pressed size; `world` may be null. A button with an icon (its dress's, else
/// its own) shows the icon, one without shows its label.
std::vector<UiDrawCommand> PaintTouchControls(const World* world, const TouchControls& touch, Vec2 screen,
                                              const TouchPaintOptions& options = {});

} // namespace kestrel
