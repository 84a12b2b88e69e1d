/*
 * Brings pointer releases and submit keys together in Click, which alone checks interactable, then
 * logs the press and runs the onClick calls.
 */
#include "platform/ui/Button.h"

#include "platform/core/Reflect.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace kestrel {

void Button::Reflect(TypeInfo<Button>& t) {
    t.field("interactable", &Button::interactable);
    t.field("onClick", &Button::onClick).doc("methods called on a click");
    t.invokable("Click", &Button::Click);
}

void Button::Click() {
    if (!interactable) return;
    if (EventLog& events = world().events(); events.on())
        events.Emit(world().time().time(), "ui_press", {{"object", gameObject().name}});
    InvokeUiCalls(world(), onClick, {}, "onClick");
}

void Button::OnPointerUp(const UiPointer&, bool inside) {
    // Cleared before Click runs, so an onClick handler that reads pressed() already sees the
    // button up.
    bool was = pressed_;
    pressed_ = false;
    if (was && inside) Click();
}

void Button::OnKey(KeyCode key) {
    if (key == KeyCode::Return || key == KeyCode::KeypadEnter || key == KeyCode::Space) Click();
}

} // namespace kestrel
