// The shipped menu scene, headless, on an in-memory profile: the first run, the balances, the shop's
// buys and their refusals, the loadout pages, the review prompt and the redeem field.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "frontend/ManagerMenu.h"
#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "platform/net/RoomService.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"
#include "player/DontDestroyPlayer.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Keeps one in-memory profile and one test world together, so a test can load the menu again and
// again over the same store: it writes keys, calls Open, and reads what that start made of them
// from the menu's fields or back from the profile. The profile is declared before the world and so
// outlives it, which matters because the world's services hold a plain pointer to it. Each Open
// looks the menu up anew and overwrites `menu`, so a reference taken from an earlier Open belongs
// to the earlier load.
struct MenuScene {
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw{TestWorld::Options{3, true}};
    ManagerMenu* menu = nullptr;

    MenuScene() {
        RegisterGameTypes(tw.types());
        GameServiceOptions services;
        // The services borrow the profile; ownership stays with this struct, which lets tests read
        // and change the store while the menu runs on it.
        services.profile = profile.get();
        AddGameServices(tw.world(), std::move(services));
    }
    /// Loads the menu scene and runs its start.
    ManagerMenu& Open() {
        auto loaded = tw.LoadScene(std::string("Menu"));
        EXPECT_TRUE(loaded.ok()) << loaded.FirstError();
        // Without this step a caller would see the scene as it was loaded, before the menu's start
        // has read the profile or filled in its labels.
        tw.Step(1);
        menu = tw->FindObjectOfType<ManagerMenu>();
        EXPECT_TRUE(menu);
        return *menu;
    }
    /// The menu after its first run, as a returning player sees it.
    ManagerMenu& OpenAgain() {
        // This load uses up the first run, with its starting loadout and tutorial prompt. The
        // second finds those keys stored and opens on the menu itself.
        Open();
        return Open();
    }
    // An empty reference counts as hidden, so an EXPECT_FALSE on it also passes when the scene has
    // no such object. Pages need not be open for this: the price test sees BuyClassObject as shown
    // without opening the loadout.
    static bool Shown(const Ref<GameObject>& go) { return go.get() && go->activeSelf(); }
    // A missing label reads "(none)", which keeps it apart from a label whose text is empty.
    static std::string Text(const Ref<UiText>& t) { return t.get() ? t->text : "(none)"; }
};

} // namespace

TEST(MenuStart, AFreshProfileGetsTheStartingLoadoutAndTheTutorialPromptOnce) {
    MenuScene s;
    ManagerMenu& m = s.Open();
    // Each id stands between its own two commas, so looking for ",1," cannot hit the 12.
    EXPECT_EQ(s.profile->GetText("GunsUnlocked"), ",0,,12,");
    EXPECT_EQ(s.profile->GetInt("CurrentGun"), 0);
    EXPECT_EQ(s.profile->GetInt("CurrentSecondaryGun"), 12);
    EXPECT_EQ(s.profile->GetText("ClassUnlocked"), ",0,");
    EXPECT_EQ(s.profile->GetText("AllyUnlocked"), ",0,");
    EXPECT_EQ(s.profile->GetInt("AdAvailable"), 5) << "the first run's one advert, filled up to a window of five";
    EXPECT_TRUE(MenuScene::Shown(m.TutoialPage));
    EXPECT_FALSE(MenuScene::Shown(m.MenuScreen));
    EXPECT_EQ(MenuScene::Text(m.Money), "0 M");
    EXPECT_EQ(MenuScene::Text(m.Gold), "0 G");

    // These three go straight into the store between two starts. The second start has to show the
    // money but put the night mode and the map back to 0.
    s.profile->SetInt("Money", 250);
    s.profile->SetInt("NightMode", 1);
    s.profile->SetInt("CurrentLevelIndex", 4);
    ManagerMenu& again = s.Open();
    EXPECT_FALSE(MenuScene::Shown(again.TutoialPage)) << "only the very first run asks";
    EXPECT_TRUE(MenuScene::Shown(again.MenuScreen));
    EXPECT_EQ(MenuScene::Text(again.Money), "250 M");
    EXPECT_EQ(s.profile->GetInt("NightMode"), 0) << "every start is a day mission on map 0";
    EXPECT_EQ(s.profile->GetInt("CurrentLevelIndex"), 0);
    EXPECT_EQ(MenuScene::Text(again.currentLevelName), "Food Court");
}

