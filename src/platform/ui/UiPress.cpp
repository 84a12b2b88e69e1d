/*
 * Lets code operate the UI by object name, without screen positions: it finds a control, checks
 * that it is interactable and calls the control's own methods. Both entry points return an empty
 * string on success, otherwise a message saying why nothing was done.
 */
#include "platform/ui/UiPress.h"

#include <fmt/format.h>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Toggle.h"

namespace kestrel {

namespace {
/// The first object named `name` that has a `T`: a shown one before a hidden one.
template <class T> T* Named(World& world, std::string_view name, bool& hidden) {
    // `hidden` can be set even when a shown match is returned, so callers read it only after a
    // null result.
    T* shown = nullptr;
    hidden = false;
    world.VisitObjects([&](GameObject& go) {
        if (shown || go.name != name) return;
        T* c = go.GetComponent<T>();
        if (!c) return;
        if (go.activeInHierarchy()) shown = c;
        else hidden = true;
    });
    return shown;
}

std::string Missing(std::string_view what, std::string_view name, bool hidden) {
    if (hidden) return fmt::format("the {} \"{}\" is hidden", what, name);
    return fmt::format("there is no {} \"{}\"", what, name);
}
} // namespace

std::string PressUiObject(World& world, std::string_view name) {
    bool hiddenButton = false, hiddenToggle = false;
    if (Button* b = Named<Button>(world, name, hiddenButton)) {
        if (!b->interactable) return fmt::format("the button \"{}\" is not interactable", name);
        b->Click();
        return {};
    }
    // Reached when no shown button has the name, so a hidden button does not keep a shown toggle
    // from being pressed.
    if (Toggle* t = Named<Toggle>(world, name, hiddenToggle)) {
        if (!t->interactable) return fmt::format("the toggle \"{}\" is not interactable", name);
        t->Press();
        return {};
    }
    return Missing("button or toggle", name, hiddenButton || hiddenToggle);
}

std::string TypeIntoUiField(World& world, std::string_view name, std::string_view text) {
    bool hidden = false;
    InputField* f = Named<InputField>(world, name, hidden);
    if (!f) return Missing("text field", name, hidden);
    if (!f->interactable) return fmt::format("the text field \"{}\" is not interactable", name);
    // The text is set between a press and a deselect, the sequence of a user clicking in, typing
    // and leaving.
    f->OnPointerDown({});
    f->SetText(std::string(text));
    f->OnDeselect();
    return {};
}

} // namespace kestrel
