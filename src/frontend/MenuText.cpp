#include "frontend/MenuText.h"

#include <charconv>

namespace kestrel {

Price ParsePrice(const std::string& text) {
    Price p;
    size_t at = text.find('M');
    if (at != std::string::npos) p.currency = PriceCurrency::Money;
    else if ((at = text.find('G')) != std::string::npos) p.currency = PriceCurrency::Gold;
    else return p;
    // The digits right before the letter ("500M", "Buy 500M"): anything else before them is no part
    // of the amount.
    size_t begin = at;
    while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
    int32_t amount = 0;
    auto [end, ec] = std::from_chars(text.data() + begin, text.data() + at, amount);
    if (ec == std::errc() && end == text.data() + at) p.amount = amount;
    return p;
}

std::string PriceTag(const std::string& price) {
    const bool gold = price.find('G') != std::string::npos;
    return std::string(gold ? "<color=#FFE92E>" : "<color=#03EC00>") + price + "</color>";
}

} // namespace kestrel
