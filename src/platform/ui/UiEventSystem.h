#pragma once
#include <string>
#include <vector>

#include "platform/core/KeyCode.h"
#include "platform/core/Ref.h"
#include "platform/math/Vec2.h"
#include "platform/ui/Selectable.h"

namespace kestrel {

class World;
class GameObject;
class Canvas;
class Dropdown;

/// Routes pointer, text and key input to the UI. A press goes to the top element under the pointer
/// (the last drawn: higher canvas sortOrder, then later in the hierarchy), and from there to the
/// nearest Selectable on it or its parents. An element without one (a panel) swallows the press, so
/// nothing beneath reacts. Text and keys go to the control holding the focus.
class UiEventSystem {
public:
    explicit UiEventSystem(World& world) : world_(world) {}

    /// The top raycast target under `screen` (pixels, origin bottom left), or null.
    GameObject* Raycast(Vec2 screen) const;

    void PointerDown(Vec2 screen);
    void PointerMove(Vec2 screen);
    void PointerUp(Vec2 screen);
    /// The wheel turned by `rows` (positive: down a list): an open drop-down list scrolls.
    void Scroll(int32_t rows);
    /// The pointer rests at `screen` (no button needed): the control under it is hovered.
    void Hover(Vec2 screen);
    void Text(const std::string& utf8);
    /// Keys for the control with the focus. Arrow keys move the focus to the nearest control in
    /// that direction, unless the focused control uses them (a slider's left and right, a text field
    /// being edited, an open dropdown).
    void Key(KeyCode key);
    /// Moves the focus toward `direction` (canvas axes, y up) to the nearest interactable control;
    /// with no focus, focuses the first one. False when there is nothing that way.
    bool Navigate(Vec2 direction);

    /// The control with the focus, or null.
    Selectable* selected() const { return selected_.get(); }
    /// The interactable control under the pointer, or null.
    Selectable* hovered() const { return hovered_.get(); }
    /// Gives the focus to `s` (null clears it); the old holder hears OnDeselect.
    void Select(Selectable* s);
    /// Sets every canvas's screen size (the window was resized) and remembers it for canvases that
    /// come with later scenes.
    void SetScreenSize(Vec2 pixels);
    /// Gives every canvas the remembered screen size (a scene was loaded); nothing before one was set.
    void ApplyScreenSize();

private:
    UiPointer Pointer(Vec2 screen, const Canvas* canvas) const;
    /// Root canvases by sort order, into the kept list `canvases_`.
    const std::vector<Canvas*>& SortedCanvases() const;
    void RaycastTree(GameObject& go, Vec2 screen, GameObject*& hit) const;
    std::vector<Selectable*> Navigable() const;

    World& world_;
    Ref<Selectable> pressed_;
    Ref<Selectable> selected_;
    Ref<Selectable> hovered_;
    Vec2 screenSize_;
    bool hasScreenSize_ = false;
    // Kept between presses, so a tap on the touch controls allocates nothing.
    mutable std::vector<Canvas*> canvases_, found_;
    std::vector<Dropdown*> dropdowns_;
};

} // namespace kestrel
