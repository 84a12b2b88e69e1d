#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/KeyCode.h"
#include "platform/math/Vec2.h"

namespace kestrel {

class RectTransform;

/// A pointer event as a control sees it.
struct UiPointer {
    Vec2 screen; ///< pixels, origin bottom left
    Vec2 canvas; ///< the same point in canvas units
};

/// Base of every control that takes input. The event system finds the top element under the
/// pointer and hands the event to the nearest Selectable on it or its parents.
class Selectable : public Component {
public:
    bool interactable = true;

    virtual void OnPointerDown(const UiPointer&) {}
    virtual void OnDrag(const UiPointer&) {}
    /// `inside`: released over the same control it went down on.
    virtual void OnPointerUp(const UiPointer&, bool /*inside*/) {}
    /// Typed text while this control has the focus (UTF-8).
    virtual void OnText(const std::string&) {}
    virtual void OnKey(KeyCode) {}
    /// The focus moved elsewhere.
    virtual void OnDeselect() {}
    /// Controls that keep the focus after a click (text fields) say so.
    virtual bool keepsFocus() const { return false; }
    /// True while the control wants the arrow keys itself (a text field being edited).
    virtual bool capturesArrows() const { return false; }

    RectTransform* rect() const;
};

} // namespace kestrel
