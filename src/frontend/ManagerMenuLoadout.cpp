// The loadout pages of the menu: what the shown class, gun, scope and teammate are, whether they are
// owned, and browsing them. Showing an owned item also selects it for the next mission.
#include <algorithm>

#include "common/MissionHub.h"
#include "common/ProfileKeys.h"
#include "common/ScopeList.h"
#include "common/UnlockList.h"
#include "frontend/ManagerMenu.h"
#include "frontend/MenuPictureMaking.h"
#include "frontend/MenuText.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeInfo.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrel {
namespace {

// An unset reference is skipped, so a scene that leaves out one of these widgets still refreshes
// the others.
void SetShown(const Ref<GameObject>& go, bool shown) {
    if (GameObject* g = go.get()) g->SetActive(shown);
}

void SetText(const Ref<UiText>& label, std::string text) {
    if (UiText* t = label.get()) t->text = std::move(text);
}

void SetSprite(const Ref<UiImage>& image, const std::string& sprite) {
    if (UiImage* i = image.get()) i->sprite = sprite;
}

// Gives null for a negative or too large index, which is how the refresh below skips a section
// whose list is empty or shorter than its neighbours. The pointer leads into the vector itself, so
// it must not be kept across a change to that vector.
template <class T> const T* At(const std::vector<T>& v, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? &v[static_cast<size_t>(i)] : nullptr;
}

/// The mission controller's sprite for a gadget, read by the field's name: the controller's type is
/// the mission's, which the menu does not include.
std::string GadgetIcon(const MissionHub* hub, const char* field) {
    if (!hub) return {};
    // The name must match a reflected field of the controller exactly; an unknown one gives an
    // empty sprite name, not an error.
    const FieldInfo* f = hub->type().FindField(field);
    if (!f) return {};
    // The field's accessor writes the value out as JSON, and only a string counts as a sprite
    // name.
    nlohmann::json v = f->access->Write(hub);
    return v.is_string() ? v.get<std::string>() : std::string();
}

} // namespace

// An empty range gives 0 here and in SlotLastGun, so both ends meet and the gun arrows do not move
// from gun 0.
int32_t ManagerMenu::SlotFirstGun() const {
    const auto& range = IsPrimaryLoadout ? primaryWeaponsIndexes : secondaryWeaponsIndexes;
    return range.empty() ? 0 : range.front();
}

int32_t ManagerMenu::SlotLastGun() const {
    const auto& range = IsPrimaryLoadout ? primaryWeaponsIndexes : secondaryWeaponsIndexes;
    return range.empty() ? 0 : range.back();
}

// Goes back to the stored selection: items that were only browsed and not owned are dropped,
// because the refresh below stores owned ones alone. Each index has to be loaded before
// UpdateUnlockedStuff, which draws from them and writes them back.
void ManagerMenu::UpdateCurrentStuff() {
    namespace k = profile_keys;
    ProfileStore* profile = Profile();
    if (!profile) return;
    currentGunIndex = profile->GetInt(IsPrimaryLoadout ? k::CurrentGun : k::CurrentSecondaryGun);
    currentClassIndex = profile->GetInt(k::CurrentClass);
    currentAllyIndex = profile->GetInt(k::CurAlly);
    // The profile holds a scope id while the chooser works with positions. An id without a
    // position leaves the shown position as it was.
    if (auto position = ScopePositionFromId(profile->GetInt(k::CurrentScope))) currentScopeIndex = *position;
    UpdateUnlockedStuff();
}

