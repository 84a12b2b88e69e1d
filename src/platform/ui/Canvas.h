#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Vec2.h"
#include "platform/ui/UiRect.h"

namespace kestrel {

template <class T> class TypeInfo;

/// Pixels per canvas unit for a layout written for `reference` pixels shown on `screen` pixels:
/// between fitting the width (match 0) and fitting the height (match 1).
float CanvasScaleFactor(Vec2 screen, Vec2 reference, float matchWidthOrHeight);

/// Root of a UI tree. Layout is written for `referenceResolution`; on other screens everything scales
/// by one factor, chosen between fitting the width and fitting the height by `matchWidthOrHeight`.
class Canvas final : public Component {
public:
    Vec2 referenceResolution{1920, 1080}; ///< pixels the layout was designed for
    float matchWidthOrHeight = 0.5f;      ///< 0 = scale with width, 1 = with height, between = blend
    int32_t sortOrder = 0;                ///< higher canvases draw over lower ones and take input first
    Vec2 screenSize{1920, 1080};          ///< pixels of the window; the UI service keeps it current

    static void Reflect(TypeInfo<Canvas>& t);

    /// Pixels per canvas unit.
    float scaleFactor() const;
    /// The canvas's whole area in canvas units: what children with stretched anchors fill.
    UiRect rootRect() const;
    Vec2 ScreenToCanvas(Vec2 pixels) const { return pixels / scaleFactor(); }
    Vec2 CanvasToScreen(Vec2 units) const { return units * scaleFactor(); }
};

} // namespace kestrel
