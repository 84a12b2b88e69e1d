/*
 * Registers the fields of the menu's settings by name and decides what an entered redeem text
 * means. The lookup changes nothing: it returns the kind of match with the code or its index, and
 * ManagerMenu::CodeRedeem does the paying and the used-before checks.
 */
#include "frontend/MenuSettings.h"

#include "platform/core/Reflect.h"

namespace kestrel {

void CompensationCode::Reflect(TypeInfo<CompensationCode>& t) {
    t.field("code", &CompensationCode::code);
    t.field("money", &CompensationCode::money);
    t.field("gold", &CompensationCode::gold);
}

void RedeemCodes::Reflect(TypeInfo<RedeemCodes>& t) {
    t.field("promoCodes", &RedeemCodes::promoCodes).doc("each usable once per profile");
    t.field("promoMoney", &RedeemCodes::promoMoney);
    t.field("promoGold", &RedeemCodes::promoGold);
    t.field("compensationCodes", &RedeemCodes::compensationCodes).doc("one of them per profile");
    t.field("disableEnemiesWord", &RedeemCodes::disableEnemiesWord);
    t.field("enableEnemiesWord", &RedeemCodes::enableEnemiesWord);
    t.field("wipeWord", &RedeemCodes::wipeWord).doc("deletes the whole profile");
}

void WebLinks::Reflect(TypeInfo<WebLinks>& t) {
    t.field("storePage", &WebLinks::storePage);
    t.field("videoChannel", &WebLinks::videoChannel);
    t.field("groupChat", &WebLinks::groupChat);
    t.field("reviewGold", &WebLinks::reviewGold);
}

std::string TrimRedeemText(const std::string& text) {
    constexpr const char* kSpace = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    // Some character is not white space by now, so the last one exists too: " AB " has first 1 and
    // last 2, giving length 2.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The first match wins, in the order promo, compensation, developer words. The configured codes
// are not trimmed, so one written with outer spaces can never match.
RedeemLookup LookUpRedeem(const RedeemCodes& codes, const std::string& entered) {
    const std::string text = TrimRedeemText(entered);
    // Without this, blank input would equal a word left empty in the settings, the wipe word
    // included.
    if (text.empty()) return {};
    for (const std::string& c : codes.promoCodes)
        if (c == text) return {RedeemMatch::Promo, c, 0};
    // The index is valid just for this same codes object, as the caller uses it to read the
    // payout.
    for (size_t i = 0; i < codes.compensationCodes.size(); ++i)
        if (codes.compensationCodes[i].code == text) return {RedeemMatch::Compensation, text, i};
    if (text == codes.disableEnemiesWord) return {RedeemMatch::DisableEnemies, text, 0};
    if (text == codes.enableEnemiesWord) return {RedeemMatch::EnableEnemies, text, 0};
    if (text == codes.wipeWord) return {RedeemMatch::Wipe, text, 0};
    return {};
}

} // namespace kestrel
