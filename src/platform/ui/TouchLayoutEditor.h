#pragma once
// The player's editor for the touch-control layout: press a control to pick it, drag to move it,
// turn the wheel (or press R and E) to grow and shrink it. Works on a TouchLayout, in the pointer's
// pixels; positions change in canvas units, so a drag follows the pointer on any screen size.
#include "platform/math/Vec2.h"

namespace kestrel {

class TouchLayout;

class TouchLayoutEditor {
public:
    /// Scale change per wheel notch or key press.
    static constexpr float kScaleStep = 0.1f;

    explicit TouchLayoutEditor(TouchLayout& layout) : layout_(layout) {}

    /// Picks the control under `pointer` (pixels, origin bottom left) on a `screen`-pixel screen;
    /// a press on empty screen keeps the selection, so the wheel still scales it. True when a
    /// control was picked.
    bool PointerDown(Vec2 pointer, Vec2 screen);
    /// Moves the picked control by the pointer's travel since the last call, while pressed.
    void PointerMove(Vec2 pointer, Vec2 screen);
    void PointerUp() { dragging_ = false; }
    /// Grows (steps > 0) or shrinks the selected control by `steps` x kScaleStep, within the
    /// layout's scale range.
    void Scale(float steps);

    /// The selected control, or -1.
    int selected() const { return selected_; }
    void Deselect() {
        selected_ = -1;
        dragging_ = false;
    }
    bool dragging() const { return dragging_; }

private:
    TouchLayout& layout_;
    int selected_ = -1;
    bool dragging_ = false;
    Vec2 last_;
};

} // namespace kestrel