TEST(MenuShop, APriceIsPaidOnlyWhenTheBalanceCoversIt) {
    // Class 1 costs 500 M and class 3 60 G in the shipped table.
    struct Case {
        int32_t classIndex, money, gold;
        bool bought;
        const char* message;
        int32_t moneyAfter, goldAfter;
    } cases[] = {
        {1, 499, 0, false, "Not Enough Money", 499, 0},
        {1, 500, 0, true, "", 0, 0},
        {3, 5000, 59, false, "Not Enough Gold", 5000, 59},
        {3, 0, 60, true, "", 0, 0},
    };
    // The rows sit on both sides of each price: 499 and 500 against 500 M, 59 and 60 against 60 G.
    // The third also holds 5000 M, which must not help to pay a price in gold.
    for (const Case& c : cases) {
        // One number names the row in a failure: class 1 with 499 M traces as 1499, class 3 with
        // 5000 M and 59 G as 8059.
        SCOPED_TRACE(c.classIndex * 1000 + c.money + c.gold);
        // A new scene and profile per row, so a class bought in one row is not already owned in
        // the next.
        MenuScene s;
        s.Open();
        // The balance is stored after the first run and before the next Open, so the menu under
        // test starts with it.
        s.profile->SetInt("Money", c.money);
        s.profile->SetInt("Gold", c.gold);
        ManagerMenu& m = s.Open();
        // Emptied so that the "" expected after a successful buy shows that BuyClass wrote no
        // message.
        m.error->text.clear();
        m.DropdownUpdate(c.classIndex);
        ASSERT_TRUE(MenuScene::Shown(m.BuyClassObject));
        m.BuyClass();
        EXPECT_EQ(m.error->text, c.message);
        EXPECT_EQ(s.profile->GetInt("Money"), c.moneyAfter);
        EXPECT_EQ(s.profile->GetInt("Gold"), c.goldAfter);
        // Showing a class with DropdownUpdate does not choose it: after a refusal the stored class
        // is still 0, the one owned from the start.
        EXPECT_EQ(s.profile->GetInt("CurrentClass"), c.bought ? c.classIndex : 0);
        EXPECT_EQ(s.profile->GetText("ClassUnlocked").find("," + std::to_string(c.classIndex) + ",") != std::string::npos,
                  c.bought);
        EXPECT_EQ(MenuScene::Shown(m.BuyClassObject), !c.bought);
    }
}

TEST(MenuShop, AScopeNeedsItsGunAndIsStoredByItsIdForThatGun) {
    MenuScene s;
    s.Open();
    s.profile->SetInt("Money", 5000);
    ManagerMenu& m = s.Open();
    m.GunMoveRight(); // gun 1, not owned
    m.ScopeMoveRight();
    // The gun is checked ahead of the payment: 5000 M would cover the scope, yet the message is
    // about the gun and the balance stays whole.
    m.BuyScope();
    EXPECT_EQ(m.error->text, "Unlock gun first");
    EXPECT_EQ(s.profile->GetInt("Money"), 5000);

    m.GunMoveLeft(); // gun 0, owned; the gun step put the scope back to position 0
    EXPECT_EQ(m.currentScopeIndex, 0);
    EXPECT_FALSE(MenuScene::Shown(m.BuyScopeObject)) << "no scope is free";
    m.ScopeMoveRight();
    ASSERT_TRUE(MenuScene::Shown(m.BuyScopeObject));
    EXPECT_EQ(m.BuyScopeText->text, "Buy 300 M");
    m.BuyScope();
    // The two keys hold different numbers. The key ending in the gun's index, 0, lists the scope
    // by its position in the chooser, 1, while CurrentScope takes the id that ScopeRealIndex gives
    // for that position. Mixing them up would show another scope after a restart.
    EXPECT_EQ(s.profile->GetText("ScopeUnlocked0"), ",1");
    EXPECT_EQ(s.profile->GetInt("CurrentScope"), m.ScopeRealIndex[1]);
    EXPECT_EQ(m.currentScopeIndex, 1) << "reading the stored id back shows the bought scope";
    // 5000 - 300: the scope is paid for once, and the refused try before it cost nothing.
    EXPECT_EQ(s.profile->GetInt("Money"), 4700);
    EXPECT_FALSE(MenuScene::Shown(m.BuyScopeObject));
}

