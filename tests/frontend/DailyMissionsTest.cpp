// The daily missions through what a player sees: reports counted in play, the menu's panel paying
// a finished mission once, the stored texts, and fresh draws replacing what cannot be trusted.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "common/DailyMissionProgress.h"
#include "common/StoredDate.h"
#include "frontend/DailyMissionPanel.h"
#include "frontend/AdsManager.h"
#include "frontend/MissionManager.h"
#include "game/GameTypes.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/UiText.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using json = nlohmann::json;

namespace {

/// Kill 20 for 100 M, intel 5 for 10 G, a mission for 50 M, arrests 5 for 15 G: four, so a draw
/// leaves one out.
json Catalogue() {
    // The position in this array is the mission's index in the stored texts, and it differs from
    // missionType: the kill mission is index 0 with type 1, and the arrest mission is index 3 with
    // type 4. Reordering the rows would change the meaning of every stored text in these tests.
    return json::array({
        {{"missionDesc", "Neutralise 20 hostiles"}, {"missionType", 1}, {"progress_amountNeeded", 20}, {"reward", "100M"}},
        {{"missionDesc", "Collect 5 intel"}, {"missionType", 2}, {"progress_amountNeeded", 5}, {"reward", "10G"}},
        {{"missionDesc", "Finish a mission"}, {"missionType", 0}, {"progress_amountNeeded", 1}, {"reward", "50M"}},
        {{"missionDesc", "Arrest 5 hostiles"}, {"missionType", 4}, {"progress_amountNeeded", 5}, {"reward", "15G"}},
    });
}

// Both the game scene and the menu contain this object, which lets the tests check that only one
// tracker survives a scene change.
json Tracker() {
    return {{"name", "Daily Missions"}, {"components", {{{"type", "MissionManager"}, {"allmissions", Catalogue()}}}}};
}

// The id doubles as the name, so a label can be wired by reference and also looked up by name.
json Label(const std::string& id) {
    return {{"id", id}, {"name", id}, {"components", {{{"type", "RectTransform"}}, {{"type", "UiText"}}}}};
}

/// The menu: the tracker, the panel with its six labels and the advert controller with the day countdown.
json Menu() {
    // Each value starting with # refers to the id of a label added as a child below; a label left
    // out there would leave the reference with nothing to point to.
    json panel = {{"name", "Panel"},
                  {"components",
                   {{{"type", "RectTransform"}},
                    {{"type", "DailyMissionPanel"}, {"mission1", "#m1"}, {"mission2", "#m2"}, {"mission3", "#m3"},
                     {"mission1_Reward", "#r1"}, {"mission2_Reward", "#r2"}, {"mission3_Reward", "#r3"}},
                    {{"type", "AdsManager"}, {"IsMenu", true}, {"DailyMissionTimer", "#countdown"}}}},
                  {"children", json::array()}};
    for (const char* id : {"m1", "m2", "m3", "r1", "r2", "r3", "countdown"}) panel["children"].push_back(Label(id));
    return json{{"objects", {Tracker(), {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", {panel}}}}}};
}

// Keeps one profile and one world across game and menu scenes. The service holds a reference to
// the profile, so the profile is declared first and outlives the world.
struct DailyWorld {
    std::unique_ptr<ProfileStore> profile = ProfileStore::CreateInMemory();
    TestWorld tw;
    DailyWorld() {
        RegisterGameTypes(tw.types());
        tw->AddService<ProfileStoreService>(*profile);
    }
    void Load(const json& scene, const std::string& name) {
        auto r = tw.LoadScene(scene, name);
        // A fatal assertion returns from this function only, and the calling test carries on.
        ASSERT_TRUE(r.ok()) << r.FirstError();
        tw.Step();
    }
    /// A game scene: its own copy of the tracker and nothing else.
    void LoadGame() { Load(json{{"objects", {Tracker()}}}, "Game"); }
    void LoadMenu() { Load(Menu(), "Menu"); }
    MissionManager& missions() { return *MissionManager::Find(tw.world()); }
    std::string Text(const std::string& name) { return tw->Find(name)->GetComponent<UiText>()->text; }
    /// Stored missions, halfway through their day (a timer that ran out would draw new ones).
    void Store(const char* m1, const char* m2, const char* m3) {
        // The timer and the date have to be stored together: the time since the date is taken off
        // the timer, so with an old date the day would run out and the stored missions would be
        // replaced. 40000 is a little under half of 86400 seconds.
        profile->SetFloat("timerDailies", 40000.0f);
        profile->SetText("StoredDate", FormatStoredDate(std::chrono::system_clock::now()));
        profile->SetText("Mission1", m1);
        profile->SetText("Mission2", m2);
        profile->SetText("Mission3", m3);
    }
    int Count(const std::string& name) {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        tw->VisitObjects([&](GameObject& go) { n += go.name == name; });
        return n;
    }
};

} // namespace

TEST(DailyMissions, AKillMissionAtNineteenOfTwentyCountsTwoKillsAsOneAndPaysOnceInTheMenu) {
    DailyWorld w;
    // A stored text is catalogue index, progress, paid flag. So slot 1 is the kill mission at 19
    // of 20, slot 2 intel at 0, and slot 3 arrests at 2, none of them paid.
    w.Store("0,19,0", "1,0,0", "3,2,0");
    w.profile->SetInt("Money", 7);
    w.LoadGame();
    // The first kill takes 19 to 20 and the second is dropped at the goal. The arrest report moves
    // only slot 3, from 2 to 3.
    CompleteDailyMission(w.tw.world(), DailyMissionType::Kill);
    CompleteDailyMission(w.tw.world(), DailyMissionType::Kill);
    CompleteDailyMission(w.tw.world(), DailyMissionType::Arrest);
    // The flag is still 0: reaching the goal in play marks nothing as paid, and that is how the
    // menu knows it has to pay.
    EXPECT_EQ(w.profile->GetText("Mission1"), "0,20,0") << "progress stops at the goal";
    EXPECT_EQ(w.profile->GetText("Mission3"), "3,3,0");
    EXPECT_EQ(w.profile->GetInt("Money"), 7) << "paid in the menu, not in play";

    w.LoadMenu();
    EXPECT_EQ(w.Count("Daily Missions"), 1) << "the game scene's tracker lives on; the menu's copy went";
    // 7 + 100 from the 100M reward. The flag then turns to 1 in the stored text, which blocks a
    // second payment.
    EXPECT_EQ(w.profile->GetInt("Money"), 107);
    EXPECT_EQ(w.profile->GetText("Mission1"), "0,20,1");
    EXPECT_EQ(w.Text("m1"), "Neutralise 20 hostiles (20/20)");
    EXPECT_EQ(w.Text("r1"), "<color=#BCEEBF>Completed</color>");
    EXPECT_EQ(w.Text("m2"), "Collect 5 intel (0/5)");
    EXPECT_EQ(w.Text("r2"), "<color=#FFF079>+10G</color>");
    EXPECT_EQ(w.Text("m3"), "Arrest 5 hostiles (3/5)");

    // A full round trip through a game scene, so the paid flag has to survive a scene change and
    // not just a redraw of the panel.
    w.LoadGame();
    w.LoadMenu();
    EXPECT_EQ(w.profile->GetInt("Money"), 107) << "a second visit pays nothing more";
    EXPECT_EQ(w.Text("r1"), "<color=#BCEEBF>Completed</color>");
}

TEST(DailyMissions, AGoldMissionPaysGoldAndTheRewardLabelsTakeTheCurrencysColour) {
    struct Row {
        const char* reward;
        int32_t completed;
        const char* label;
    };
    // The reward's last letter picks the colour and the flag picks the text, so a completed
    // mission keeps the colour of its currency.
    for (const Row& r : {Row{"100M", 0, "<color=#BCEEBF>+100M</color>"}, Row{"100M", 1, "<color=#BCEEBF>Completed</color>"},
                         Row{"10G", 0, "<color=#FFF079>+10G</color>"}, Row{"10G", 1, "<color=#FFF079>Completed</color>"}})
        EXPECT_EQ(DailyMissionPanel::GetRewardNew(r.reward, r.completed), r.label) << r.reward << " " << r.completed;

    DailyWorld w;
    // Intel stands at its goal of 5 but unpaid, so opening the menu is enough to pay it.
    w.Store("1,5,0", "0,0,0", "2,0,0");
    w.LoadMenu();
    EXPECT_EQ(w.profile->GetInt("Gold"), 10);
    EXPECT_EQ(w.profile->GetInt("Money"), 0);
    EXPECT_EQ(w.Text("r1"), "<color=#FFF079>Completed</color>");
}

TEST(DailyMissions, AMissionDrawnAgainStartsFromNothingAndPaysAgain) {
    DailyWorld w;
    // The final 1 in each text marks the reward as paid, so the menu must leave the money at zero
    // although every goal is reached.
    w.Store("0,20,1", "1,5,1", "2,1,1");  // all three paid
    w.LoadMenu();
    EXPECT_EQ(w.profile->GetInt("Money"), 0);
    // Four in the catalogue, three drawn: at least two of the paid ones come back.
    w.missions().GetNewMissions();
    std::set<int32_t> drawn;
    for (int slot = 0; slot < 3; ++slot) {
        const Mission* m = w.missions().Current(slot);
        ASSERT_NE(m, nullptr);
        // Collected in a set, so a mission drawn twice would make it smaller than three.
        drawn.insert(w.missions().currentMissions[size_t(slot)]);
        EXPECT_EQ(m->progress, 0) << m->missionDesc;
        EXPECT_EQ(m->completed, 0) << m->missionDesc;
        // The draw is written straight to the profile as index,0,0. Slots count from zero and keys
        // from one, so slot 0 is Mission1.
        EXPECT_EQ(w.profile->GetText(std::string("Mission") + char('1' + slot)),
                  std::to_string(w.missions().currentMissions[size_t(slot)]) + ",0,0");
    }
    EXPECT_EQ(drawn.size(), 3u) << "three distinct missions";
    EXPECT_EQ(w.Text("r1").find("Completed"), std::string::npos) << "the panel shows the new draw";
}

TEST(DailyMissions, AStoredTextThatIsNotThreeMissionsOfTheCatalogueGivesAFreshDraw) {
    struct Row {
        const char* slot2;
        const char* why;
    };
    const Row rows[] = {
        {"1,x,0", "not a number"},      {"1,2", "two numbers"},         {"", "empty"},
        {"9,0,0", "no such mission"},   {"-1,0,0", "negative index"},   {"1,6,0", "beyond the goal of 5"},
        {"1,-1,0", "negative progress"}, {"1,0,2", "flag neither 0 nor 1"}, {"0,3,0", "the mission of slot 1 again"},
    };
    for (const Row& r : rows) {
        DailyWorld w;
        // Slots 1 and 3 are valid, so slot 2 alone causes the new draw. The row 0,3,0 is well
        // formed but names the mission already in slot 1.
        w.Store("0,4,0", r.slot2, "3,0,0");
        // Must exist before the scene loads, because the message about the bad slot is logged
        // during loading.
        LogCapture log;
        w.LoadGame();
        EXPECT_EQ(log.Count("Mission2"), 1) << r.why;
        std::set<int32_t> drawn;
        for (int slot = 0; slot < 3; ++slot) {
            const Mission* m = w.missions().Current(slot);
            ASSERT_NE(m, nullptr) << r.why;
            drawn.insert(w.missions().currentMissions[size_t(slot)]);
            // Slot 1 was stored with progress 4, so zero everywhere shows that one bad slot
            // discards all three missions, not just itself.
            EXPECT_EQ(m->progress, 0) << r.why;
        }
        EXPECT_EQ(drawn.size(), 3u) << r.why;
        // A fresh draw reads index,0,0 with an index from 0 to 3, which no row matches, so the
        // comparison cannot fail by chance.
        EXPECT_NE(w.profile->GetText("Mission2"), r.slot2) << r.why << ": the draw is stored";
    }
}

TEST(DailyMissions, AFreshProfileDrawsAndTheDayTimerDrawsAgainWhenItRunsOut) {
    DailyWorld w;
    w.LoadMenu();
    ASSERT_TRUE(w.profile->HasKey("Mission1"));
    // A fresh profile has no time left, so the first frame starts the day and stores it at once.
    auto* timer = w.tw->FindObjectOfType<AdsManager>();
    // The profile was empty, so the full day comes from the timer starting over in the loading
    // frame.
    EXPECT_NEAR(timer->timer_dailies, AdsManager::kDay, 1.0f);
    EXPECT_NEAR(w.profile->GetFloat("timerDailies"), AdsManager::kDay, 1.0f);
    EXPECT_FALSE(w.profile->GetText("StoredDate").empty());
    w.tw.RunFor(1.1f);
    EXPECT_EQ(w.Text("countdown"), "23:59:59");
    w.tw.RunFor(20.0f);
    // 21.12 is 0.02 from the load, 1.1 and 20. Near 86400 a float moves in steps of 1/128 second,
    // so subtracting 0.02 from a plain float would take off 3/128, about 0.0234. Over these 1056
    // frames that would remove 24.75 seconds, far outside the tolerance.
    EXPECT_NEAR(timer->timer_dailies, AdsManager::kDay - 21.12f, 0.05f) << "a day of 20 ms steps lasts a day";

    // One report for each catalogue entry, so whichever three were drawn now have progress. Zero
    // progress afterwards then proves that a new draw took place.
    CompleteDailyMission(w.tw.world(), DailyMissionType::Kill);
    CompleteDailyMission(w.tw.world(), DailyMissionType::IntelCollected);
    CompleteDailyMission(w.tw.world(), DailyMissionType::MissionEnded);
    CompleteDailyMission(w.tw.world(), DailyMissionType::Arrest);
    // Less than one 20 ms step, so the day ends within the next two frames.
    timer->timer_dailies = 0.01f;
    w.tw.Step(2);
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(w.missions().Current(slot)->progress, 0) << "a new day, new missions";
    EXPECT_GT(timer->timer_dailies, AdsManager::kDay - 1.0f);
    EXPECT_EQ(w.Text("countdown"), "00:00:00") << "the instant of the refresh: a whole day, and days are not shown";
    w.tw.RunFor(1.0f);
    EXPECT_EQ(w.Text("countdown"), "23:59:59");
}

TEST(DailyMissions, TheDayTimerCountsTheTimeTheGameWasClosed) {
    DailyWorld w;
    const auto twoHoursAgo = std::chrono::system_clock::now() - std::chrono::hours(2);
    w.profile->SetText("StoredDate", FormatStoredDate(twoHoursAgo));
    w.profile->SetFloat("timerDailies", 10000.0f);
    w.LoadMenu();
    // 10000 less two hours leaves 2800, with five seconds of slack for the time the test itself
    // takes.
    EXPECT_NEAR(w.tw->FindObjectOfType<AdsManager>()->timer_dailies, 10000.0f - 7200.0f, 5.0f);
    // The label was written before this frame's 0.02 seconds came off the timer, so they are added
    // back for the comparison.
    EXPECT_EQ(w.Text("countdown"), AdsManager::FormatCountdown(w.tw->FindObjectOfType<AdsManager>()->timer_dailies + 0.02f));

    struct Row {
        double seconds;
        const char* text;
    };
    // Whole days are dropped and fractions cut off: 90061 is a day plus 3661 seconds and reads
    // 01:01:01, as 3661 does. Negative time shows as zero.
    for (const Row& r : {Row{86400.0, "00:00:00"}, Row{86399.5, "23:59:59"}, Row{3661.0, "01:01:01"}, Row{0.0, "00:00:00"},
                         Row{-3.0, "00:00:00"}, Row{90061.0, "01:01:01"}})
        EXPECT_EQ(AdsManager::FormatCountdown(r.seconds), r.text) << r.seconds;
}
