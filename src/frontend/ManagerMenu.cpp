/*
 * Drives the main menu: its pages, the map choice, the balances, the start of a mission and the
 * review prompt. Start fills in a new profile's first values, loads the working copies and shows
 * the first page; Update then handles the pointer, the region label and the back key. Pages switch
 * through ShowPage, which leaves at most one of its five active. Choices reach the game scene
 * through the profile, so StartMission writes its keys before it loads that scene. currentMoney
 * and currentGold are working copies that UpdateMoney shows and stores.
 */
#include "frontend/ManagerMenu.h"

#include <filesystem>

#include <vector>

#include "common/MissionHub.h"
#include "frontend/AdsManager.h"
#include "platform/ads/AdsService.h"
#include "common/ProfileKeys.h"
#include "common/UnlockList.h"
#include "frontend/Settings.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/input/WebBrowser.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrel {

// The strings are the names by which members can be reached from outside the code. They repeat the
// members' own spelling, TutoialPage and gunUnlockedstring included, so a rename has to cover
// everything that uses the name.
void ManagerMenu::Reflect(TypeInfo<ManagerMenu>& t) {
    t.field("MenuScreen", &ManagerMenu::MenuScreen);
    t.field("LoadoutScreen", &ManagerMenu::LoadoutScreen);
    t.field("MissionChosenScreen", &ManagerMenu::MissionChosenScreen);
    t.field("ReviewPage", &ManagerMenu::ReviewPage);
    t.field("TutoialPage", &ManagerMenu::TutoialPage);
    t.field("RedeemInput", &ManagerMenu::RedeemInput);
    t.field("error", &ManagerMenu::error);
    t.field("errorAnim", &ManagerMenu::errorAnim).doc("state \"Error\" shows the pop-up");
    t.field("Money", &ManagerMenu::Money);
    t.field("Gold", &ManagerMenu::Gold);
    t.field("currentMoney", &ManagerMenu::currentMoney);
    t.field("currentGold", &ManagerMenu::currentGold);
    t.field("priceMoney", &ManagerMenu::priceMoney);
    t.field("priceGold", &ManagerMenu::priceGold);
    t.field("CurrentGunImage", &ManagerMenu::CurrentGunImage);
    t.field("CurrentGunText", &ManagerMenu::CurrentGunText);
    t.field("CurrentClassText", &ManagerMenu::CurrentClassText);
    t.field("primaryWeaponsIndexes", &ManagerMenu::primaryWeaponsIndexes).doc("first and last gun index");
    t.field("secondaryWeaponsIndexes", &ManagerMenu::secondaryWeaponsIndexes).doc("first and last gun index");
    t.field("classes", &ManagerMenu::classes);
    t.field("guns", &ManagerMenu::guns).doc("by gun index");
    t.field("BuyGunObject", &ManagerMenu::BuyGunObject);
    t.field("BuyGunText", &ManagerMenu::BuyGunText);
    t.field("BuyClassObject", &ManagerMenu::BuyClassObject);
    t.field("BuyClassText", &ManagerMenu::BuyClassText);
    t.field("currentClassIndex", &ManagerMenu::currentClassIndex);
    t.field("currentGunIndex", &ManagerMenu::currentGunIndex);
    t.field("classUnlockedString", &ManagerMenu::classUnlockedString);
    t.field("gunUnlockedstring", &ManagerMenu::gunUnlockedstring);
    t.field("allyUnlockedString", &ManagerMenu::allyUnlockedString);
    t.field("Ability1", &ManagerMenu::Ability1);
    t.field("Ability1Image", &ManagerMenu::Ability1Image);
    t.field("Ability2", &ManagerMenu::Ability2);
    t.field("Ability2Image", &ManagerMenu::Ability2Image);
    t.field("Health", &ManagerMenu::Health);
    t.field("manager", &ManagerMenu::manager).doc("lends its gadget icons");
    t.field("dropdown", &ManagerMenu::dropdown);
    t.field("allyStats", &ManagerMenu::allyStats);
    t.field("allySprites", &ManagerMenu::allySprites);
    t.field("allyImage", &ManagerMenu::allyImage);
    t.field("allyDescription", &ManagerMenu::allyDescription);
    t.field("currentAllyIndex", &ManagerMenu::currentAllyIndex);
    t.field("BuyAllyObject", &ManagerMenu::BuyAllyObject);
    t.field("BuyAllyText", &ManagerMenu::BuyAllyText);
    t.field("currentScopeIndex", &ManagerMenu::currentScopeIndex);
    t.field("ScopePrices", &ManagerMenu::ScopePrices);
    t.field("ScopeRealIndex", &ManagerMenu::ScopeRealIndex).doc("scope id per position");
    t.field("ScopeInfo", &ManagerMenu::ScopeInfo);
    t.field("ScopeImages", &ManagerMenu::ScopeImages);
    t.field("ScopeNames", &ManagerMenu::ScopeNames);
    t.field("CurrentScopeImage", &ManagerMenu::CurrentScopeImage);
    t.field("CurrentScopeText", &ManagerMenu::CurrentScopeText);
    t.field("BuyScopeObject", &ManagerMenu::BuyScopeObject);
    t.field("BuyScopeText", &ManagerMenu::BuyScopeText);
    t.field("IsPrimaryLoadout", &ManagerMenu::IsPrimaryLoadout);
    t.field("PrimaryTab", &ManagerMenu::PrimaryTab);
    t.field("SecondaryTab", &ManagerMenu::SecondaryTab);
    t.field("chosenSlotColor", &ManagerMenu::chosenSlotColor);
    t.field("otherSlotColor", &ManagerMenu::otherSlotColor);
    t.field("noScopeFirstGun", &ManagerMenu::noScopeFirstGun).doc("gun index");
    t.field("noScopeLastGun", &ManagerMenu::noScopeLastGun).doc("gun index");
    t.field("levelsprites", &ManagerMenu::levelsprites);
    t.field("levelNames", &ManagerMenu::levelNames).doc("by level index");
    t.field("levelDescs", &ManagerMenu::levelDescs);
    t.field("currentLevelImage", &ManagerMenu::currentLevelImage);
    t.field("currentLevelName", &ManagerMenu::currentLevelName);
    t.field("levelDescription", &ManagerMenu::levelDescription);
    t.field("NightTickMark", &ManagerMenu::NightTickMark);
    t.field("level_index", &ManagerMenu::level_index);
    t.field("level_name", &ManagerMenu::level_name);
    t.field("MissionChosenName", &ManagerMenu::MissionChosenName);
    t.field("SettingsScreen", &ManagerMenu::SettingsScreen);
    t.field("OnlineOptions", &ManagerMenu::OnlineOptions);
    t.field("CreateOptions", &ManagerMenu::CreateOptions);
    t.field("RegionOptions", &ManagerMenu::RegionOptions);
    t.field("JoinRoomObject", &ManagerMenu::JoinRoomObject);
    t.field("CodeInput", &ManagerMenu::CodeInput);
    t.field("NameInput", &ManagerMenu::NameInput);
    t.field("CreateRoomPanel", &ManagerMenu::CreateRoomPanel);
    t.field("CreateRoomMultiplayer", &ManagerMenu::CreateRoomMultiplayer);
    t.field("TitleText", &ManagerMenu::TitleText);
    t.field("Code", &ManagerMenu::Code).doc("\"Code :\" and the code of the room being made");
    t.field("Server", &ManagerMenu::Server).doc("the region's name, each frame");
    t.field("SinglePlayerTab", &ManagerMenu::SinglePlayerTab);
    t.field("OnlineTab", &ManagerMenu::OnlineTab);
    t.field("serverIndex", &ManagerMenu::serverIndex).doc("0 Asia, 1 US, 2 EU");
    t.field("nameLimit", &ManagerMenu::nameLimit).doc("characters");
    t.field("redeem", &ManagerMenu::redeem).doc("codes and developer words");
    t.field("links", &ManagerMenu::links).doc("web locations");

    t.invokable("UpdateMoney", &ManagerMenu::UpdateMoney);
    t.invokable("UpdateCurrentStuff", &ManagerMenu::UpdateCurrentStuff);
    t.invokable("DropdownUpdate", &ManagerMenu::DropdownUpdate);
    t.invokable("DropdownScrollToSelected", &ManagerMenu::DropdownScrollToSelected);
    t.invokable("ClassMoveLeft", &ManagerMenu::ClassMoveLeft);
    t.invokable("ClassMoveRight", &ManagerMenu::ClassMoveRight);
    t.invokable("GunMoveLeft", &ManagerMenu::GunMoveLeft);
    t.invokable("GunMoveRight", &ManagerMenu::GunMoveRight);
    t.invokable("ScopeMoveLeft", &ManagerMenu::ScopeMoveLeft);
    t.invokable("ScopeMoveRight", &ManagerMenu::ScopeMoveRight);
    t.invokable("AllyMoveLeft", &ManagerMenu::AllyMoveLeft);
    t.invokable("AllyMoveRight", &ManagerMenu::AllyMoveRight);
    t.invokable("ChoosePrimary", &ManagerMenu::ChoosePrimary);
    t.invokable("ChooseSecondary", &ManagerMenu::ChooseSecondary);
    t.invokable("BuyClass", &ManagerMenu::BuyClass);
    t.invokable("BuyGun", &ManagerMenu::BuyGun);
    t.invokable("BuyScope", &ManagerMenu::BuyScope);
    t.invokable("BuyAlly", &ManagerMenu::BuyAlly);
    t.invokable("PrevMission", &ManagerMenu::PrevMission);
    t.invokable("NextMission", &ManagerMenu::NextMission);
    t.invokable("Button_MissionChooseName", &ManagerMenu::Button_MissionChooseName);
    t.invokable("ModeDropdown", &ManagerMenu::ModeDropdown);
    t.invokable("StartMission", &ManagerMenu::StartMission);
    t.invokable("OpenLoadout", &ManagerMenu::OpenLoadout);
    t.invokable("CloseLoadout", &ManagerMenu::CloseLoadout);
    t.invokable("OpenSettings", &ManagerMenu::OpenSettings);
    t.invokable("CloseSettings", &ManagerMenu::CloseSettings);
    t.invokable("OpenTutorialPrompt", &ManagerMenu::OpenTutorialPrompt);
    t.invokable("CloseTutorialPrompt", &ManagerMenu::CloseTutorialPrompt);
    t.invokable("StartTutorial", &ManagerMenu::StartTutorial);
    t.invokable("OpenReviewPanel", &ManagerMenu::OpenReviewPanel);
    t.invokable("CloseReview", &ManagerMenu::CloseReview);
    t.invokable("LeaveReview", &ManagerMenu::LeaveReview);
    t.invokable("OpenVideoChannel", &ManagerMenu::OpenVideoChannel);
    t.invokable("OpenGroupChat", &ManagerMenu::OpenGroupChat);
    t.invokable("CodeRedeem", &ManagerMenu::CodeRedeem);
    t.invokable("Back", &ManagerMenu::Back);
    t.invokable("QuickPlay", &ManagerMenu::QuickPlay);
    t.invokable("SinglePlayer", &ManagerMenu::SinglePlayer);
    t.invokable("Tutorial", &ManagerMenu::Tutorial);
    t.invokable("Multiplayer", &ManagerMenu::Multiplayer);
    t.invokable("CreateRoom", &ManagerMenu::CreateRoom);
    t.invokable("JoinRoom", &ManagerMenu::JoinRoom);
    t.invokable("OpenOnline", &ManagerMenu::OpenOnline);
    t.invokable("CodeUpdate", &ManagerMenu::CodeUpdate);
    t.invokable("NameUpdate", &ManagerMenu::NameUpdate);
    t.invokable("ServerUp", &ManagerMenu::ServerUp);
    t.invokable("ServerDown", &ManagerMenu::ServerDown);
}