TEST(MenuLoadout, TheScopeChooserShowsOnlyForPrimaryGunsWithAMount) {
    MenuScene s;
    ManagerMenu& m = s.OpenAgain();
    m.OpenLoadout();
    // Twelve presses starting from gun 0. The one made at gun 11 has nowhere to go, which is what
    // the check after the loop relies on.
    for (int32_t gun = 0; gun <= 11; ++gun) {
        SCOPED_TRACE(gun);
        EXPECT_EQ(m.currentGunIndex, gun);
        EXPECT_EQ(MenuScene::Shown(m.ScopeInfo), gun < 8);
        m.GunMoveRight();
    }
    EXPECT_EQ(m.currentGunIndex, 11) << "the primary arrows stop at the slot's last gun";
    m.ChooseSecondary();
    EXPECT_EQ(m.currentGunIndex, 12);
    // Five presses from gun 12: three reach 15 and two more push against the end of the slot.
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(MenuScene::Shown(m.ScopeInfo));
        m.GunMoveRight();
    }
    EXPECT_EQ(m.currentGunIndex, 15);
    m.ChoosePrimary();
    // Gun 11, where the primary arrows stopped, has no chooser, so seeing it here means the slot
    // came back on a gun below 8.
    EXPECT_TRUE(MenuScene::Shown(m.ScopeInfo));
}

TEST(MenuLoadout, ASlotTheNextKitDoesNotFillKeepsTheGadgetItShowed) {
    MenuScene s;
    ManagerMenu& m = s.OpenAgain();
    // Two made-up kits replace the shipped table, so the expected texts do not depend on its
    // numbers. Kit 0 fills two gadget slots and kit 1 only one.
    m.classes.resize(2);
    m.classes[0] = {};
    m.classes[0].Grenade_Amount = 2;
    m.classes[0].AmmoBagAmount = 1;
    m.classes[1] = {};
    m.classes[1].Health = 130;
    m.classes[1].EMP_Amount = 3;
    m.DropdownUpdate(0);
    EXPECT_EQ(m.Ability1->text, "Grenade x2");
    EXPECT_EQ(m.Ability2->text, "Ammo Bag");
    EXPECT_EQ(m.Ability2Image->sprite, "Gadgets/Icons/AmmoBag") << "icons come from the mission controller";
    m.DropdownUpdate(1);
    EXPECT_EQ(m.Ability1->text, "EMP x3");
    // The EMP takes the first slot and nothing in kit 1 writes the second, so the ammo bag of kit
    // 0 is still standing there.
    EXPECT_EQ(m.Ability2->text, "Ammo Bag");
    EXPECT_EQ(m.Health->text, "Health: 130");
}

