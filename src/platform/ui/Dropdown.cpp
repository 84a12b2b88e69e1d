/*
 * Keeps the chosen option and the scroll window of a drop-down list. Keys and presses choose
 * through SetValue, which clamps the index and reports real changes; firstVisible_ is the option
 * in the top row, from which both the option rectangles and the scroll bar position are worked
 * out.
 */
#include "platform/ui/Dropdown.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"

namespace kestrel {

void Dropdown::Reflect(TypeInfo<Dropdown>& t) {
    t.field("interactable", &Dropdown::interactable);
    t.field("options", &Dropdown::options).doc("the choices, top to bottom");
    t.field("value", &Dropdown::value).doc("index of the chosen option");
    t.field("maxVisibleOptions", &Dropdown::maxVisibleOptions).doc("rows shown at once; 0: all");
    t.field("onValueChanged", &Dropdown::onValueChanged).doc("methods called with the new index (int)");
    t.field("onShow", &Dropdown::onShow).doc("methods called as the list opens");
    t.invokable("SetValue", &Dropdown::SetValue);
}

void Dropdown::SetValue(int32_t index) {
    // An empty list has no valid index, and the clamp below would get an upper bound of -1.
    if (options.empty()) return;
    index = Clamp(index, 0, static_cast<int>(options.size()) - 1);
    if (index == value) return;
    value = index;
    InvokeUiCalls(world(), onValueChanged, {value}, "onValueChanged");
}

void Dropdown::Show() {
    expanded_ = !options.empty();
    if (!expanded_) return;
    // Moves nothing, but clamps firstVisible_ again in case options has shrunk since the last
    // scroll.
    Scroll(0);
    InvokeUiCalls(world(), onShow, {}, "onShow");
}

int32_t Dropdown::VisibleCount() const {
    const auto n = static_cast<int32_t>(options.size());
    return maxVisibleOptions > 0 && maxVisibleOptions < n ? maxVisibleOptions : n;
}

void Dropdown::Scroll(int32_t rows) {
    // With 10 options and 4 rows the top row ranges from 0 to 6.
    firstVisible_ = Clamp(firstVisible_ + rows, 0, static_cast<int32_t>(options.size()) - VisibleCount());
}

float Dropdown::verticalPosition() const {
    const int32_t hidden = static_cast<int32_t>(options.size()) - VisibleCount();
    return hidden > 0 ? 1.0f - static_cast<float>(firstVisible_) / static_cast<float>(hidden) : 1.0f;
}

void Dropdown::SetVerticalPosition(float position) {
    const int32_t hidden = static_cast<int32_t>(options.size()) - VisibleCount();
    // Inverse of verticalPosition, rounded to a whole row: with 6 hidden rows, 0.5 gives 3.
    firstVisible_ = hidden > 0 ? static_cast<int32_t>(std::lround((1.0f - Clamp01(position)) * static_cast<float>(hidden))) : 0;
}

void Dropdown::KeepValueVisible() {
    if (value < firstVisible_) firstVisible_ = value;
    // Puts the value in the bottom row: value 7 with 4 rows makes 4 the first.
    if (value >= firstVisible_ + VisibleCount()) firstVisible_ = value - VisibleCount() + 1;
    Scroll(0);
}

UiRect Dropdown::OptionRect(size_t index) const {
    RectTransform* rt = rect();
    if (!rt) return {};
    UiRect r = rt->CanvasRect();
    // The added 1 skips the control itself, so the top visible option lies one height below it.
    const float row = static_cast<float>(static_cast<int32_t>(index) - firstVisible_ + 1);
    return {{r.min.x, r.min.y - row * r.size.y}, r.size};
}

int32_t Dropdown::PressWhileExpanded(Vec2 canvasPoint) {
    // Closed before SetValue, so onValueChanged handlers find the list shut, and a miss closes it
    // too.
    expanded_ = false;
    const auto last = static_cast<size_t>(firstVisible_ + VisibleCount());
    for (size_t i = static_cast<size_t>(firstVisible_); i < last; ++i) {
        if (!OptionRect(i).Contains(canvasPoint)) continue;
        SetValue(static_cast<int32_t>(i));
        return static_cast<int32_t>(i);
    }
    return -1;
}

void Dropdown::OnKey(KeyCode key) {
    if (key == KeyCode::Return || key == KeyCode::KeypadEnter || key == KeyCode::Space) {
        expanded_ ? Hide() : Show();
    } else if (expanded_ && (key == KeyCode::UpArrow || key == KeyCode::DownArrow)) {
        // The list hangs downward: down is the next option.
        SetValue(value + (key == KeyCode::DownArrow ? 1 : -1));
        KeepValueVisible();
    } else if (key == KeyCode::Escape) {
        Hide();
    }
}

void Dropdown::OnPointerUp(const UiPointer&, bool inside) {
    bool was = pressed_;
    pressed_ = false;
    if (was && inside) Show();
}

} // namespace kestrel
