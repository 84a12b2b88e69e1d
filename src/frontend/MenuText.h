#pragma once
// Prices as the menu's data writes them: decimal digits followed by "M" (money) or "G" (gold).
#include <cstdint>
#include <string>

namespace kestrel {

enum class PriceCurrency { None, Money, Gold };

struct Price {
    int32_t amount = 0;
    PriceCurrency currency = PriceCurrency::None;
};

/// A text with an "M" is in money, else one with a "G" in gold; the amount is the integer before the
/// first occurrence of that letter (0 when there are no digits or they overflow). Neither letter: 0,
/// no currency.
Price ParsePrice(const std::string& text);

/// The price coloured for the class list: gold in yellow, anything else in green
/// ("<color=#FFE92E>50G</color>").
std::string PriceTag(const std::string& price);

} // namespace kestrel