// Null when the world has no profile service. Callers test the result each time, so the menu's
// buttons still work without a profile but store nothing.
ProfileStore* ManagerMenu::Profile() const {
    auto* service = world().GetService<ProfileStoreService>();
    return service ? &service->store() : nullptr;
}

// The list is one of the profile's unlock strings, in the comma form that RunFirstRun starts with
// ",0,".
bool ManagerMenu::Owns(const std::string& list, int32_t index) const { return IsUnlocked(list, index); }

namespace {

// An unset reference is skipped, so a scene may leave out a page without the callers having to
// check.
void SetShown(const Ref<GameObject>& page, bool shown) {
    if (GameObject* go = page.get()) go->SetActive(shown);
}

// Like SetShown, ignores a label that the scene does not set.
void SetText(const Ref<UiText>& label, std::string text) {
    if (UiText* t = label.get()) t->text = std::move(text);
}

} // namespace

void ManagerMenu::Awake() {
    // An operator kept alive across the load (it was dying when the mission ended) has no place here.
    std::vector<GameObject*> survivors;
    // Objects are gathered first and destroyed after the visit, so the set being walked does not
    // change under the walk. The component is recognised by its type name, which spares the menu a
    // dependency on its class.
    world().VisitObjects([&](GameObject& go) {
        for (const auto& c : go.components())
            if (c->type().name() == "DontDestroyPlayer") survivors.push_back(&go);
    });
    for (GameObject* go : survivors) world().Destroy(go);
}

