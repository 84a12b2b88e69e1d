/*
 * Turns touch-control layouts into text and back, three numbers per control. Both readers share
 * one splitter and the same grouping by threes, and differ in how they treat a bad number:
 * ParseHudLayout puts 0 in its place, while ReadHudLayout gives up that control alone.
 */
#include "common/HudLayoutText.h"

#include <cmath>

#include "platform/store/InvariantText.h"

namespace kestrel {

namespace {
// Infinity would write as "inf" and never read back as a position; store what the reader would see.
float Finite(float value) { return std::isfinite(value) ? value : 0.0f; }

float ReadPart(std::string_view part) {
    auto value = ParseInvariantFloat(part);
    return value && std::isfinite(*value) ? *value : 0.0f;
}
} // namespace

void AppendHudControl(std::string& text, const HudControlLayout& control) {
    for (float value : {control.x, control.y, control.scale}) {
        text += FormatInvariantFloat(Finite(value));
        text += 'I';
    }
}

std::string FormatHudLayout(std::span<const HudControlLayout> controls) {
    std::string text;
    for (const HudControlLayout& control : controls) AppendHudControl(text, control);
    return text;
}

namespace {
// The parts are views into the caller's text, so they must not outlive it. "1I2I3I" splits into
// "1", "2", "3" and an empty tail that is dropped; empty text ends as no parts at all. Were the
// tail kept, "1I2I" would pass for a whole control with scale 0.
std::vector<std::string_view> SplitParts(std::string_view text) {
    std::vector<std::string_view> parts;
    for (;;) {
        size_t cut = text.find('I');
        parts.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos) break;
        text.remove_prefix(cut + 1);
    }
    // The "I" that ends the last number leaves an empty part behind it; it is not a number.
    if (parts.back().empty()) parts.pop_back();
    return parts;
}
} // namespace

std::vector<HudControlLayout> ParseHudLayout(std::string_view text) {
    const std::vector<std::string_view> parts = SplitParts(text);
    std::vector<HudControlLayout> controls;
    // Tests the group's last index, so an incomplete group is ignored: 5 parts give one control,
    // since 3 * 1 + 2 is not below 5.
    for (size_t k = 0; 3 * k + 2 < parts.size(); ++k)
        controls.push_back({ReadPart(parts[3 * k]), ReadPart(parts[3 * k + 1]), ReadPart(parts[3 * k + 2])});
    return controls;
}

std::vector<std::optional<HudControlLayout>> ReadHudLayout(std::string_view text) {
    const std::vector<std::string_view> parts = SplitParts(text);
    std::vector<std::optional<HudControlLayout>> controls;
    for (size_t k = 0; 3 * k + 2 < parts.size(); ++k) {
        float v[3];
        bool ok = true;
        for (size_t i = 0; i < 3; ++i) {
            auto value = ParseInvariantFloat(parts[3 * k + i]);
            // Once one part fails, ok stays false for the group, and the next line then never
            // dereferences an empty value.
            ok = ok && value && std::isfinite(*value);
            v[i] = ok ? *value : 0.0f;
        }
        // A rejected control still takes its place in the list, so the entries after it keep their
        // control's index.
        if (ok && v[2] > 0.0f) controls.push_back(HudControlLayout{v[0], v[1], v[2]});
        else controls.push_back(std::nullopt);
    }
    return controls;
}

} // namespace kestrel
