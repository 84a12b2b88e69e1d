#pragma once
#include <string>
#include <vector>

#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"
#include "platform/ui/UiRect.h"

namespace kestrel {

/// Picks one of `options`. A click opens the list below the control, one row of the control's
/// height per option; the next click picks the row under it, or just closes the list when it misses.
/// onValueChanged receives the chosen index (int). A long list shows `maxVisibleOptions` rows at a
/// time and scrolls (wheel, or the arrows following the chosen option); onShow is called as it opens.
class Dropdown final : public Selectable {
public:
    std::vector<std::string> options;
    int32_t value = 0;
    /// Rows the open list shows at once; 0 shows them all.
    int32_t maxVisibleOptions = 0;
    std::vector<UiCall> onValueChanged;
    std::vector<UiCall> onShow;

    static void Reflect(TypeInfo<Dropdown>& t);

    bool expanded() const { return expanded_; }
    void Show();
    void Hide() { expanded_ = false; }
    /// Selects an option (clamped to the list); fires onValueChanged only when it changes.
    void SetValue(int32_t index);
    /// Canvas-unit rect of option `index` in the open list (scrolled rows sit outside it).
    UiRect OptionRect(size_t index) const;
    /// Rows shown at once, and the option in the top one.
    int32_t VisibleCount() const;
    int32_t firstVisible() const { return firstVisible_; }
    /// Scrolls by whole rows (positive: down the list), within the list.
    void Scroll(int32_t rows);
    /// The scroll as a scroll bar has it: 1 at the top of the list, 0 at the bottom.
    float verticalPosition() const;
    void SetVerticalPosition(float position);
    /// While open the list sits over everything: the event system gives it the next press.
    /// Returns the option hit, or -1.
    int32_t PressWhileExpanded(Vec2 canvasPoint);

    void OnPointerDown(const UiPointer&) override { pressed_ = true; }
    void OnPointerUp(const UiPointer&, bool inside) override;
    void OnDeselect() override { expanded_ = false; }
    /// Submit opens and closes the list; while it is open, up and down pick the option.
    void OnKey(KeyCode key) override;
    bool capturesArrows() const override { return expanded_; }

private:
    void KeepValueVisible();
    bool expanded_ = false;
    bool pressed_ = false;
    int32_t firstVisible_ = 0;
};

} // namespace kestrel
