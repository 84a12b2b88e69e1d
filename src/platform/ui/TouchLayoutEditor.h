#pragma once
// The player's editor for the touch-control layout: press a control to pick it, drag to move it,
// drag the handle on its rim (fingers) or turn the wheel, or press R and E, to grow and shrink it.
// Works on a TouchLayout, in the pointer's pixels; positions change in canvas units, so a drag
// follows the pointer on any screen size.
#include "platform/math/Vec2.h"

namespace kestrel {

class TouchLayout;

/// The scale handle of a picked control of `radius` pixels: its centre's offset from the control's
/// centre (on the rim, up and to the right) and its own radius, for a canvas of `scaleFactor`
/// pixels per unit.
Vec2 ScaleHandleOffset(float radius);
float ScaleHandleRadius(float radius, float scaleFactor);

class TouchLayoutEditor {
public:
    /// Scale change per wheel notch or key press.
    static constexpr float kScaleStep = 0.1f;

    explicit TouchLayoutEditor(TouchLayout& layout) : layout_(layout) {}

    /// Grabs the picked control's scale handle when `pointer` (pixels, origin bottom left) is on
    /// it, else picks the control under it on a `screen`-pixel screen; a press on empty screen keeps
    /// the selection, so the wheel still scales it. True when a control or the handle was taken.
    bool PointerDown(Vec2 pointer, Vec2 screen);
    /// While pressed: moves the picked control by the pointer's travel since the last call, or,
    /// holding the handle, scales it by how much farther from its centre the pointer is than where
    /// the handle was taken.
    void PointerMove(Vec2 pointer, Vec2 screen);
    void PointerUp() { dragging_ = scaling_ = false; }
    /// Grows (steps > 0) or shrinks the selected control by `steps` x kScaleStep, within the
    /// layout's scale range.
    void Scale(float steps);

    /// The selected control, or -1.
    int selected() const { return selected_; }
    void Deselect() {
        selected_ = -1;
        PointerUp();
    }
    bool dragging() const { return dragging_; }
    bool scaling() const { return scaling_; }

private:
    TouchLayout& layout_;
    int selected_ = -1;
    bool dragging_ = false;
    bool scaling_ = false;
    Vec2 last_;
    float grabDistance_ = 0.0f; ///< pixels from the centre where the handle was taken
    float grabScale_ = 1.0f;
};

} // namespace kestrel
