#pragma once
// Numbers as text in one form on every machine, whatever the user's locale: the profile's composite
// texts are written on one device and may be read on another, so "0,5" must never appear.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

/// The shortest text that reads back to exactly the same float: "3", "0.5", "2.25", "1e+20", "-0".
/// Infinities and NaN come out as "inf", "-inf" and "nan".
std::string FormatInvariantFloat(float value);

/// Reads a decimal float ("2.25", "-1e3", ".5"), ignoring surrounding ASCII white space and accepting a
/// leading '+'. Also reads "inf" and "nan". Empty when the text is not one number or is out of float range.
std::optional<float> ParseInvariantFloat(std::string_view text);

/// Reads a decimal 32-bit integer with optional sign and surrounding white space. Empty when the text
/// is not one integer or does not fit in 32 bits.
std::optional<int32_t> ParseInvariantInt(std::string_view text);

/// The text without leading and trailing ASCII white space.
std::string_view TrimAscii(std::string_view text);

} // namespace kestrel
