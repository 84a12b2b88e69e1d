#pragma once
// One key of the rebinding page: a button that shows the key bound to one slot of one binding of
// the input table and, pressed, asks the settings screen to wait for a new one.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace kestrel {

class Settings;
class UiText;
template <class T> class TypeInfo;

class KeyBindingButton final : public Component {
public:
    Ref<Settings> settings;
    /// Binding name in the input table ("Horizontal", "Fire1").
    std::string binding;
    /// "positive", "negative", "altPositive" or "altNegative".
    std::string slot = "positive";
    /// What the player does with it, for the clash note ("Move right").
    std::string action;
    /// Shows the key.
    Ref<UiText> label;

    void Rebind();

    static void Reflect(TypeInfo<KeyBindingButton>& t);
};

} // namespace kestrel
