#pragma once
// Coloured spans inside a label: "Kit #2  <color=#FFE92E>50G</color>" draws "50G" in yellow. Only
// the colour tag is understood; a tag that does not parse stays in the text as written, so a stray
// "<" is never swallowed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/Color.h"

namespace kestrel {

struct TextRun {
    std::string_view text; ///< points into the parsed text
    Color color;
};

/// Splits `text` into runs of one colour each, in order; `base` outside any tag. Tags nest: a
/// "</color>" returns to the colour before the matching "<color=...>". Colours are #RRGGBB or
/// #RRGGBBAA (hex, either case). Empty runs are left out. `out` is cleared first.
void ParseRichText(std::string_view text, Color base, std::vector<TextRun>& out);

/// The text as it reads on screen: the understood tags removed.
std::string StripRichText(std::string_view text);

} // namespace kestrel
