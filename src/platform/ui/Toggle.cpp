/*
 * Flips a switch on a completed click or a submit key. Both go through Press, which checks
 * interactable and logs the press before SetIsOn stores the state and notifies; calling SetIsOn
 * directly skips that check and the log.
 */
#include "platform/ui/Toggle.h"

#include "platform/core/Reflect.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace kestrel {

void Toggle::Reflect(TypeInfo<Toggle>& t) {
    t.field("interactable", &Toggle::interactable);
    t.field("isOn", &Toggle::isOn);
    t.field("onValueChanged", &Toggle::onValueChanged).doc("methods called with the new state (bool)");
    t.invokable("SetIsOn", &Toggle::SetIsOn);
}

void Toggle::SetIsOn(bool on) {
    if (on == isOn) return;
    isOn = on;
    InvokeUiCalls(world(), onValueChanged, {isOn}, "onValueChanged");
}

void Toggle::OnPointerUp(const UiPointer&, bool inside) {
    // The press is cleared wherever the release lands, so a release outside cancels the click and
    // cannot count later.
    bool was = pressed_;
    pressed_ = false;
    if (was && inside) Press();
}

void Toggle::Press() {
    if (!interactable) return;
    if (EventLog& events = world().events(); events.on())
        events.Emit(world().time().time(), "ui_press", {{"object", gameObject().name}});
    SetIsOn(!isOn);
}

void Toggle::OnKey(KeyCode key) {
    if (key == KeyCode::Return || key == KeyCode::KeypadEnter || key == KeyCode::Space) Press();
}

} // namespace kestrel
