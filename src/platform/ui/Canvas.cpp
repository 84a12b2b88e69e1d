#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Reflect.h"

namespace kestrel {

void Canvas::Reflect(TypeInfo<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution).doc("pixels the layout targets");
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight).doc("0 = width, 1 = height");
    t.field("sortOrder", &Canvas::sortOrder).doc("higher draws on top");
}

float CanvasScaleFactor(Vec2 screen, Vec2 reference, float matchWidthOrHeight) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    // Blending in log space makes a 2x-wide, 0.5x-tall screen come out at 1x at the midpoint, as it should.
    float w = std::log2(screen.x / reference.x);
    float h = std::log2(screen.y / reference.y);
    return std::exp2(LerpUnclamped(w, h, Clamp01(matchWidthOrHeight)));
}

float Canvas::scaleFactor() const { return CanvasScaleFactor(screenSize, referenceResolution, matchWidthOrHeight); }

UiRect Canvas::rootRect() const { return {{0, 0}, screenSize / scaleFactor()}; }

} // namespace kestrel
