/*
 * Lets a pointer select, drag and resize the controls of a TouchLayout. PointerDown decides
 * between resizing and dragging and records the starting values, which PointerMove then uses to
 * change the selected placement. Scale changes the same placement in fixed steps. A negative
 * selection means none.
 */
#include "platform/ui/TouchLayoutEditor.h"

#include <algorithm>

#include "platform/ui/TouchLayout.h"

namespace kestrel {

// Both parts are about the cosine of 45 degrees, which puts the handle on the circle's edge, up
// and to the right.
Vec2 ScaleHandleOffset(float radius) { return Vec2{0.7071f, 0.7071f} * radius; }

// Big enough for a fingertip even on a small control.
float ScaleHandleRadius(float radius, float scaleFactor) { return std::max(radius * 0.22f, 22.0f * scaleFactor); }

bool TouchLayoutEditor::PointerDown(Vec2 pointer, Vec2 screen) {
    if (selected_ >= 0 && static_cast<size_t>(selected_) < layout_.size()) {
        size_t i = static_cast<size_t>(selected_);
        Vec2 centre = layout_.Centre(i, screen);
        float r = layout_.Radius(i, screen);
        float hr = ScaleHandleRadius(r, layout_.ScaleFactor(screen));
        float d = (pointer - centre).Magnitude();
        // The handle is tested before the controls, so it still works where it overlaps another
        // one. The distance must be above zero because PointerMove divides by it.
        if ((pointer - (centre + ScaleHandleOffset(r))).SqrMagnitude() <= hr * hr && d > 0.0f) {
            scaling_ = true;
            grabDistance_ = d;
            grabScale_ = layout_.placement(i).scale;
            return true;
        }
    }
    int hit = layout_.ControlAt(pointer, screen);
    if (hit < 0) return false;
    selected_ = hit;
    dragging_ = true;
    last_ = pointer;
    return true;
}

void TouchLayoutEditor::PointerMove(Vec2 pointer, Vec2 screen) {
    if (scaling_ && selected_ >= 0 && static_cast<size_t>(selected_) < layout_.size()) {
        size_t i = static_cast<size_t>(selected_);
        float d = (pointer - layout_.Centre(i, screen)).Magnitude();
        // Scaling from the values at the grab, not from the last move, avoids drift: grabbed at
        // scale 1 and 100 pixels out, a pointer at 150 pixels gives 1.5.
        layout_.placement(i).scale = std::clamp(grabScale_ * d / grabDistance_, TouchLayout::kMinScale, TouchLayout::kMaxScale);
        return;
    }
    if (!dragging_ || selected_ < 0 || static_cast<size_t>(selected_) >= layout_.size()) return;
    float k = layout_.ScaleFactor(screen);
    if (k <= 0.0f) return;
    // Pointer movement is in pixels and offsets are in canvas units, so 30 pixels at a factor of 2
    // move the control by 15.
    layout_.placement(static_cast<size_t>(selected_)).anchoredPosition += (pointer - last_) / k;
    last_ = pointer;
}

void TouchLayoutEditor::Scale(float steps) {
    if (selected_ < 0 || static_cast<size_t>(selected_) >= layout_.size()) return;
    float& s = layout_.placement(static_cast<size_t>(selected_)).scale;
    s = std::clamp(s + steps * kScaleStep, TouchLayout::kMinScale, TouchLayout::kMaxScale);
}

} // namespace kestrel