// Gives a new profile its starting items and returns whether the gun list was empty, which Start
// takes as the sign of a first run. Each key is tested separately, so a profile that lacks only
// the class list, for example, gets just that and does not count as new.
bool ManagerMenu::RunFirstRun(ProfileStore& profile) {
    namespace k = profile_keys;
    // Read before anything is written: the lines below fill the list, after which a new profile
    // could no longer be told from an old one.
    bool first = profile.GetText(k::GunsUnlocked).empty();
    if (first) {
        profile.SetText(k::GunsUnlocked, ",0,");
        profile.SetInt(k::CurrentGun, 0);
        profile.SetInt(k::AdAvailable, 1);
    }
    // Zero counts as no secondary gun chosen, so gun 12 is unlocked and selected. Once 12 is
    // stored the test fails, and later menu loads do not append it again. This has to follow the
    // block above, which sets the whole gun list and would wipe out the 12.
    if (profile.GetInt(k::CurrentSecondaryGun) == 0) {
        profile.SetText(k::GunsUnlocked, AppendUnlock(profile.GetText(k::GunsUnlocked), 12));
        profile.SetInt(k::CurrentSecondaryGun, 12);
    }
    if (profile.GetText(k::ClassUnlocked).empty()) profile.SetText(k::ClassUnlocked, ",0,");
    if (profile.GetText(k::AllyUnlocked).empty()) profile.SetText(k::AllyUnlocked, ",0,");
    return first;
}

