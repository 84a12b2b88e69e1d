#pragma once
// Working a screen by the names of its objects, as a script or a test does: press a button or a
// toggle, type into a text field. What happens is what a click or typing would do, so the UI's own
// checks hold (a hidden or disabled control cannot be worked).
#include <string>
#include <string_view>

namespace kestrel {

class World;

/// Presses the shown UI object named `name`: a button clicks, a toggle flips. Empty when pressed,
/// else why not, in words ("no UI object \"Buy\" is shown").
std::string PressUiObject(World& world, std::string_view name);

/// Types `text` into the shown text field named `name` in place of what it held, and ends the edit as
/// Return would (its value-changed and end-edit calls run). Empty when typed, else why not.
std::string TypeIntoUiField(World& world, std::string_view name, std::string_view text);

} // namespace kestrel
