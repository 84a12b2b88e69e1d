// The shipped menu's lobby, headless on an in-memory profile: what each lobby button writes for the
// game scene's connection, the pages it shows, the room code a maker draws, the code and name fields,
// the region chooser, and the way back.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "frontend/ManagerMenu.h"
#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "platform/core/GameObject.h"
#include "platform/net/RoomService.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiText.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// The shipped menu on an in-memory profile. Tests call the button handlers on the menu directly,
// then read the profile and the labels to see what each one did.
struct Lobby {
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw{TestWorld::Options{3, true}};
    ManagerMenu* m = nullptr;

    Lobby() {
        RegisterGameTypes(tw.types());
        GameServiceOptions services;
        services.profile = profile.get();
        AddGameServices(tw.world(), std::move(services));
        // A returning player: the first run's prompt is behind them.
        for (int i = 0; i < 2; ++i) {
            // The second load uses the same profile and so finds what the first visit stored.
            auto loaded = tw.LoadScene(std::string("Menu"));
            EXPECT_TRUE(loaded.ok()) << loaded.FirstError();
            tw.Step(1);
        }
        // Looked up after the last load, because each load builds a new menu. A test that loads
        // the menu again has to look it up anew instead of using this pointer.
        m = tw->FindObjectOfType<ManagerMenu>();
    }
    // An unset reference counts as not shown, so a check that a page is shown also proves it is
    // wired.
    static bool Shown(const Ref<GameObject>& go) { return go.get() && go->activeInHierarchy(); }
    static std::string Text(const Ref<UiText>& t) { return t.get() ? t->text : "(none)"; }
    int Int(const char* key) const { return profile->GetInt(key); }
    std::string Str(const char* key) const { return profile->GetText(key); }
};

} // namespace

TEST(MenuLobby, TheMenuOpensOnAMissionAloneAndEachLobbyButtonWritesItsLaunch) {
    Lobby s;
    ManagerMenu& m = *s.m;
    EXPECT_EQ(Lobby::Text(m.TitleText), "Choose mission");
    EXPECT_TRUE(Lobby::Shown(m.CreateRoomPanel) && Lobby::Shown(m.CreateOptions));
    // Iterates over addresses so that the references are not copied.
    for (const auto* page : {&m.RegionOptions, &m.OnlineOptions, &m.JoinRoomObject, &m.CreateRoomMultiplayer})
        EXPECT_FALSE(Lobby::Shown(*page));

    m.OpenOnline();
    EXPECT_TRUE(Lobby::Shown(m.RegionOptions));
    EXPECT_FALSE(Lobby::Shown(m.CreateRoomPanel));
    m.Multiplayer();
    EXPECT_EQ(s.Int("Offline"), 0);
    EXPECT_TRUE(Lobby::Shown(m.OnlineOptions));
    EXPECT_FALSE(Lobby::Shown(m.RegionOptions));

    m.CreateRoom();
    // The code is drawn at random, so the label is compared with whatever was stored.
    const std::string code = s.Str("Code");
    EXPECT_EQ(s.Int("CreateRoom"), 1);
    EXPECT_EQ(s.Int("QuickPlay"), 0);
    EXPECT_EQ(s.Int("Offline"), 0);
    EXPECT_EQ(Lobby::Text(m.TitleText), "Create Room");
    EXPECT_EQ(Lobby::Text(m.Code), "Code :" + code);
    EXPECT_TRUE(Lobby::Shown(m.CreateRoomPanel) && Lobby::Shown(m.CreateRoomMultiplayer));
    EXPECT_FALSE(Lobby::Shown(m.JoinRoomObject));
    // Start makes the room on the shown map; the keys the button wrote stand.
    s.profile->SetInt("CurrentLevelIndex", 7);  // left from elsewhere
    m.ModeDropdown();
    m.StartMission();
    // The load is only requested at this point and no frame has run since, so the profile and the
    // menu can still be examined.
    EXPECT_TRUE(s.tw->SceneLoadPending());
    EXPECT_EQ(s.Int("Offline"), 0);
    EXPECT_EQ(s.Int("CreateRoom"), 1);
    // The 7 written above would still be here if starting the mission did not store the shown map.
    // The mode was switched once, hence NightMode is 1.
    EXPECT_EQ(s.Int("CurrentLevelIndex"), 0);
    EXPECT_EQ(s.Int("NightMode"), 1);
}

