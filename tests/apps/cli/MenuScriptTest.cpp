// A player's first evenings, headless and by the menu's own buttons: a fresh profile opens the menu,
// the autoplay operator goes through it to Food Court and back with the pay and the daily missions
// advanced, and once enough is earned a script presses its way through the loadout to buy a class.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "CliRun.h"

using namespace kestrel;
using test::Kestrel;
using test::ProfileValue;

namespace {

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line, nullptr, false));
    return lines;
}

/// The first line of `kind` whose `key` is `value`, from `from` on; lines.end() when none.
std::vector<nlohmann::json>::const_iterator Find(const std::vector<nlohmann::json>& lines, const std::string& kind,
                                                 const std::string& key, const nlohmann::json& value,
                                                 std::vector<nlohmann::json>::const_iterator from) {
    return std::find_if(from, lines.end(), [&](const nlohmann::json& j) {
        return j["kind"] == kind && j.contains(key) && j[key] == value;
    });
}


/// The progress counted in the three stored daily missions ("index,progress,completed").
int DailyProgress(const std::string& dir) {
    int sum = 0;
    for (const char* key : {"Mission1", "Mission2", "Mission3"}) {
        const std::string text = ProfileValue(dir, key);
        const size_t a = text.find(','), b = text.find(',', a + 1);
        if (a != std::string::npos && b != std::string::npos) sum += std::stoi(text.substr(a + 1, b - a - 1));
    }
    return sum;
}

} // namespace

TEST(MenuScript, AFreshProfileGoesToFoodCourtAndBackThroughTheMenuAndPressesItsWayToAClass) {
    test::TempDir tmp("kestrel-menu-script");
    const std::string profile = (tmp.path() / "profile").string();
    const auto events = tmp.path() / "events.jsonl";

    // The first evening: the menu's first-run keys, Start, the mission, and back to the menu.
    auto first = Kestrel("play --headless --autoplay --seed 5 --time-limit 200 --profile-dir " + profile +
                         " --events " + events.string(), true);
    ASSERT_TRUE(first.code == 0 || first.code == 3) << first.err;
    auto report = nlohmann::json::parse(first.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << first.out;
    const std::vector<nlohmann::json> lines = ReadLines(events);
    auto menu = Find(lines, "scene_loaded", "scene", "Menu", lines.begin());
    ASSERT_NE(menu, lines.end());
    for (const auto& [key, value] : {std::pair<const char*, nlohmann::json>{"GunsUnlocked", ",0,,12,"},
                                     {"ClassUnlocked", ",0,"}, {"AllyUnlocked", ",0,"}, {"AdAvailable", 1}})
        EXPECT_NE(Find(lines, "profile_write", "key", key, lines.begin()), lines.end()) << key;
    EXPECT_NE(Find(lines, "ui_shown", "object", "TutoialPage", menu), lines.end()) << "a first run offers the tutorial";
    auto start = Find(lines, "ui_press", "object", "StartMission", menu);
    auto game = Find(lines, "scene_loaded", "scene", "Game", menu);
    ASSERT_NE(start, lines.end()) << first.err;
    ASSERT_LT(start, game);
    auto back = Find(lines, "scene_loaded", "scene", "Menu", game);
    ASSERT_NE(back, lines.end()) << "the run ends back at the menu:\n" << first.err;
    EXPECT_EQ(Find(lines, "scene_loaded", "scene", "Menu", back + 1), lines.end())
        << "leaving the mission loads the menu once, not again when the connection closes behind it";
    EXPECT_EQ(ProfileValue(profile, "Money"), std::to_string(report["money_earned"].get<int>()));
    EXPECT_GT(DailyProgress(profile), 0) << "the mission counted for the daily missions";

    // A few more missions, until the first class for sale is affordable.
    const int price = 500;
    for (int seed = 6; seed < 12 && std::stoi(ProfileValue(profile, "Money")) < price; ++seed) {
        auto run = Kestrel("play --headless --autoplay --time-limit 200 --seed " + std::to_string(seed) +
                           " --profile-dir " + profile, true);
        ASSERT_TRUE(run.code == 0 || run.code == 3) << run.err;
    }
    const int money = std::stoi(ProfileValue(profile, "Money"));
    ASSERT_GE(money, price) << "a handful of missions buys the first class";

    // The loadout page, one class to the right, and Buy: the class is owned and chosen.
    const auto script = tmp.path() / "shop.jsonl";
    std::ofstream(script) << "{\"t\": 0.5, \"press\": \"OpenLoadout\"}\n"
                          << "{\"t\": 1.0, \"press\": \"ClassMoveRight\"}\n"
                          << "{\"t\": 1.5, \"press\": \"BuyClass\"}\n";
    auto shop = Kestrel("play --headless --seconds 3 --input " + script.string() + " --profile-dir " + profile, true);
    ASSERT_EQ(shop.code, 0) << shop.err;
    EXPECT_EQ(ProfileValue(profile, "ClassUnlocked"), ",0,,1,");
    EXPECT_EQ(ProfileValue(profile, "CurrentClass"), "1");
    EXPECT_EQ(ProfileValue(profile, "Money"), std::to_string(money - price));
}
