// The redeem field. The entered text is trimmed and compared whole against the build's codes and
// developer words (config/redeem.json), so a text that merely contains one is none of them and one
// entry pays for one code at most.
#include "common/ProfileKeys.h"
#include "frontend/ManagerMenu.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/InputField.h"

namespace kestrel {

void ManagerMenu::CodeRedeem() {
    namespace k = profile_keys;
    ProfileStore* profile = Profile();
    const InputField* field = RedeemInput.get();
    if (!profile || !field) return;
    const RedeemLookup found = LookUpRedeem(redeem, field->text);
    switch (found.match) {
    case RedeemMatch::None:
        if (!TrimRedeemText(field->text).empty()) ShowMessage("Invalid Code");
        return;
    case RedeemMatch::Promo: {
        const std::string flag = k::PromoCodeKey(found.code);
        if (profile->GetInt(flag) != 0) return; // used before: ignored, as every used code is
        profile->SetInt(flag, 1);
        currentMoney += redeem.promoMoney;
        currentGold += redeem.promoGold;
        ShowMessage("Redeemed Code");
        UpdateMoney();
        return;
    }
    case RedeemMatch::Compensation: {
        if (profile->GetInt(k::UsedRedeem) != 0) return;
        const CompensationCode& c = redeem.compensationCodes[found.compensation];
        profile->SetInt(k::UsedRedeem, 1);
        currentMoney += c.money;
        currentGold += c.gold;
        ShowMessage("Redeemed Code");
        UpdateMoney();
        return;
    }
    case RedeemMatch::DisableEnemies: profile->SetInt(k::DisableEnemies, 1); return;
    case RedeemMatch::EnableEnemies: profile->SetInt(k::DisableEnemies, 0); return;
    case RedeemMatch::Wipe:
        log::Info("menu: the developer word deleted the whole profile; the menu starts as on a first run");
        profile->DeleteAll();
        // The working copies came from the old profile: start the menu again from the empty one.
        world().LoadScene(0);
        return;
    }
}

} // namespace kestrel