// Brings the menu to a known state each time its scene loads. The order matters: the unlock lists
// must exist before UpdateCurrentStuff, and the balances must be loaded before UpdateMoney.
// Without a profile it stops at once and leaves the pages as the scene has them.
void ManagerMenu::Start() {
    namespace k = profile_keys;
    ProfileStore* profile = Profile();
    if (!profile) {
        log::Warning("menu: no profile store; the menu shows nothing owned and saves nothing");
        return;
    }
    IsPrimaryLoadout = true;
    SetShown(MenuScreen, true);
    SetShown(LoadoutScreen, false);
    SetShown(MissionChosenScreen, false);
    SetShown(ReviewPage, false);
    // Night mode does not outlast a visit to the menu: key and tick mark are cleared together, so
    // they agree when ModeDropdown first flips them.
    profile->SetInt(k::NightMode, 0);
    SetShown(NightTickMark, false);
    bool first = RunFirstRun(*profile);
    SetShown(TutoialPage, false);
    // Goes through ShowPage, so on a first run the prompt replaces the menu page shown above
    // instead of lying over it.
    if (first) OpenTutorialPrompt();
    UpdateCurrentStuff();
    // Loaded before UpdateMoney, which writes both fields back to the profile; calling it earlier
    // would store the fields' old values over the player's balances.
    currentMoney = profile->GetInt(k::Money);
    currentGold = profile->GetInt(k::Gold);
    UpdateMoney();
    level_index = 0;
    ShowMap();
    profile->SetInt(k::CurrentLevelIndex, 0);
    // The prompt first comes up at a count of 3 and stays away once HasLeftReview is set. It is
    // shown directly, not through ShowPage, so the current page stays active along with it.
    if (profile->GetInt(k::GamesPlayed) > 2 && profile->GetInt(k::HasLeftReview) == 0) SetShown(ReviewPage, true);
    StartLobby();
}

