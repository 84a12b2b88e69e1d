#include "platform/ui/Dropdown.h"

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"

namespace kestrel {

void Dropdown::Reflect(TypeInfo<Dropdown>& t) {
    t.field("interactable", &Dropdown::interactable);
    t.field("options", &Dropdown::options).doc("the choices, top to bottom");
    t.field("value", &Dropdown::value).doc("index of the chosen option");
    t.field("onValueChanged", &Dropdown::onValueChanged).doc("methods called with the new index (int)");
    t.invokable("SetValue", &Dropdown::SetValue);
}

void Dropdown::SetValue(int32_t index) {
    if (options.empty()) return;
    index = Clamp(index, 0, static_cast<int>(options.size()) - 1);
    if (index == value) return;
    value = index;
    InvokeUiCalls(world(), onValueChanged, {value}, "onValueChanged");
}

UiRect Dropdown::OptionRect(size_t index) const {
    RectTransform* rt = rect();
    if (!rt) return {};
    UiRect r = rt->CanvasRect();
    return {{r.min.x, r.min.y - static_cast<float>(index + 1) * r.size.y}, r.size};
}

int32_t Dropdown::PressWhileExpanded(Vec2 canvasPoint) {
    expanded_ = false;
    for (size_t i = 0; i < options.size(); ++i) {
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
