#pragma once
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

namespace kestrel {

/// A value picked by dragging along the slider's width, left = minValue. onValueChanged receives the
/// new value (float).
class Slider final : public Selectable {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    bool wholeNumbers = false; ///< round to integers (volume steps, counts)
    std::vector<UiCall> onValueChanged;

    static void Reflect(TypeInfo<Slider>& t);

    /// Clamps (and rounds for whole numbers); fires onValueChanged only when the value changes.
    void SetValue(float v);
    /// Share of the range in [0, 1].
    float normalizedValue() const;

    void OnPointerDown(const UiPointer& p) override { FromPointer(p); }
    void OnDrag(const UiPointer& p) override { FromPointer(p); }
    /// Left and right arrows step the value by a tenth of the range (by one for whole numbers).
    void OnKey(KeyCode key) override;

private:
    void FromPointer(const UiPointer& p);
};

} // namespace kestrel
