/*
 * Turns pointer positions and arrow keys into a value within the slider's range. Both routes end
 * in SetValue, which clamps, rounds, stores and notifies, so the limits are kept in one place.
 */
#include "platform/ui/Slider.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"

namespace kestrel {

void Slider::Reflect(TypeInfo<Slider>& t) {
    t.field("interactable", &Slider::interactable);
    t.field("minValue", &Slider::minValue);
    t.field("maxValue", &Slider::maxValue);
    t.field("value", &Slider::value);
    t.field("wholeNumbers", &Slider::wholeNumbers).doc("round to integers");
    t.field("onValueChanged", &Slider::onValueChanged).doc("methods called with the new value (float)");
    t.invokable("SetValue", &Slider::SetValue);
}

void Slider::SetValue(float v) {
    // The ends are sorted first, so a range written backwards (minValue above maxValue) still
    // clamps.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) return;
    v = Clamp(v, lo, hi);
    // Clamped again because rounding can leave the range: with a maximum of 3.6, 3.6 rounds to 4
    // and comes back to 3.
    if (wholeNumbers) v = Clamp(std::round(v), std::ceil(lo), std::floor(hi));
    if (v == value) return;
    value = v;
    InvokeUiCalls(world(), onValueChanged, {value}, "onValueChanged");
}

float Slider::normalizedValue() const { return InverseLerp(minValue, maxValue, value); }

void Slider::OnKey(KeyCode key) {
    if (key != KeyCode::LeftArrow && key != KeyCode::RightArrow) return;
    float step = wholeNumbers ? 1.0f : (maxValue - minValue) * 0.1f;
    SetValue(value + (key == KeyCode::RightArrow ? step : -step));
}

void Slider::FromPointer(const UiPointer& p) {
    RectTransform* rt = rect();
    if (!rt) return;
    UiRect r = rt->CanvasRect();
    // Clamped so a drag past either end holds that end; a rect without width gives minValue
    // instead of dividing by zero. With the left edge at 100 and a width of 200, a pointer at 150
    // gives 0.25.
    float t = r.size.x > 0 ? Clamp01((p.canvas.x - r.min.x) / r.size.x) : 0.0f;
    SetValue(LerpUnclamped(minValue, maxValue, t));
}

} // namespace kestrel
