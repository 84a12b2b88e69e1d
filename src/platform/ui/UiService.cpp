#include "platform/ui/UiService.h"

#include "platform/core/World.h"
#include "platform/input/TouchControls.h"

namespace kestrel {

UiService::UiService(World& world)
    : events_(world), touchLayout_(TouchLayout::Measure(TouchControls::Default(1920, 1080), {1920, 1080})) {}

void UiService::OnFrameBegin(World& world) {
    const InputState& in = world.input();
    Vec2 p = in.mousePosition();
    if (in.GetKeyDown(KeyCode::Mouse0)) events_.PointerDown(p);
    else if (in.GetKey(KeyCode::Mouse0) && !(p == lastPointer_)) events_.PointerMove(p);
    if (in.GetKeyUp(KeyCode::Mouse0)) events_.PointerUp(p);
    // The wheel scrolls an open list (up the list for a wheel turned up).
    if (float wheel = in.GetAxisRaw("Mouse ScrollWheel"); wheel != 0.0f) events_.Scroll(wheel > 0 ? -1 : 1);
    // Hover follows the pointer, and a page that appears under a still pointer is hovered too.
    events_.Hover(p);
    lastPointer_ = p;
    for (KeyCode k : {KeyCode::Backspace, KeyCode::Return, KeyCode::KeypadEnter, KeyCode::Escape, KeyCode::UpArrow,
                      KeyCode::DownArrow, KeyCode::LeftArrow, KeyCode::RightArrow})
        if (in.GetKeyDown(k)) events_.Key(k);
    // A pad's A button submits, like Return; its d-pad moves the focus like the arrow keys.
    if (in.GetKeyDown(KeyCode::JoystickButton0)) events_.Key(KeyCode::Return);
    struct PadKey {
        KeyCode pad, key;
    };
    for (PadKey k : {PadKey{KeyCode::JoystickButton11, KeyCode::UpArrow}, {KeyCode::JoystickButton12, KeyCode::DownArrow},
                     {KeyCode::JoystickButton13, KeyCode::LeftArrow}, {KeyCode::JoystickButton14, KeyCode::RightArrow}})
        if (in.GetKeyDown(k.pad)) events_.Key(k.key);
}

UiService& AttachUi(World& world) { return world.AddService<UiService>(world); }

} // namespace kestrel