TEST(MenuLobby, JoiningTakesTheTypedDigitsAndPlaysTheRoomsMapNotTheShownOne) {
    Lobby s;
    ManagerMenu& m = *s.m;
    m.OpenOnline();
    m.Multiplayer();
    m.JoinRoom();
    EXPECT_EQ(s.Int("CreateRoom"), 0);
    EXPECT_EQ(s.Int("QuickPlay"), 0);
    EXPECT_EQ(Lobby::Text(m.TitleText), "Join Room");
    EXPECT_TRUE(Lobby::Shown(m.JoinRoomObject));
    EXPECT_FALSE(Lobby::Shown(m.CreateRoomPanel) || Lobby::Shown(m.CreateRoomMultiplayer));
    InputField& field = *m.CodeInput.get();
    // Anything that is not a digit is dropped from both the field and the stored code. 2345 comes
    // last because the rest of the test joins that room.
    for (const auto& [typed, kept] : {std::pair{"12a3", "123"}, {"-42", "42"}, {"2345", "2345"}}) {
        field.SetText(typed);
        EXPECT_EQ(field.text, kept) << typed;
        EXPECT_EQ(s.Str("Code"), kept) << typed;
    }
    // A joiner has no map of its own: even a map without a scene does not stop it.
    while (m.level_index + 1 < int32_t(m.levelNames.size())) m.NextMission();
    // The loop above has moved to the last map in the list, so this start must depend on the room
    // code and not on the shown map.
    m.StartMission();
    EXPECT_TRUE(s.tw->SceneLoadPending());
    EXPECT_EQ(Lobby::Text(m.MissionChosenName), "Room 2345");
    EXPECT_EQ(s.Str("Code"), "2345");
}

TEST(MenuLobby, QuickPlaySinglePlayerAndTheTutorialGoAtOnceOrBackToAMissionAlone) {
    {
        // Each block has its own lobby, so a pending load or a stored key from one launch cannot
        // affect the next.
        Lobby s;
        s.m->ServerUp();
        s.m->QuickPlay();
        EXPECT_EQ(s.Int("QuickPlay"), 1);
        EXPECT_EQ(s.Int("Offline"), 0);
        EXPECT_EQ(s.Str("Code"), "0000");
        // The region starts at 0 and ServerUp was called once.
        EXPECT_EQ(s.Int("Server"), 1);
        EXPECT_TRUE(s.tw->SceneLoadPending());
    }
    {
        Lobby s;
        ManagerMenu& m = *s.m;
        m.OpenOnline();
        m.Multiplayer();
        m.CreateRoom();
        // Called with a created room already set up, so it has to undo the online choices: Offline
        // goes back to 1, and no scene is requested yet.
        m.SinglePlayer();
        EXPECT_EQ(s.Int("QuickPlay"), 0);
        EXPECT_EQ(s.Int("Offline"), 1);
        EXPECT_EQ(Lobby::Text(m.TitleText), "Choose mission");
        EXPECT_TRUE(Lobby::Shown(m.CreateOptions));
        EXPECT_FALSE(Lobby::Shown(m.CreateRoomMultiplayer));
        EXPECT_FALSE(s.tw->SceneLoadPending());
    }
    {
        Lobby s;
        s.m->Tutorial();
        EXPECT_TRUE(s.tw->SceneLoadPending());
        EXPECT_EQ(s.Int("Offline"), 1);
        EXPECT_EQ(s.Int("QuickPlay"), 0);
        // The expected map depends on whether the tutorial scene exists in the data directory, so
        // the test holds either way.
        const bool built = std::filesystem::exists(RepoDataDir() / "scenes" / "Tutorial.json");
        EXPECT_EQ(s.Int("CurrentLevelIndex"), built ? 50 : 0) << "without its scene the tutorial is the first map";
    }
}