TEST(MenuLoadout, TheClassListColoursThePricesOfClassesNotOwned) {
    MenuScene s;
    ManagerMenu& m = s.OpenAgain();
    const Dropdown& d = *m.dropdown;
    ASSERT_EQ(d.options.size(), 5u);
    // Class 0 is owned from the first run and so carries no price; the others get theirs in a
    // colour tag, green for money and yellow for gold.
    EXPECT_EQ(d.options[0], "Gadget Kit #1");
    EXPECT_EQ(d.options[1], "Gadget Kit #2  <color=#03EC00>500M</color>");
    EXPECT_EQ(d.options[3], "Gadget Kit #4  <color=#FFE92E>60G</color>");
    // Choosing in the list shows that class; rebuilding the list on the way does not choose again.
    m.dropdown->SetValue(2);
    EXPECT_EQ(m.currentClassIndex, 2);
    EXPECT_EQ(d.value, 2);
    EXPECT_EQ(m.CurrentClassText->text, "Recon");
}

TEST(MenuReview, ThePromptReturnsFiveMissionsAfterItWasClosed) {
    MenuScene s;
    s.Open();
    s.profile->SetInt("GamesPlayed", 3);
    ManagerMenu& m = s.Open();
    ASSERT_TRUE(MenuScene::Shown(m.ReviewPage));
    m.CloseReview();
    // Closing takes five off the count, 3 - 5 = -2. The page needs more than 2, so five further
    // missions, from -2 to 3, bring it back.
    EXPECT_EQ(s.profile->GetInt("GamesPlayed"), -2);
    for (int played = -1; played <= 3; ++played) {
        s.profile->SetInt("GamesPlayed", played);
        EXPECT_EQ(MenuScene::Shown(s.Open().ReviewPage), played > 2) << played << " games";
    }
    // Goes through s.menu because the loop loaded the scene several times and `m` is from before
    // it. The last round stored 3 games, so the page is open here.
    s.menu->LeaveReview();
    EXPECT_EQ(s.profile->GetInt("Gold"), 50);
    EXPECT_FALSE(MenuScene::Shown(s.menu->ReviewPage));
    EXPECT_FALSE(MenuScene::Shown(s.Open().ReviewPage)) << "never again once reviewed";
}

TEST(MenuRedeem, ACodeCountsOnlyAsTheWholeTrimmedTextAndOnlyOnce) {
    MenuScene s;
    ManagerMenu& m = s.OpenAgain();
    // A witness for the wipe: it must survive a text that merely contains the code and be gone
    // after the exact one.
    s.profile->SetText("Name", "kept");
    // Clears the message first, so the returned text comes from this code alone and "" means that
    // the menu said nothing.
    auto redeem = [&](const char* text) {
        m.error->text.clear();
        m.RedeemInput->text = text;
        m.CodeRedeem();
        return m.error->text;
    };
    EXPECT_EQ(redeem("  OPERATORGIFT \n"), "Redeemed Code");
    EXPECT_EQ(m.currentMoney, 1000);
    EXPECT_EQ(m.currentGold, 100);
    EXPECT_EQ(s.profile->GetInt("OPERATORGIFT1"), 1);
    EXPECT_EQ(redeem("OPERATORGIFT"), "") << "a used code is ignored";
    EXPECT_EQ(m.currentMoney, 1000);

    // Containing a word or several codes is not being one.
    EXPECT_EQ(redeem("please dev-wipe-profile"), "Invalid Code");
    EXPECT_EQ(s.profile->GetText("Name"), "kept");
    EXPECT_EQ(redeem("serverapologymissedmission"), "Invalid Code");
    EXPECT_EQ(s.profile->GetInt("UsedRedeem"), 0);

    // Adds 3000 M and 300 G to the 1000 and 100 of the first gift. The joined codes above left
    // UsedRedeem at 0, so the one compensation was still to be had.
    EXPECT_EQ(redeem("missedmission"), "Redeemed Code");
    EXPECT_EQ(m.currentMoney, 4000);
    EXPECT_EQ(m.currentGold, 400);
    EXPECT_EQ(redeem("bigoutagesorry"), "") << "one compensation per profile";
    EXPECT_EQ(s.profile->GetInt("Money"), 4000);

    redeem("dev-hostiles-off");
    EXPECT_EQ(s.profile->GetInt("DisableEnemies"), 1);
    redeem("dev-hostiles-on");
    EXPECT_EQ(s.profile->GetInt("DisableEnemies"), 0);
    redeem("dev-wipe-profile");
    // Checked before the world steps, since the restarted menu writes its first-run keys into the
    // emptied store again.
    EXPECT_FALSE(s.profile->HasKey("Name"));
    EXPECT_FALSE(s.profile->HasKey("Money"));
    s.tw.Step(2);
    EXPECT_EQ(s.profile->GetText("GunsUnlocked"), ",0,,12,") << "the menu starts again as on a first run";
}

