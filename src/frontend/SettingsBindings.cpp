// The key and button rebinding page: each KeyBindingButton shows one slot of the input table; a
// press waits for the next key, a key two actions share is shown in red with a note, and the reset
// returns to the shipped table. Rebinds are kept by the input service in the player's data folder.
#include <string>
#include <vector>

#include "frontend/KeyBindingButton.h"
#include "frontend/Settings.h"
#include "platform/core/GameObject.h"
#include "platform/core/KeyCode.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/ui/UiText.h"

namespace kestrel {
namespace {

// Turns one key press into a binding and keeps the page's labels in step with the input table.
// BeginRebind remembers the button in waiting_, WaitForBinding watches each frame's input until a
// key goes down and hands it to InputService, and ShowBindings then rereads the table. Nothing is
// cached here: KeyOf looks every key up again by the button's binding and slot names. A taken key,
// a reset and a null button all end the wait through ShowBindings, which also replaces the prompt.
struct FixedKey {
    KeyCode key;
    const char* action;
};
// Keys the game reads by themselves, outside the table: binding one of them to an action does both.
constexpr FixedKey kFixedKeys[] = {
    {KeyCode::R, "Reload"},       {KeyCode::F, "Switch gun"},    {KeyCode::C, "Kick"},
    {KeyCode::Q, "Lean left"},    {KeyCode::E, "Lean right"},    {KeyCode::V, "Knife"},
    {KeyCode::B, "Grapple"},      {KeyCode::Alpha1, "Gadget 1"}, {KeyCode::Alpha2, "Gadget 2"},
    {KeyCode::Escape, "Pause"},   {KeyCode::F2, "Layout editor"}, {KeyCode::F3, "Frame times"},
};

// The match is exact and case-sensitive. On false, out is left unset, so callers must test the
// result before they read the slot.
bool SlotFromName(const std::string& name, BindingSlot& out) {
    if (name == "positive") out = BindingSlot::Positive;
    else if (name == "negative") out = BindingSlot::Negative;
    else if (name == "altPositive") out = BindingSlot::AltPositive;
    else if (name == "altNegative") out = BindingSlot::AltNegative;
    else return false;
    return true;
}

// The first row whose name matches decides, even if a later row has the same name. An unknown slot
// or binding name gives None, which ShowBindings draws as "-" and leaves out of the clash check.
KeyCode KeyOf(const std::vector<AxisBinding>& table, const KeyBindingButton& b) {
    BindingSlot slot;
    if (!SlotFromName(b.slot, slot)) return KeyCode::None;
    for (const AxisBinding& a : table) {
        if (a.name != b.binding) continue;
        switch (slot) {
        case BindingSlot::Positive: return a.positive;
        case BindingSlot::Negative: return a.negative;
        case BindingSlot::AltPositive: return a.altPositive;
        case BindingSlot::AltNegative: return a.altNegative;
        }
    }
    return KeyCode::None;
}

struct KeyLabel {
    KeyCode key;
    const char* text;
};
// What a player calls the keys whose engine names are not words they would use.
constexpr KeyLabel kKeyLabels[] = {
    {KeyCode::Mouse0, "Left mouse"},     {KeyCode::Mouse1, "Right mouse"},  {KeyCode::Mouse2, "Middle mouse"},
    {KeyCode::UpArrow, "Up arrow"},      {KeyCode::DownArrow, "Down arrow"}, {KeyCode::LeftArrow, "Left arrow"},
    {KeyCode::RightArrow, "Right arrow"}, {KeyCode::LeftControl, "Left Ctrl"}, {KeyCode::RightControl, "Right Ctrl"},
    {KeyCode::LeftAlt, "Left Alt"},      {KeyCode::RightAlt, "Right Alt"},  {KeyCode::LeftShift, "Left Shift"},
    {KeyCode::RightShift, "Right Shift"}, {KeyCode::JoystickButton0, "Pad A"}, {KeyCode::JoystickButton1, "Pad B"},
    {KeyCode::JoystickButton2, "Pad X"}, {KeyCode::JoystickButton3, "Pad Y"}, {KeyCode::JoystickButton4, "Pad LB"},
    {KeyCode::JoystickButton5, "Pad RB"}, {KeyCode::JoystickButton6, "Pad Back"}, {KeyCode::JoystickButton7, "Pad Start"},
};

// The label table wins over the engine's name, and a key with neither shows its number, so a bound
// key never has an empty label.
std::string KeyText(KeyCode key) {
    for (const KeyLabel& l : kKeyLabels)
        if (l.key == key) return l.text;
    const char* name = KeyName(key);
    return key == KeyCode::None ? "-" : name && *name ? name : std::to_string(int(key));
}

} // namespace

// A second call while one is waiting simply moves the wait to the new button. Null cancels it;
// ShowPage uses that when another page is chosen.
void Settings::BeginRebind(KeyBindingButton* button) {
    waiting_ = button;
    if (!button) {
        ShowBindings();
        return;
    }
    if (UiText* prompt = bindingPrompt.get())
        prompt->text = button ? "Press a key or button for " + button->action + " (Esc: keep it)" : "";
}

void Settings::WaitForBinding() {
    KeyBindingButton* button = waiting_.get();
    const InputState& in = world().input();
    if (!button || !in.anyKeyDown()) return;
    KeyCode pressed = KeyCode::None;
    // If several keys go down in the same frame, the one with the lowest code is taken.
    for (int k = 1; k < int(KeyCode::Count) && pressed == KeyCode::None; ++k)
        if (in.GetKeyDown(KeyCode(k))) pressed = KeyCode(k);
    if (pressed == KeyCode::None) return;
    waiting_ = Ref<KeyBindingButton>();
    // Recorded for Esc as well, so TakingKeys still answers true for the rest of this frame
    // although waiting_ is already empty.
    keyTakenFrame_ = world().time().frameCount();
    BindingSlot slot;
    auto* input = world().GetService<InputService>();
    // Esc ends the wait without a rebind. SlotFromName comes last in the test because it fills the
    // slot that Rebind needs.
    if (pressed != KeyCode::Escape && input && SlotFromName(button->slot, slot))
        input->Rebind(world(), button->binding, slot, pressed);
    ShowBindings();
}

bool Settings::TakingKeys() const { return waiting_.get() || keyTakenFrame_ == world().time().frameCount(); }

void Settings::ResetBindings() {
    // Dropped before the reset, or the next key pressed would still overwrite a binding just
    // restored.
    waiting_ = Ref<KeyBindingButton>();
    if (auto* input = world().GetService<InputService>()) input->ResetBindings(world());
    ShowBindings();
}

void Settings::ShowBindings() {
    auto* input = world().GetService<InputService>();
    if (!input) return;
    const std::vector<AxisBinding> table = input->config().bindings();
    std::vector<KeyBindingButton*> buttons = world().FindObjectsOfType<KeyBindingButton>(true);
    std::string clashes;
    for (KeyBindingButton* b : buttons) {
        const KeyCode key = KeyOf(table, *b);
        std::string with;
        if (key != KeyCode::None) {
            // Slots of the same action may share a key without a clash. With several rivals the
            // last one found is named, and a fixed key is named only when no button clashes.
            for (KeyBindingButton* other : buttons)
                if (other != b && other->action != b->action && KeyOf(table, *other) == key) with = other->action;
            for (const FixedKey& f : kFixedKeys)
                if (f.key == key && with.empty()) with = f.action;
        }
        std::string text = KeyText(key);
        if (!with.empty()) {
            text = "<color=#FF5A4A>" + text + "</color>";
            // Lists each key once: with Fire and Melee both on Mouse0, the first button adds "Left
            // mouse is both Fire and Melee" and the second finds that line and adds nothing. The
            // trailing space keeps "Pad B" from matching a line about "Pad Back".
            if (clashes.find(KeyText(key) + " ") != 0 && clashes.find("\n" + KeyText(key) + " ") == std::string::npos)
                clashes += (clashes.empty() ? "" : "\n") + KeyText(key) + " is both " + b->action + " and " + with;
        }
        if (UiText* l = b->label.get()) l->text = text;
    }
    // Without clashes this empties the prompt, which is also how the "Press a key" text goes away.
    if (UiText* prompt = bindingPrompt.get()) prompt->text = clashes;
}

} // namespace kestrel