// The pointer and the region label are handled every frame, before the early return, so they keep
// working while the settings screen waits for a key.
void ManagerMenu::Update() {
    // Back from a mission the pointer may still be held by the look; the menu needs it free.
    if (auto* input = world().GetService<InputService>(); input && input->devices().cursor().playing())
        input->devices().cursor().SetPlaying(false);
    const InputState& in = world().input();
    // Esc in the code field only ends the edit.
    SetText(Server, RegionLabel(serverIndex));
    // A key pressed during a rebind is meant for the binding. Without this return, choosing Esc
    // would also run Back and leave the page.
    if (const Settings* settings = world().FindObjectOfType<Settings>(); settings && settings->TakingKeys()) return;
    // Esc in a text field only ends the edit.
    bool editing = false;
    for (const InputField* field : {RedeemInput.get(), CodeInput.get(), NameInput.get()})
        editing = editing || (field && field->focused());
    // Only Esc is held back while a text field has the focus; the gamepad button goes back even
    // then.
    if ((in.GetKeyDown(KeyCode::Escape) && !editing) || in.GetKeyDown(KeyCode::JoystickButton1)) Back();
}

// Undoes one step per press. The tests run from prompts through pages to the online choices, and
// the first match ends the chain, so a review prompt shown along with the loadout closes first and
// the loadout needs a second press. Leaving the game is asked for only when nothing is left to
// close, and not while the mission-chosen page is up, since a scene load is then under way.
void ManagerMenu::Back() {
    auto shown = [](const Ref<GameObject>& go) { return go.get() && go->activeSelf(); };
    // An advert on screen is the SDK's to close; the advert dialog closes like the other prompts.
    if (auto* sdk = world().GetService<ads::AdsService>(); sdk && sdk->platform().showing()) return;
    if (auto* adverts = world().FindObjectOfType<AdsManager>(); adverts && shown(adverts->AdPanel)) adverts->CloseAdPanel();
    else if (shown(ReviewPage)) CloseReview();
    else if (shown(TutoialPage)) CloseTutorialPrompt();
    else if (shown(LoadoutScreen)) CloseLoadout();
    else if (shown(SettingsScreen)) CloseSettings();
    else if (shown(JoinRoomObject) || shown(OnlineOptions)) shown(JoinRoomObject) ? Multiplayer() : OpenOnline();
    else if (shown(RegionOptions) || launch_ != Launch::Single) SinglePlayer();
    else if (!shown(MissionChosenScreen)) world().RequestQuit();
}

// Shows the working copies and stores them, so a change to a balance is made in the field first
// and then followed by this call. With 250 and 40 the labels read "250 M" and "40 G". Without a
// profile only the labels change.
void ManagerMenu::UpdateMoney() {
    namespace k = profile_keys;
    SetText(Money, std::to_string(currentMoney) + " M");
    SetText(Gold, std::to_string(currentGold) + " G");
    if (ProfileStore* profile = Profile()) {
        profile->SetInt(k::Money, currentMoney);
        profile->SetInt(k::Gold, currentGold);
    }
}

// Puts the text in the pop-up and plays its animation. The same text also goes out as a
// "menu_message" event, but only while events are switched on.
void ManagerMenu::ShowMessage(const std::string& text) {
    SetText(error, text);
    if (Animator* a = errorAnim.get()) a->Play("Error", 0, 0.01f);
    if (world().events().on()) world().events().Emit(world().time().time(), "menu_message", {{"text", text}});
}

