// The operator's class and the two ability slots.
#include "mission/Manager.h"

#include <fmt/format.h>

#include <iterator>
#include <utility>

#include "common/MissionOperator.h"
#include "common/ProfileKeys.h"
#include "mission/ManagerShared.h"
#include "mission/MissionMaps.h"
#include "platform/core/Log.h"
#include "platform/ui/TouchButtonAnimator.h"
#include "platform/ui/UiText.h"

namespace kestrel {

using namespace mission_detail;

namespace {

std::string AmountText(int32_t n) { return fmt::format("{}", n); }
std::string AmountText(float n) { return fmt::format("{}", n); }

} // namespace


OperatorKit Manager::DeveloperKit() {
    OperatorKit kit;
    kit.GrenadeAmount = kit.FlashAmount = kit.EMPAmount = 100;
    kit.Breach_Amount = kit.WallBreach_Amount = kit.NoiseMakerAmount = kit.AdrenalineHealth_Amount = 100;
    kit.ammoBag_amount = 100;
    kit.DroneAmount = kit.MinicamAmount = kit.ThermalVisionAmount = kit.ShieldHp = 100.0f;
    kit.Breach_Key = KeyCode::Alpha1;
    kit.Grenade_Key = KeyCode::Alpha2;
    kit.Drone_Key = KeyCode::Alpha3;
    kit.MiniCam_Key = KeyCode::Alpha4;
    kit.Flashbang_Key = KeyCode::Alpha5;
    kit.WallBreach_Key = KeyCode::Alpha6;
    kit.AdrenalineHealth_Key = KeyCode::Alpha7;
    kit.RiotShield_Key = KeyCode::Alpha8;
    kit.ThermalVision_Key = KeyCode::Alpha9;
    kit.AmmoBag_Key = KeyCode::Alpha0;
    kit.EMP_Key = KeyCode::T;
    kit.NoiseMaker_Key = KeyCode::N;
    return kit;
}

void Manager::UpdateAbilities() {
    MissionOperator* op = player.get();
    if (TestingAbilities) {
        if (op) op->GiveKit(DeveloperKit());
        return;
    }
    class_index = ProfileInt(world(), profile_keys::CurrentClass);
    levelindex = ProfileInt(world(), profile_keys::CurrentLevelIndex);
    if (levelindex == kTutorialLevel) class_index = 0;
    if (classes.empty()) {
        // A range that runs without a mission flow gives its operator a kit of its own on purpose; a
        // mission without classes is a scene that lost them.
        const std::string& name = gameObject().name;
        if (GameStarted)
            log::Debug("mission: \"{}\" lists no operator classes; the operator keeps its own kit", name);
        else
            log::Warning("mission: \"{}\" lists no operator classes; the operator keeps its own kit", name);
        return;
    }
    // A stale or hand-edited profile may name a class that is not (or no longer) sold.
    if (class_index < 0 || static_cast<size_t>(class_index) >= classes.size()) {
        log::Warning("mission: class {} from the profile is not one of the {} classes; using class 0", class_index,
                     classes.size());
        class_index = 0;
    }
    const ClassObject& c = classes[static_cast<size_t>(class_index)];
    if (op) op->SetClassHealth(c.Health);
    OperatorKit kit;
    kit.GrenadeAmount = c.Grenade_Amount;
    kit.FlashAmount = c.Flashbang_Amount;
    kit.EMPAmount = c.EMP_Amount;
    kit.DroneAmount = static_cast<float>(c.Drone_Amount);
    kit.MinicamAmount = static_cast<float>(c.Minicam_Amount);
    kit.Breach_Amount = c.BreachCharge_Amount;
    kit.WallBreach_Amount = c.WallBreachCharge_Amount;
    kit.NoiseMakerAmount = c.GasGrenade_Amount;
    kit.AdrenalineHealth_Amount = c.AdrenalineHealth_Amount;
    kit.ShieldHp = static_cast<float>(c.RiotShieldHP);
    kit.ThermalVisionAmount = static_cast<float>(c.ThermalVisionAmount);
    kit.ammoBag_amount = c.AmmoBagAmount;

    // The first gadget of the kit goes on slot 1, every later one on slot 2.
    KeyCode OperatorKit::*const keyOrder[] = {
        &OperatorKit::Grenade_Key, &OperatorKit::Flashbang_Key, &OperatorKit::EMP_Key,
        &OperatorKit::Drone_Key, &OperatorKit::MiniCam_Key, &OperatorKit::Breach_Key,
        &OperatorKit::WallBreach_Key, &OperatorKit::NoiseMaker_Key, &OperatorKit::AdrenalineHealth_Key,
        &OperatorKit::RiotShield_Key, &OperatorKit::ThermalVision_Key, &OperatorKit::AmmoBag_Key};
    const bool held[] = {kit.GrenadeAmount > 0, kit.FlashAmount > 0, kit.EMPAmount > 0, kit.DroneAmount > 0,
                         kit.MinicamAmount > 0, kit.Breach_Amount > 0, kit.WallBreach_Amount > 0,
                         kit.NoiseMakerAmount > 0, kit.AdrenalineHealth_Amount > 0, kit.ShieldHp > 0,
                         kit.ThermalVisionAmount > 0, kit.ammoBag_amount > 0};
    bool first = true;
    for (size_t i = 0; i < std::size(keyOrder); ++i) {
        if (!held[i]) continue;
        kit.*keyOrder[i] = first ? KeyCode::Alpha1 : KeyCode::Alpha2;
        first = false;
        RefreshSlots(kit);
    }
    // The operator holds and spends the amounts from here on; the slots read them back from it.
    if (op) op->GiveKit(kit);
    CancelInvoke("AbilityAmountCheck");
    InvokeRepeating("AbilityAmountCheck", 0.0f, 1.0f);
}

void Manager::RefreshSlot(TouchButtonAnimator* slot, KeyCode key, const OperatorKit& kit) {
    if (!slot) return;
    // This order differs from the one the keys were given in (the wall charge comes later); the last
    // gadget on the slot's key wins.
    const std::pair<KeyCode, const std::string*> order[] = {
        {kit.Grenade_Key, &Grenade}, {kit.Flashbang_Key, &Flashbang}, {kit.EMP_Key, &EMP},
        {kit.Drone_Key, &Drone}, {kit.MiniCam_Key, &Minicam}, {kit.Breach_Key, &BreachCharge},
        {kit.NoiseMaker_Key, &Noisemaker}, {kit.AdrenalineHealth_Key, &AdrenalineHealth},
        {kit.WallBreach_Key, &WallBreachCharge}, {kit.RiotShield_Key, &RiotShield},
        {kit.ThermalVision_Key, &ThermalVision}, {kit.AmmoBag_Key, &AmmoBag}};
    for (const auto& [k, icon] : order)
        if (k == key) slot->neutralSprite = *icon;
}

void Manager::RefreshSlots(const OperatorKit& kit) {
    RefreshSlot(Ability1.get(), KeyCode::Alpha1, kit);
    RefreshSlot(Ability2.get(), KeyCode::Alpha2, kit);
}

void Manager::AbilityAmountCheck() {
    const MissionOperator* op = player.get();
    if (!op) return;
    const OperatorKit kit = op->Kit();
    const std::pair<const std::string*, std::string> amounts[] = {
        {&Grenade, AmountText(kit.GrenadeAmount)}, {&Flashbang, AmountText(kit.FlashAmount)},
        {&EMP, AmountText(kit.EMPAmount)}, {&Drone, AmountText(kit.DroneAmount)},
        {&Minicam, AmountText(kit.MinicamAmount)}, {&BreachCharge, AmountText(kit.Breach_Amount)},
        {&WallBreachCharge, AmountText(kit.WallBreach_Amount)}, {&Noisemaker, AmountText(kit.NoiseMakerAmount)},
        {&AdrenalineHealth, AmountText(kit.AdrenalineHealth_Amount)},
        {&RiotShield, std::string(kit.ShieldHp > 0 ? "1" : "0")},
        {&ThermalVision, AmountText(kit.ThermalVisionAmount)}, {&AmmoBag, AmountText(kit.ammoBag_amount)}};
    // The slot's label on the desktop, and the same count on its touch button, whose slot the touch
    // controls hide.
    auto check = [&](const Ref<TouchButtonAnimator>& slot, const Ref<UiText>& label) {
        TouchButtonAnimator* button = slot.get();
        if (!button) return;
        UiText* text = label.get();
        for (const auto& [icon, amount] : amounts) {
            if (button->neutralSprite != *icon) continue;
            if (text) text->text = amount;
            button->badge = amount;
        }
    };
    check(Ability1, Ability1Amount);
    check(Ability2, Ability2Amount);
}

} // namespace kestrel