// The one refresh behind every arrow, the class list and the slot buttons: callers change an
// index, then call this. It reloads the unlock lists and redraws each section from its index. An
// owned item is written to the profile as the selection and loses its buy button; one not owned
// gets the button with its price, and the stored selection stays on the earlier item.
void ManagerMenu::UpdateUnlockedStuff() {
    namespace k = profile_keys;
    ProfileStore* profile = Profile();
    if (!profile) return;
    classUnlockedString = profile->GetText(k::ClassUnlocked);
    gunUnlockedstring = profile->GetText(k::GunsUnlocked);
    allyUnlockedString = profile->GetText(k::AllyUnlocked);

    // Class.
    if (const ClassObject* c = At(classes, currentClassIndex)) {
        SetText(CurrentClassText, c->Class_Name);
        UpdateClassIcons();
        if (Owns(classUnlockedString, currentClassIndex)) {
            profile->SetInt(k::CurrentClass, currentClassIndex);
            SetShown(BuyClassObject, false);
        } else {
            SetShown(BuyClassObject, true);
            // CurrencyChooser has to run first because it sets priceMoney, which BuyLabel reads to
            // pick "M" or "G". Nesting the calls guarantees that order, here and for the gun,
            // scope and teammate.
            SetText(BuyClassText, BuyLabel(CurrencyChooser(c->cost, BuyClassObject.get())));
        }
    }
    // Comes after the unlock list is reloaded, since the price tags in the options depend on it.
    SetupClassDropdown();

    // Gun.
    if (UiImage* tab = PrimaryTab.get()) tab->color = IsPrimaryLoadout ? chosenSlotColor : otherSlotColor;
    if (UiImage* tab = SecondaryTab.get()) tab->color = IsPrimaryLoadout ? otherSlotColor : chosenSlotColor;
    const bool gunOwned = Owns(gunUnlockedstring, currentGunIndex);
    if (const GunObject* g = At(guns, currentGunIndex)) {
        SetSprite(CurrentGunImage, g->GunImage);
        SetText(CurrentGunText, "Gun: " + g->Gun_Name);
        if (gunOwned) {
            profile->SetInt(IsPrimaryLoadout ? k::CurrentGun : k::CurrentSecondaryGun, currentGunIndex);
            SetShown(BuyGunObject, false);
        } else {
            SetShown(BuyGunObject, true);
            SetText(BuyGunText, BuyLabel(CurrencyChooser(g->cost, BuyGunObject.get())));
        }
    }

    // Scope: only primary guns with a sight mount take one.
    const bool mount = IsPrimaryLoadout && !(currentGunIndex >= noScopeFirstGun && currentGunIndex <= noScopeLastGun);
    // With the default limits 8 and 11, guns 8 to 11 hide the chooser, while 7 and 12 show it in
    // the primary slot.
    SetShown(ScopeInfo, mount);
    if (const std::string* sprite = At(ScopeImages, currentScopeIndex)) SetSprite(CurrentScopeImage, *sprite);
    if (const std::string* name = At(ScopeNames, currentScopeIndex)) SetText(CurrentScopeText, *name);
    // Scopes are owned per gun, so the list is read under a key made from the shown gun's index.
    const std::string scopes = profile->GetText(k::ScopeUnlockedKey(currentGunIndex));
    if (currentScopeIndex == 0 || IsScopeOwned(scopes, currentScopeIndex)) {
        if (const int32_t* id = At(ScopeRealIndex, currentScopeIndex)) {
            profile->SetInt(k::CurrentScope, *id);
            // The gun's picture carries the scope it will take into the mission.
            if (const GunObject* g = At(guns, currentGunIndex); g && mount && gunOwned)
                SetSprite(CurrentGunImage, GunPictureName(g->GunImage, *id));
        }
        SetShown(BuyScopeObject, false);
    } else if (const std::string* price = At(ScopePrices, currentScopeIndex)) {
        SetShown(BuyScopeObject, true);
        SetText(BuyScopeText, BuyLabel(CurrencyChooser(*price, BuyScopeObject.get())));
    }

    // Teammate.
    if (const AllyStats* a = At(allyStats, currentAllyIndex)) {
        SetText(allyDescription, "Name: " + a->Name + "\n\n" + "Gun: " + a->GunName + "\n\n" + "Gadget 1: " +
                                     AllyGadgetLabel(a->Gadget1, a->gadgetAmount1) + "\n\n" + "Gadget 2: " +
                                     AllyGadgetLabel(a->Gadget2, a->gadgetAmount2) + "\n\n" + "Info: " + a->Type +
                                     "\n\n");
        if (const std::string* sprite = At(allySprites, currentAllyIndex)) SetSprite(allyImage, *sprite);
        if (Owns(allyUnlockedString, currentAllyIndex)) {
            profile->SetInt(k::CurAlly, currentAllyIndex);
            SetShown(BuyAllyObject, false);
        } else {
            SetShown(BuyAllyObject, true);
            // The teammate's Money field is its price text, read the same way as the cost of a
            // class or gun.
            SetText(BuyAllyText, BuyLabel(CurrencyChooser(a->Money, BuyAllyObject.get())));
        }
    }
}