// Activates the given page and deactivates the other four. A null page matches none of them, so
// all five are hidden. ReviewPage is not in the list and keeps its state across a page change;
// SetShown switches it separately.
void ManagerMenu::ShowPage(GameObject* page) {
    for (const Ref<GameObject>* p : {&MenuScreen, &LoadoutScreen, &MissionChosenScreen, &TutoialPage, &SettingsScreen})
        if (GameObject* go = p->get()) go->SetActive(go == page);
}

void ManagerMenu::OpenLoadout() {
    ShowPage(LoadoutScreen.get());
    UpdateCurrentStuff();
}

void ManagerMenu::CloseLoadout() { ShowPage(MenuScreen.get()); }

void ManagerMenu::OpenSettings() { ShowPage(SettingsScreen.get()); }

void ManagerMenu::CloseSettings() {
    // The screen opens on its first page next time, with no key left waiting for a rebind.
    if (Settings* settings = world().FindObjectOfType<Settings>()) settings->ShowPage(0);
    ShowPage(MenuScreen.get());
}

void ManagerMenu::OpenTutorialPrompt() { ShowPage(TutoialPage.get()); }

void ManagerMenu::CloseTutorialPrompt() { ShowPage(MenuScreen.get()); }

// A negative index turns into a huge size_t and fails all three bounds checks. Each list is
// checked by itself, so with four names but three pictures, index 3 changes the name and leaves
// the previous picture standing.
void ManagerMenu::ShowMap() {
    const auto at = static_cast<size_t>(level_index);
    if (UiImage* img = currentLevelImage.get(); img && at < levelsprites.size()) img->sprite = levelsprites[at];
    if (at < levelNames.size()) SetText(currentLevelName, levelNames[at]);
    if (at < levelDescs.size()) SetText(levelDescription, levelDescs[at]);
}

// Stops at the first map instead of wrapping round. The new index is stored at once, so the
// profile follows what the menu shows.
void ManagerMenu::PrevMission() {
    if (level_index <= 0) return;
    --level_index;
    ShowMap();
    if (ProfileStore* profile = Profile()) profile->SetInt(profile_keys::CurrentLevelIndex, level_index);
}

void ManagerMenu::NextMission() {
    // levelNames alone sets the end: with four names the last index is 3, as 3 + 1 >= 4 returns.
    // An empty list returns at once too.
    if (level_index + 1 >= static_cast<int32_t>(levelNames.size())) return;
    ++level_index;
    ShowMap();
    if (ProfileStore* profile = Profile()) profile->SetInt(profile_keys::CurrentLevelIndex, level_index);
}

// Changes the shown name and level_name only. StartMission goes by level_index, so this call does
// not alter which map it starts.
void ManagerMenu::Button_MissionChooseName(const std::string& name) {
    SetText(currentLevelName, name);
    level_name = name;
}

// The tick mark's active state is the setting itself, and the profile key is a copy of it. The
// state is read again after the flip, so the stored value is the new one. Without a tick mark
// nothing is stored.
void ManagerMenu::ModeDropdown() {
    GameObject* tick = NightTickMark.get();
    if (!tick) return;
    tick->SetActive(!tick->activeSelf());
    if (ProfileStore* profile = Profile()) profile->SetInt(profile_keys::NightMode, tick->activeSelf() ? 1 : 0);
}

// Writes everything a solo launch needs. QuickPlay is cleared along with setting Offline, so a
// value left from an earlier quick play does not carry over into this mission.
void ManagerMenu::WriteLaunchKeys(ProfileStore& profile, int32_t level, int32_t night) {
    profile.SetInt(profile_keys::Offline, 1);
    profile.SetInt(profile_keys::CurrentLevelIndex, level);
    profile.SetInt(profile_keys::NightMode, night);
    profile.SetInt(profile_keys::QuickPlay, 0);
}

