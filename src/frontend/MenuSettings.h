#pragma once
// Settings of the build that the menu reads from data/config: the redeem field's codes and developer
// words, and the web locations of its links. Kept out of the code so a build can change them.
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

template <class T> class TypeInfo;

/// A compensation code and what it pays; a profile is paid for one compensation at most.
struct CompensationCode {
    std::string code;
    int32_t money = 0;
    int32_t gold = 0;

    static void Reflect(TypeInfo<CompensationCode>& t);
};

struct RedeemCodes {
    /// Each usable once per profile (its flag is the code + "1"); each pays promoMoney and promoGold.
    std::vector<std::string> promoCodes;
    int32_t promoMoney = 1000;
    int32_t promoGold = 100;
    std::vector<CompensationCode> compensationCodes;
    /// Developer words: hostiles removed at set-up, and back.
    std::string disableEnemiesWord;
    std::string enableEnemiesWord;
    /// Developer word that deletes the whole profile.
    std::string wipeWord;

    static void Reflect(TypeInfo<RedeemCodes>& t);
};

struct WebLinks {
    std::string storePage;
    std::string videoChannel;
    std::string groupChat;
    /// Gold the review button gives.
    int32_t reviewGold = 50;

    static void Reflect(TypeInfo<WebLinks>& t);
};

/// What a redeem text is, once trimmed: compared whole, so a text that merely contains a code or a
/// word is none of them.
enum class RedeemMatch { None, Promo, Compensation, DisableEnemies, EnableEnemies, Wipe };
struct RedeemLookup {
    RedeemMatch match = RedeemMatch::None;
    /// Promo: the code; compensation: index into compensationCodes.
    std::string code;
    size_t compensation = 0;
};
/// The trimmed text's meaning; empty words never match.
RedeemLookup LookUpRedeem(const RedeemCodes& codes, const std::string& entered);
/// The text without leading and trailing white space.
std::string TrimRedeemText(const std::string& text);

} // namespace kestrel