void ManagerMenu::UpdateClassIcons() {
    const ClassObject* c = At(classes, currentClassIndex);
    if (!c) return;
    SetText(Health, "Health: " + std::to_string(c->Health));
    const MissionHub* hub = manager.get();
    struct Gadget {
        bool has;
        std::string label;
        const char* icon;
    };
    auto count = [](const char* label, int32_t n) { return std::string(label) + std::to_string(n); };
    // The order of this table decides the slots. A kit of 2 grenades, 1 drone and an ammo bag puts
    // "Grenade x2" in slot 1, then "Drone x1" in slot 2, which "Ammo Bag" replaces. The last
    // column is a field name on the mission controller, so tear gas takes its picture from the
    // field Noisemaker.
    const Gadget kit[] = {
        {c->Grenade_Amount > 0, count("Grenade x", c->Grenade_Amount), "Grenade"},
        {c->Flashbang_Amount > 0, count("Flashbang x", c->Flashbang_Amount), "Flashbang"},
        {c->EMP_Amount > 0, count("EMP x", c->EMP_Amount), "EMP"},
        {c->Drone_Amount > 0, count("Drone x", c->Drone_Amount), "Drone"},
        {c->Minicam_Amount > 0, count("Minicam x", c->Minicam_Amount), "Minicam"},
        {c->BreachCharge_Amount > 0, count("Breach Charge x", c->BreachCharge_Amount), "BreachCharge"},
        {c->WallBreachCharge_Amount > 0, count("Wall Charge x", c->WallBreachCharge_Amount), "WallBreachCharge"},
        {c->AdrenalineHealth_Amount > 0, count("Adrenaline x", c->AdrenalineHealth_Amount), "AdrenalineHealth"},
        {c->RiotShieldHP > 0, "Riot Shield", "RiotShield"},
        {c->ThermalVisionAmount > 0, "Thermal Vision", "ThermalVision"},
        {c->AmmoBagAmount > 0, "Ammo Bag", "AmmoBag"},
        {c->GasGrenade_Amount > 0, count("Tear Gas x", c->GasGrenade_Amount), "Noisemaker"},
    };
    // The first gadget fills slot 1 and every later one overwrites slot 2; a slot the kit does not
    // fill keeps what it showed.
    bool first = true;
    for (const Gadget& g : kit) {
        if (!g.has) continue;
        SetText(first ? Ability1 : Ability2, g.label);
        SetSprite(first ? Ability1Image : Ability2Image, GadgetIcon(hub, g.icon));
        first = false;
    }
}

void ManagerMenu::SetupClassDropdown() {
    Dropdown* d = dropdown.get();
    if (!d) return;
    d->options.clear();
    for (size_t i = 0; i < classes.size(); ++i) {
        // Options are numbered from 1, so class index 0 reads "Gadget Kit #1". There is one option
        // per class, in order, which lets DropdownUpdate use the option's index as the class
        // index.
        std::string option = "Gadget Kit #" + std::to_string(i + 1);
        if (!Owns(classUnlockedString, static_cast<int32_t>(i))) option += "  " + PriceTag(classes[i].cost);
        d->options.push_back(std::move(option));
    }
    // Selecting the shown class must not call back into the refresh that is building the list.
    std::vector<UiCall> handler = std::move(d->onValueChanged);
    // A moved-from vector has no guaranteed content, so it is cleared to be certain that no
    // handler is left during SetValue.
    d->onValueChanged.clear();
    d->SetValue(currentClassIndex);
    d->onValueChanged = std::move(handler);
}