TEST(MenuStart, AnOperatorKeptAliveFromTheMissionIsGoneAtTheMenu) {
    MenuScene s;
    GameObject* kept = s.tw->CreateGameObject("Operator");
    // The component marks the operator, and the call below carries it over the scene load. Without
    // that call the load could remove it and the test would show nothing about the menu.
    kept->AddComponent<DontDestroyPlayer>();
    s.tw->DontDestroyOnLoad(*kept);
    // Unlike the raw pointer, the reference can be asked after the object is destroyed and then
    // gives null.
    Ref<GameObject> ref(kept);
    s.Open();
    s.tw.Step(1);
    EXPECT_FALSE(ref.get());
}

TEST(MenuPages, BackClosesWhatIsOnTopAndQuitsOnlyFromTheFirstPage) {
    MenuScene s;
    ManagerMenu& m = s.Open();
    ASSERT_TRUE(MenuScene::Shown(m.TutoialPage));
    m.Back();
    EXPECT_TRUE(MenuScene::Shown(m.MenuScreen));
    m.OpenLoadout();
    EXPECT_FALSE(MenuScene::Shown(m.MenuScreen));
    m.Back();
    EXPECT_TRUE(MenuScene::Shown(m.MenuScreen));
    EXPECT_FALSE(MenuScene::Shown(m.LoadoutScreen));
    // Asked before the last Back, so the quit seen afterwards can come from that press alone.
    EXPECT_FALSE(s.tw->quitRequested());
    m.Back();
    EXPECT_TRUE(s.tw->quitRequested());
}

TEST(MenuPages, AMessageShowsThePopUpForAWhileThenHidesIt) {
    MenuScene s;
    ManagerMenu& m = s.OpenAgain();
    ASSERT_TRUE(m.error.get() && m.error->transform().parent());
    // The message label's parent is what appears and disappears, so the test watches that object
    // and not the label.
    GameObject* popup = &m.error->transform().parent()->gameObject();
    s.tw.Step(2);
    EXPECT_FALSE(popup->activeSelf());
    m.DropdownUpdate(1);
    // The fresh profile holds 0 M and class 1 costs 500, so this buy is refused and leaves a
    // message.
    m.BuyClass();
    s.tw.Step(2);
    EXPECT_TRUE(popup->activeSelf());
    EXPECT_EQ(m.error->text, "Not Enough Money");
    s.tw.Step(150); // 3 s
    EXPECT_FALSE(popup->activeSelf());
}