TEST(MenuLobby, AMakersCodeIsFourDigitsFrom1111To4998WhoseFirstPicksAnIdentifier) {
    Lobby s;
    // Codes are random, so many draws are made to give an out-of-range one a chance to appear.
    for (int i = 0; i < 400; ++i) {
        s.m->CreateRoom();
        const std::string code = s.Str("Code");
        ASSERT_EQ(code.size(), 4u) << code;
        const int n = std::stoi(code);
        ASSERT_TRUE(n >= 1111 && n <= 4998) << code;
        // Follows from the range above, but states what the connection needs: a first digit from 1
        // to 4 picks one of the code identifiers, never the quick play one.
        ASSERT_TRUE(code[0] >= '1' && code[0] <= '4') << code;
    }
}

TEST(MenuLobby, TheRegionStaysAmongTheThreeAndTheLabelFollowsItEachFrame) {
    Lobby s;
    ManagerMenu& m = *s.m;
    // Already at the lowest region, so going down must stay at 0 and not wrap round.
    m.ServerDown();
    EXPECT_EQ(m.serverIndex, 0);
    // The label is rewritten during a frame, so without this step it would still show the old
    // text.
    s.tw.Step(1);
    EXPECT_EQ(Lobby::Text(m.Server), "Asia");
    // Two calls reach index 2; the third is held there, which is why EU appears twice.
    for (const char* label : {"US", "EU", "EU"}) {
        m.ServerUp();
        s.tw.Step(1);
        EXPECT_EQ(Lobby::Text(m.Server), label);
    }
    EXPECT_EQ(s.Int("Server"), 2);
    // The next visit of the menu starts in the stored region.
    auto again = s.tw.LoadScene(std::string("Menu"));
    ASSERT_TRUE(again.ok());
    s.tw.Step(1);
    EXPECT_EQ(s.tw->FindObjectOfType<ManagerMenu>()->serverIndex, 2);
}

TEST(MenuLobby, ANameIsStoredTrimmedAndNoLongerThanTheTagShows) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The limit counts characters, not bytes: the accented text keeps 16 characters although each
    // É takes two bytes in UTF-8. Trimming also happens after the cut, since the first 16
    // characters of the fifth case end in three spaces.
    const Case cases[] = {{"  Hawk  ", "Hawk"}, {"Night Owl", "Night Owl"}, {"ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOP"},
                          {"Éclair Éclair Éclair", "Éclair Éclair Éc"}, {"fifteen chars    xyz", "fifteen chars"}, {"   ", ""}};
    for (const Case& c : cases) EXPECT_EQ(ManagerMenu::CleanName(c.typed, 16), c.stored) << c.typed;
    Lobby s;
    // Setting the text of the field is enough to store the cleaned name; no button has to be
    // pressed.
    s.m->NameInput.get()->SetText("  Kestrel One ");
    EXPECT_EQ(s.Str("Name"), "Kestrel One");
}

TEST(MenuLobby, BackWalksTheOnlinePagesBackToAMissionAlone) {
    Lobby s;
    ManagerMenu& m = *s.m;
    m.OpenOnline();
    m.Multiplayer();
    m.JoinRoom();
    // Each call goes up one page: join, online options, region, then the single mission.
    m.Back();
    EXPECT_TRUE(Lobby::Shown(m.OnlineOptions));
    m.Back();
    EXPECT_TRUE(Lobby::Shown(m.RegionOptions));
    m.Back();
    EXPECT_TRUE(Lobby::Shown(m.CreateRoomPanel));
    // Multiplayer had set Offline to 0, so returning to the first page must restore 1, or the next
    // mission would start online.
    EXPECT_EQ(s.Int("Offline"), 1);
    EXPECT_FALSE(s.tw->quitRequested());
    // With no page left to go back to, the same call asks to quit.
    m.Back();
    EXPECT_TRUE(s.tw->quitRequested());
}
