/*
 * Links one key button of the rebinding page to the settings screen: Rebind hands the button
 * itself to Settings, which runs the wait for a key, and does nothing when no settings screen is
 * set.
 */
#include "frontend/KeyBindingButton.h"

#include "frontend/Settings.h"
#include "platform/core/Reflect.h"
#include "platform/ui/UiText.h"

namespace kestrel {

void KeyBindingButton::Reflect(TypeInfo<KeyBindingButton>& t) {
    t.field("settings", &KeyBindingButton::settings);
    t.field("binding", &KeyBindingButton::binding).doc("name in config/input.json");
    t.field("slot", &KeyBindingButton::slot).doc("positive, negative, altPositive or altNegative");
    t.field("action", &KeyBindingButton::action);
    t.field("label", &KeyBindingButton::label);
    t.invokable("Rebind", &KeyBindingButton::Rebind);
}

void KeyBindingButton::Rebind() {
    if (Settings* s = settings.get()) s->BeginRebind(this);
}

} // namespace kestrel
