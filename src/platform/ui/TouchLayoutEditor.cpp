#include "platform/ui/TouchLayoutEditor.h"

#include <algorithm>

#include "platform/ui/TouchLayout.h"

namespace kestrel {

bool TouchLayoutEditor::PointerDown(Vec2 pointer, Vec2 screen) {
    int hit = layout_.ControlAt(pointer, screen);
    if (hit < 0) return false;
    selected_ = hit;
    dragging_ = true;
    last_ = pointer;
    return true;
}

void TouchLayoutEditor::PointerMove(Vec2 pointer, Vec2 screen) {
    if (!dragging_ || selected_ < 0 || static_cast<size_t>(selected_) >= layout_.size()) return;
    float k = layout_.ScaleFactor(screen);
    if (k <= 0.0f) return;
    layout_.placement(static_cast<size_t>(selected_)).anchoredPosition += (pointer - last_) / k;
    last_ = pointer;
}

void TouchLayoutEditor::Scale(float steps) {
    if (selected_ < 0 || static_cast<size_t>(selected_) >= layout_.size()) return;
    float& s = layout_.placement(static_cast<size_t>(selected_)).scale;
    s = std::clamp(s + steps * kScaleStep, TouchLayout::kMinScale, TouchLayout::kMaxScale);
}

} // namespace kestrel