// Follows one of three paths by launch_: a joiner loads the scene with the keys already written, a
// solo player gets the full set of launch keys, and the maker of a room adds only the map and
// night mode. The join test comes first because the map check below concerns this menu's own
// choice, which must not stop someone from joining a room.
void ManagerMenu::StartMission() {
    // A joiner plays the room's map, whatever this menu shows; the join page's keys are written.
    if (launch_ == Launch::Join) {
        const std::string code = Profile() ? Profile()->GetText(profile_keys::Code) : std::string();
        SetText(MissionChosenName, "Room " + code);
        ShowPage(MissionChosenScreen.get());
        world().LoadScene(kGameScene);
        return;
    }
    // A map the menu lists before its scene exists shows a "Coming soon" plate; starting it would
    // leave the operator in the start room with nothing to load.
    if (!MapSceneExists(level_index)) {
        ShowMessage("Coming Soon");
        return;
    }
    if (ProfileStore* profile = Profile()) {
        const GameObject* tick = NightTickMark.get();
        const int32_t night = tick && tick->activeSelf() ? 1 : 0;
        // Alone the mission is offline; the maker of a room has its keys and plays the shown map.
        if (launch_ == Launch::Single) {
            WriteLaunchKeys(*profile, level_index, night);
        } else {
            // Offline and QuickPlay are left alone here; writing the solo values through
            // WriteLaunchKeys would turn the room into an offline mission.
            profile->SetInt(profile_keys::CurrentLevelIndex, level_index);
            profile->SetInt(profile_keys::NightMode, night);
        }
    }
    const auto at = static_cast<size_t>(level_index);
    SetText(MissionChosenName, at < levelNames.size() ? levelNames[at] : std::string());
    // Shown before the load is asked for. While this page is up and no prompt or online option is
    // open, Back does nothing, so a late press does not quit the game.
    ShowPage(MissionChosenScreen.get());
    world().LoadScene(kGameScene);
}

// The level's name doubles as its file name: "Harbour" is looked up as scenes/Harbour.json under
// the resource root. Renaming an entry in levelNames without renaming its file therefore turns the
// map into a "Coming Soon" one. An index outside the list counts as not existing.
bool ManagerMenu::MapSceneExists(int32_t level) const {
    const auto at = static_cast<size_t>(level);
    if (level < 0 || at >= levelNames.size()) return false;
    // With an error code passed in, a path that cannot be read gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(world().resources().root() / "scenes" / (levelNames[at] + ".json"), ec);
}

void ManagerMenu::StartTutorial() { Tutorial(); }

void ManagerMenu::OpenReviewPanel() { SetShown(ReviewPage, true); }

void ManagerMenu::CloseReview() {
    // -2: the prompt returns once the count passes 2 again, five finished missions later.
    if (ProfileStore* profile = Profile()) profile->SetInt(profile_keys::GamesPlayed, -2);
    SetShown(ReviewPage, false);
}

// Unlike CloseReview, which only puts the prompt off, this sets HasLeftReview, and Start no longer
// brings the prompt up by itself.
void ManagerMenu::LeaveReview() {
    if (ProfileStore* profile = Profile()) profile->SetInt(profile_keys::HasLeftReview, 1);
    OpenLink(links.storePage, "store page");
    // Added to the working copy and stored by the UpdateMoney call at the end: 40 gold with a
    // reviewGold of 10 becomes 50. Writing the profile alone would not do, as the next UpdateMoney
    // would put the old amount back.
    currentGold += links.reviewGold;
    SetShown(ReviewPage, false);
    UpdateMoney();
}

void ManagerMenu::OpenVideoChannel() { OpenLink(links.videoChannel, "video channel"); }

void ManagerMenu::OpenGroupChat() { OpenLink(links.groupChat, "group chat"); }

// An empty location gives a warning and nothing else: no event and no browser. Otherwise the event
// goes out first, whether or not there is a browser to open the page; without one the location is
// logged instead. The second argument serves only the log texts.
void ManagerMenu::OpenLink(const std::string& url, const char* what) {
    if (url.empty()) {
        log::Warning("menu: no web location set for the {}", what);
        return;
    }
    if (world().events().on()) world().events().Emit(world().time().time(), "open_url", {{"url", url}});
    if (auto* browser = world().GetService<WebBrowser>()) browser->Open(url);
    else log::Info("menu: {} at {}", what, url);
}

} // namespace kestrel
