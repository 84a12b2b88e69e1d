// The menu's four buys. A buy reads the shown item's price, pays it from the matching balance (or
// says which balance is short), saves both balances, records the ownership and refreshes the page.
#include "common/ProfileKeys.h"
#include "common/ScopeList.h"
#include "common/UnlockList.h"
#include "frontend/ManagerMenu.h"
#include "frontend/MenuText.h"
#include "platform/core/GameObject.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/UiImage.h"

namespace kestrel {

// The result comes back in two parts: the amount is returned, while the currency stays in
// priceMoney and priceGold, which Pay and BuyLabel read afterwards. It has to run on the same
// price text before those flags are used.
int32_t ManagerMenu::CurrencyChooser(const std::string& text, GameObject* buyButton) {
    const Price price = ParsePrice(text);
    // With neither letter in the text, the flags and the button colour keep what the last price
    // set, and the amount is 0.
    if (price.currency == PriceCurrency::None) return 0;
    priceMoney = price.currency == PriceCurrency::Money;
    priceGold = price.currency == PriceCurrency::Gold;
    if (UiImage* image = buyButton ? buyButton->GetComponent<UiImage>() : nullptr)
        image->color = priceMoney ? Color{0, 1, 0, 1} : Color{1, 0.92156863f, 0.015686275f, 1};
    return price.amount;
}

// The space before the letter matters: ParsePrice takes just the digits that touch the letter, so
// "Buy 500 M" would parse as 0. Prices must come from the item's data, not from this label.
std::string ManagerMenu::BuyLabel(int32_t price) const {
    return "Buy " + std::to_string(price) + (priceMoney ? " M" : " G");
}

bool ManagerMenu::Pay(const std::string& text, GameObject* buyButton) {
    const int32_t price = CurrencyChooser(text, buyButton);
    if (priceMoney) {
        // A balance equal to the price is enough: 500 pays for "500M" and leaves 0. When it is
        // short, neither balance has changed.
        if (currentMoney < price) {
            ShowMessage("Not Enough Money");
            return false;
        }
        currentMoney -= price;
    } else if (priceGold) {
        if (currentGold < price) {
            ShowMessage("Not Enough Gold");
            return false;
        }
        currentGold -= price;
    }
    UpdateMoney();
    return true;
}

void ManagerMenu::BuyClass() {
    ProfileStore* profile = Profile();
    // The index is checked before paying, so one outside the list costs nothing.
    if (!profile || currentClassIndex < 0 || static_cast<size_t>(currentClassIndex) >= classes.size()) return;
    if (!Pay(classes[static_cast<size_t>(currentClassIndex)].cost, BuyClassObject.get())) return;
    profile->SetInt(profile_keys::CurrentClass, currentClassIndex);
    profile->SetText(profile_keys::ClassUnlocked,
                     AppendUnlock(profile->GetText(profile_keys::ClassUnlocked), currentClassIndex));
    UpdateCurrentStuff();
}

void ManagerMenu::BuyGun() {
    ProfileStore* profile = Profile();
    if (!profile || currentGunIndex < 0 || static_cast<size_t>(currentGunIndex) >= guns.size()) return;
    if (!Pay(guns[static_cast<size_t>(currentGunIndex)].cost, BuyGunObject.get())) return;
    profile->SetText(profile_keys::GunsUnlocked,
                     AppendUnlock(profile->GetText(profile_keys::GunsUnlocked), currentGunIndex));
    // Both loadout slots share one ownership list; IsPrimaryLoadout picks the slot that takes the
    // new gun.
    profile->SetInt(IsPrimaryLoadout ? profile_keys::CurrentGun : profile_keys::CurrentSecondaryGun, currentGunIndex);
    UpdateCurrentStuff();
}

void ManagerMenu::BuyAlly() {
    ProfileStore* profile = Profile();
    if (!profile || currentAllyIndex < 0 || static_cast<size_t>(currentAllyIndex) >= allyStats.size()) return;
    // Despite its name, Money is a price text like the others, so "20G" here charges gold.
    if (!Pay(allyStats[static_cast<size_t>(currentAllyIndex)].Money, BuyAllyObject.get())) return;
    profile->SetInt(profile_keys::CurAlly, currentAllyIndex);
    profile->SetText(profile_keys::AllyUnlocked,
                     AppendUnlock(profile->GetText(profile_keys::AllyUnlocked), currentAllyIndex));
    UpdateCurrentStuff();
}

void ManagerMenu::BuyScope() {
    ProfileStore* profile = Profile();
    if (!profile || currentScopeIndex < 0 || static_cast<size_t>(currentScopeIndex) >= ScopePrices.size()) return;
    // Checked before Pay, so a scope for a gun not yet owned is refused without charge.
    if (!IsUnlocked(profile->GetText(profile_keys::GunsUnlocked), currentGunIndex)) {
        ShowMessage("Unlock gun first");
        return;
    }
    if (!Pay(ScopePrices[static_cast<size_t>(currentScopeIndex)], BuyScopeObject.get())) return;
    if (static_cast<size_t>(currentScopeIndex) < ScopeRealIndex.size())
        profile->SetInt(profile_keys::CurrentScope, ScopeRealIndex[static_cast<size_t>(currentScopeIndex)]);
    // Ownership is kept per gun and by position in the shop list, whereas CurrentScope holds the
    // value ScopeRealIndex maps that position to; the two numbers must not be mixed.
    const std::string key = profile_keys::ScopeUnlockedKey(currentGunIndex);
    profile->SetText(key, AppendScope(profile->GetText(key), currentScopeIndex));
    // The refresh reads the scope back from "CurrentScope", which now names the bought one.
    UpdateCurrentStuff();
}

} // namespace kestrel
