#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Reflect.h"

namespace kestrel {

void Canvas::Reflect(TypeInfo<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution, Vec2{1920, 1080}).doc("pixels the layout targets");
    t.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight, 0.5f).doc("0 = width, 1 = height");
    t.field("sortOrder", &Canvas::sortOrder, 0).doc("higher draws on top");
}

float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0)
        return 1.0f;
    // Blending in log space makes a 2x-wide, 0.5x-tall screen come out at 1x at the midpoint, as it should.
    float w = std::log2(screenSize.x / referenceResolution.x);
    float h = std::log2(screenSize.y / referenceResolution.y);
    return std::exp2(LerpUnclamped(w, h, Clamp01(matchWidthOrHeight)));
}

UiRect Canvas::rootRect() const { return {{0, 0}, screenSize / scaleFactor()}; }

} // namespace kestrel