TEST(MenuLoadout, TheClassListOpensScrolledToTheShownClass) {
    // Content 5 rows of 64, a viewport of 4: the scroll runs over one row's height.
    struct Case {
        int32_t index;
        float position;
    } cases[] = {{0, 1.0f}, {1, 0.0f}, {4, 0.0f}};
    // Traced for row 1: 320 / 5 is 64 a row, and 320 - 256 leaves 64 to scroll, so 1 - 64 / 64 =
    // 0, the bottom. Row 4 would come to -3 and is held at 0.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ManagerMenu::ScrollToRow(320, 5, c.index, 256), c.position) << c.index;
    EXPECT_FLOAT_EQ(ManagerMenu::ScrollToRow(640, 10, 3, 256), 1.0f - 192.0f / 384.0f);
    // Content and viewport are equally high, so there is no distance to divide by, and the answer
    // is 1, the top.
    EXPECT_EQ(ManagerMenu::ScrollToRow(256, 4, 3, 256), 1.0f) << "a list that fits does not scroll";

    MenuScene s;
    ManagerMenu& m = s.OpenAgain();
    m.DropdownUpdate(4);
    m.dropdown->Show();
    EXPECT_EQ(m.dropdown->firstVisible(), 1);
    // Rows run downwards while y grows upwards, so row 4 lies three row heights below row 1.
    EXPECT_EQ(m.dropdown->OptionRect(4).min.y, m.dropdown->OptionRect(1).min.y - 3 * m.dropdown->OptionRect(1).size.y);
}

TEST(MenuMissions, TheNightTickAndTheShownMapAreWhatStartWrites) {
    MenuScene s;
    ManagerMenu& m = s.OpenAgain();
    // The arrows stay within the listed maps.
    m.PrevMission();
    EXPECT_EQ(m.level_index, 0);
    // From map 0 it takes one press fewer than there are maps to reach the last; the remaining
    // three must change nothing.
    for (size_t i = 0; i < m.levelNames.size() + 2; ++i) m.NextMission();
    EXPECT_EQ(m.level_index, int32_t(m.levelNames.size()) - 1);
    EXPECT_EQ(s.profile->GetInt("CurrentLevelIndex"), m.level_index);
    while (m.level_index > 0) m.PrevMission();
    // The tick is flipped three times, 0 to 1 to 0 to 1, so StartMission below begins from a night
    // mission and has to keep it.
    m.ModeDropdown();
    EXPECT_EQ(s.profile->GetInt("NightMode"), 1);
    m.ModeDropdown();
    EXPECT_EQ(s.profile->GetInt("NightMode"), 0);
    m.ModeDropdown();
    s.profile->SetInt("QuickPlay", 1); // left from another launch
    m.StartMission();
    EXPECT_TRUE(MenuScene::Shown(m.MissionChosenScreen));
    EXPECT_EQ(MenuScene::Text(m.MissionChosenName), "Food Court");
    EXPECT_EQ(s.profile->GetInt("NightMode"), 1);
    EXPECT_EQ(s.profile->GetInt("Offline"), 1);
    EXPECT_EQ(s.profile->GetInt("QuickPlay"), 0);
    EXPECT_EQ(s.profile->GetInt("CurrentLevelIndex"), 0);
}

TEST(MenuMissions, AListedMapWithoutItsSceneSaysItIsComingSoonAndStartsNothing) {
    MenuScene s;
    ManagerMenu& m = s.OpenAgain();
    ASSERT_EQ(m.levelNames.size(), 10u) << "the maps of the level table, in level-index order";
    // One picture name checked by position: it ties the sprite list to the same level-index order
    // as the names.
    EXPECT_EQ(m.levelsprites[3], "Maps/Plane");
    int32_t missing = -1;
    for (size_t i = 0; i < m.levelNames.size() && missing < 0; ++i)
        if (!std::filesystem::exists(RepoDataDir() / "scenes" / (m.levelNames[i] + ".json"))) missing = int32_t(i);
    if (missing < 0) GTEST_SKIP() << "every listed map has its scene";
    while (m.level_index < missing) m.NextMission();
    m.StartMission();
    EXPECT_EQ(MenuScene::Text(m.error), "Coming Soon");
    EXPECT_TRUE(MenuScene::Shown(m.MenuScreen));
    EXPECT_FALSE(MenuScene::Shown(m.MissionChosenScreen));
    // Gives a scene load time to happen, had one been asked for. The same menu object afterwards
    // shows that none was.
    s.tw.Step(2);
    EXPECT_EQ(s.tw->FindObjectOfType<ManagerMenu>(), &m) << "no scene load";
}
