#pragma once
// The stored touch-control layout ("HUDLayout1", "DefaultHUD1"): for each control in list order its
// anchored x, "I", anchored y, "I", x scale, "I". Numbers use the invariant float form, so a layout
// saved under one locale reads back under any other.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

struct HudControlLayout {
    float x = 0.0f;     ///< anchored x position, canvas units
    float y = 0.0f;     ///< anchored y position, canvas units
    float scale = 0.0f; ///< uniform scale; applied as (scale, scale, 0)
    bool operator==(const HudControlLayout&) const = default;
};

/// Appends one control's three numbers, each followed by "I".
void AppendHudControl(std::string& text, const HudControlLayout& control);
/// The layout text of every control, starting from empty.
std::string FormatHudLayout(std::span<const HudControlLayout> controls);

/// Splits on "I"; control k takes parts 3k, 3k+1, 3k+2. A part that does not read as a finite number
/// counts as 0. Returns one entry per complete group of three, so a short or empty text yields fewer
/// entries than there are controls and the caller leaves the rest where they are, instead of
/// shrinking them to nothing.
std::vector<HudControlLayout> ParseHudLayout(std::string_view text);

/// As ParseHudLayout, but a control with a part that does not read as a finite number, or with a
/// scale at or below 0, is empty: the caller falls back to another layout for that control alone.
std::vector<std::optional<HudControlLayout>> ReadHudLayout(std::string_view text);

} // namespace kestrel
