#pragma once
#include "platform/core/Component.h"
#include "platform/math/Vec2.h"
#include "platform/ui/UiRect.h"

namespace kestrel {

template <class T> class TypeInfo;
class Canvas;

/// Where a UI element sits inside its parent's rectangle, in canvas units.
///
/// The anchors pick a box inside the parent (fractions of its size: min (0,0) and max (1,1) is the
/// whole parent; min = max is a point). The element's size is the anchor box's size plus
/// `sizeDelta`, and its `pivot` (fraction of its own size) sits at the anchor box's pivot point
/// plus `anchoredPosition`. `scale` then scales the element and its children about the pivot.
class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;       ///< canvas units from the anchor point to the pivot
    Vec2 sizeDelta{100, 100};    ///< canvas units added to the anchor box's size
    Vec2 scale{1, 1};

    static void Reflect(TypeInfo<RectTransform>& t);

    /// The element's rectangle for a parent rectangle, before any scaling: the layout rule alone.
    UiRect LocalRect(const UiRect& parent) const;
    /// The rectangle on its canvas, in canvas units, after its own and its parents' scales.
    UiRect CanvasRect() const;
    /// The rectangle in screen pixels.
    UiRect ScreenRect() const;
    /// The canvas this element belongs to (on this object or the nearest parent), or null.
    Canvas* canvas() const;

private:
    struct Frame {
        UiRect rect;  ///< rect in the parent's layout space
        Vec2 s{1, 1}; ///< layout space to canvas units: p * s + o
        Vec2 o;
    };
    Frame Resolve() const;
};

} // namespace kestrel
