#pragma once
// The menu scene's controller (build index 0): the balances, the loadout and shop (classes, guns,
// scopes, teammates), the map choice, promotional codes, the review prompt and the message pop-up.
// Everything owned or chosen lives in the profile; the controller keeps working copies of the
// balances and unlock lists and writes them back at every change. It starts missions through the
// profile's launch keys and the game scene, never by calling the mission.
#include <cstdint>
#include <string>
#include <vector>

#include "common/AllyStats.h"
#include "common/ClassObject.h"
#include "common/GunObject.h"
#include "frontend/MenuSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"

namespace kestrel {

class Animator;
class Dropdown;
class GameObject;
class InputField;
class MissionHub;
class ProfileStore;
class UiImage;
class UiText;
template <class T> class TypeInfo;

class ManagerMenu final : public Component {
public:
    // Pages.
    Ref<GameObject> MenuScreen, LoadoutScreen, MissionChosenScreen, ReviewPage, TutoialPage;
    /// Promotional code entry.
    Ref<InputField> RedeemInput;
    /// The message pop-up's text, and its animator: state "Error" shows it.
    Ref<UiText> error;
    Ref<Animator> errorAnim;
    // Balances.
    Ref<UiText> Money, Gold;
    int32_t currentMoney = 0, currentGold = 0;
    /// The last price read was in money / in gold.
    bool priceMoney = false, priceGold = false;
    // Shown gun and class.
    Ref<UiImage> CurrentGunImage;
    Ref<UiText> CurrentGunText, CurrentClassText;
    /// Gun index ranges of the two loadout slots: only the first and last entries count.
    std::vector<int32_t> primaryWeaponsIndexes, secondaryWeaponsIndexes;
    std::vector<ClassObject> classes;
    /// By gun index.
    std::vector<GunObject> guns;
    Ref<GameObject> BuyGunObject;
    Ref<UiText> BuyGunText;
    Ref<GameObject> BuyClassObject;
    Ref<UiText> BuyClassText;
    int32_t currentClassIndex = 0, currentGunIndex = 0;
    // Working copies of the unlock lists.
    std::string classUnlockedString, gunUnlockedstring, allyUnlockedString;
    // The shown class's two gadget slots and health.
    Ref<UiText> Ability1;
    Ref<UiImage> Ability1Image;
    Ref<UiText> Ability2;
    Ref<UiImage> Ability2Image;
    Ref<UiText> Health;
    /// The menu scene's mission controller; lends only its gadget icons (sprite fields by name).
    Ref<MissionHub> manager;
    /// Class chooser.
    Ref<Dropdown> dropdown;
    std::vector<AllyStats> allyStats;
    /// Teammate pictures (sprite names), by teammate index.
    std::vector<std::string> allySprites;
    Ref<UiImage> allyImage;
    Ref<UiText> allyDescription;
    int32_t currentAllyIndex = 0;
    Ref<GameObject> BuyAllyObject;
    Ref<UiText> BuyAllyText;
    /// Shown scope position.
    int32_t currentScopeIndex = 0;
    /// Price per scope position; position 0 (no scope) is free.
    std::vector<std::string> ScopePrices;
    /// Scope id (what "CurrentScope" stores and the gun aims with) per scope position.
    std::vector<int32_t> ScopeRealIndex;
    /// Scope chooser: hidden for guns without a sight mount and for the secondary slot.
    Ref<GameObject> ScopeInfo;
    /// Scope pictures (sprite names) and names, per position.
    std::vector<std::string> ScopeImages, ScopeNames;
    Ref<UiImage> CurrentScopeImage;
    Ref<UiText> CurrentScopeText;
    Ref<GameObject> BuyScopeObject;
    Ref<UiText> BuyScopeText;
    /// The gun chooser edits the primary slot.
    bool IsPrimaryLoadout = true;
    /// The two slot buttons: the edited one is drawn in `chosenSlotColor`.
    Ref<UiImage> PrimaryTab, SecondaryTab;
    Color chosenSlotColor{0.95f, 0.62f, 0.15f, 1};
    Color otherSlotColor{0.22f, 0.25f, 0.3f, 1};
    /// First and last gun index without a sight mount (shotguns and the bolt gun).
    int32_t noScopeFirstGun = 8, noScopeLastGun = 11;
    // Maps, in level-index order: picture (sprite name), name, description.
    std::vector<std::string> levelsprites, levelNames, levelDescs;
    Ref<UiImage> currentLevelImage;
    Ref<UiText> currentLevelName, levelDescription;
    /// The night tick box's mark; shown means a night mission.
    Ref<GameObject> NightTickMark;
    /// Shown map.
    int32_t level_index = 0;
    /// Name passed by a map button.
    std::string level_name;
    /// Shown by the mission-chosen page while the game scene loads.
    Ref<UiText> MissionChosenName;
    /// The settings screen (its own `Settings` component runs it).
    Ref<GameObject> SettingsScreen;
    // Lobby (ManagerMenuLobby.cpp): its pages, the code and name fields, the mission card's title and
    // room code, and the region label.
    Ref<GameObject> OnlineOptions, CreateOptions, RegionOptions, JoinRoomObject;
    Ref<InputField> CodeInput, NameInput;
    Ref<GameObject> CreateRoomPanel, CreateRoomMultiplayer;
    Ref<UiText> TitleText, Code, Server;
    /// The two lobby tabs: the one in use is drawn in `chosenSlotColor`.
    Ref<UiImage> SinglePlayerTab, OnlineTab;
    /// Region: 0 Asia, 1 US, 2 EU.
    int32_t serverIndex = 0;
    /// Characters of a name the avatar's tag shows in full.
    int32_t nameLimit = 16;
    /// Codes and developer words, and the web locations, as settings of the build.
    RedeemCodes redeem;
    WebLinks links;
    /// Build index of the game scene.
    static constexpr int kGameScene = 1;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Balances and messages.
    void UpdateMoney();
    void ShowMessage(const std::string& text);
    /// Whether the map at `level` has its scene file (the menu lists maps before they are built).
    bool MapSceneExists(int32_t level) const;