float ManagerMenu::ScrollToRow(float contentHeight, int32_t n, int32_t index, float viewportHeight) {
    // With nothing hidden there is nothing to scroll (and the formula would divide by zero).
    if (n <= 0 || contentHeight <= viewportHeight) return 1.0f;
    // Puts the row's top edge at the top of the viewport. For 10 rows in a height of 200 and a
    // viewport of 100, row 3 starts at 60 and gives 1 - 60/100 = 0.4. Row 8 gives -0.6, which is
    // clamped to 0, the bottom of the list.
    const float v = 1.0f - (contentHeight / static_cast<float>(n) * static_cast<float>(index)) / (contentHeight - viewportHeight);
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

void ManagerMenu::DropdownScrollToSelected() {
    Dropdown* d = dropdown.get();
    if (!d || d->options.empty()) return;
    // A row is taken to be as tall as the closed dropdown. The height cancels out in ScrollToRow,
    // so the fallback of 1 serves equally well: 10 options with 4 visible and class 3 shown give 1
    // - 3/6 = 0.5.
    const float row = d->rect() ? d->rect()->CanvasRect().size.y : 1.0f;
    const auto n = static_cast<int32_t>(d->options.size());
    d->SetVerticalPosition(ScrollToRow(row * static_cast<float>(n), n, currentClassIndex, row * static_cast<float>(d->VisibleCount())));
}

void ManagerMenu::DropdownUpdate(int32_t value) {
    if (value < 0 || static_cast<size_t>(value) >= classes.size()) return;
    currentClassIndex = value;
    UpdateUnlockedStuff();
}

void ManagerMenu::ClassMoveLeft() {
    if (currentClassIndex <= 0) return;
    --currentClassIndex;
    UpdateUnlockedStuff();
}

void ManagerMenu::ClassMoveRight() {
    // Stops at the last class without wrapping round. Adding 1 to the index, not subtracting from
    // the size, also covers an empty list.
    if (currentClassIndex + 1 >= static_cast<int32_t>(classes.size())) return;
    ++currentClassIndex;
    UpdateUnlockedStuff();
}

void ManagerMenu::GunMoveLeft() {
    // The limit is the edited slot's range, not the whole gun list, so browsing cannot cross into
    // the other slot's guns.
    if (currentGunIndex <= SlotFirstGun()) return;
    --currentGunIndex;
    // The new gun may not own the scope shown for the last one. Position 0 needs no purchase, so
    // the refresh stores it as the current scope straight away.
    if (IsPrimaryLoadout) currentScopeIndex = 0;
    UpdateUnlockedStuff();
}

void ManagerMenu::GunMoveRight() {
    if (currentGunIndex >= SlotLastGun()) return;
    ++currentGunIndex;
    if (IsPrimaryLoadout) currentScopeIndex = 0;
    UpdateUnlockedStuff();
}

void ManagerMenu::ScopeMoveLeft() {
    if (currentScopeIndex <= 0) return;
    --currentScopeIndex;
    UpdateUnlockedStuff();
}

void ManagerMenu::ScopeMoveRight() {
    // The price list sets how many positions there are; a picture or name list that is shorter
    // leaves the previous picture or name on show.
    if (currentScopeIndex + 1 >= static_cast<int32_t>(ScopePrices.size())) return;
    ++currentScopeIndex;
    UpdateUnlockedStuff();
}

void ManagerMenu::AllyMoveLeft() {
    if (currentAllyIndex <= 0) return;
    --currentAllyIndex;
    UpdateUnlockedStuff();
}

void ManagerMenu::AllyMoveRight() {
    if (currentAllyIndex + 1 >= static_cast<int32_t>(allyStats.size())) return;
    ++currentAllyIndex;
    UpdateUnlockedStuff();
}

void ManagerMenu::ChoosePrimary() {
    // The slot must change before the reload, because it decides which gun key is read. Calling
    // UpdateUnlockedStuff directly would still hold the other slot's gun index and, if that gun is
    // owned, store it under this slot's key.
    IsPrimaryLoadout = true;
    UpdateCurrentStuff();
}

void ManagerMenu::ChooseSecondary() {
    IsPrimaryLoadout = false;
    UpdateCurrentStuff();
}

} // namespace kestrel