    // Loadout (ManagerMenuLoadout.cpp).
    void UpdateCurrentStuff();
    void UpdateUnlockedStuff();
    void UpdateClassIcons();
    void SetupClassDropdown();
    void DropdownUpdate(int32_t value);
    /// As the class list opens: scrolled so that the shown class is in view.
    void DropdownScrollToSelected();
    /// The list's vertical scroll (1 top, 0 bottom) that brings row `index` of `n` into view, for a
    /// list `contentHeight` tall in a viewport `viewportHeight` tall; 1 when the whole list fits.
    static float ScrollToRow(float contentHeight, int32_t n, int32_t index, float viewportHeight);
    void ClassMoveLeft();
    void ClassMoveRight();
    void GunMoveLeft();
    void GunMoveRight();
    void ScopeMoveLeft();
    void ScopeMoveRight();
    void AllyMoveLeft();
    void AllyMoveRight();
    void ChoosePrimary();
    void ChooseSecondary();

    // Shop (ManagerMenuShop.cpp).
    /// Reads a price text, sets priceMoney / priceGold and tints `buyButton`'s image; 0 for a text
    /// without "M" or "G" (the flags stay as they were).
    int32_t CurrencyChooser(const std::string& price, GameObject* buyButton);
    /// "Buy 500 M" or "Buy 50 G", by priceMoney.
    std::string BuyLabel(int32_t price) const;
    void BuyClass();
    void BuyGun();
    void BuyScope();
    void BuyAlly();

    // Maps and missions.
    void PrevMission();
    void NextMission();
    void Button_MissionChooseName(const std::string& name);
    void ModeDropdown();
    void StartMission();

    // Lobby (ManagerMenuLobby.cpp): each button writes its launch keys; the game scene connects.
    void QuickPlay();
    void SinglePlayer();
    void Tutorial();
    void Multiplayer();
    void CreateRoom();
    void JoinRoom();
    /// The region and name page, where online play starts.
    void OpenOnline();
    /// The code field changed: digits only.
    void CodeUpdate(const std::string& text);
    /// The name field changed: trimmed, and no longer than the tag shows.
    void NameUpdate(const std::string& text);
    void ServerUp();
    void ServerDown();
    /// "Asia", "US", "EU" for a region index; empty for another.
    static std::string RegionLabel(int32_t index);
    /// A typed name as stored: without surrounding white space, cut to `limit` characters.
    static std::string CleanName(const std::string& text, int32_t limit);

    // Pages, review, links (ManagerMenu.cpp) and codes (ManagerMenuRedeem.cpp).
    void OpenLoadout();
    void CloseLoadout();
    void OpenSettings();
    void CloseSettings();
    void OpenTutorialPrompt();
    void CloseTutorialPrompt();
    void StartTutorial();
    void OpenReviewPanel();
    void CloseReview();
    void LeaveReview();
    void OpenVideoChannel();
    void OpenGroupChat();
    void CodeRedeem();
    /// Esc or a pad's B: closes the prompt or page on top; on the first page, quits the game.
    void Back();

    /// The menu's first-run steps on a profile: the starting guns, class and teammate, one rewarded
    /// advert. True when it was the very first run (the tutorial prompt opens).
    static bool RunFirstRun(ProfileStore& profile);
    /// The keys of an offline mission on `levelindex`: offline, that map, that time of day, no quick play.
    static void WriteLaunchKeys(ProfileStore& profile, int32_t levelindex, int32_t nightmode);

    static void Reflect(TypeInfo<ManagerMenu>& t);

private:
    /// What Start launches: a mission alone (the page the menu opens on), a room this peer makes, or
    /// a room it joins by code.
    enum class Launch { Single, Create, Join };
    Launch launch_ = Launch::Single;
    void StartLobby();
    void ShowLobby(GameObject* page);
    void Disconnect();

    ProfileStore* Profile() const;
    bool Owns(const std::string& list, int32_t index) const;
    void ShowMap();
    void ShowPage(GameObject* page);
    void OpenLink(const std::string& url, const char* what);
    /// Pays the price of the shown item from the matching balance; false after telling why not.
    bool Pay(const std::string& price, GameObject* buyButton);
    /// The gun slot being edited: its first and last gun index.
    int32_t SlotFirstGun() const;
    int32_t SlotLastGun() const;
};

} // namespace kestrel
