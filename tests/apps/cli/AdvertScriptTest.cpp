// The menu's advert offer worked by a script, headless, once for each way the local adverts can go
// (--ads), and the cool-down across two runs with the clock moved between them (--clock-offset).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CliRun.h"

using namespace kestrel;
using test::Kestrel;
using test::ProfileValue;

namespace {


/// The menu's message pop-ups and advert events of an event log, in order, as "kind:text" lines.
std::string AdvertLines(const std::filesystem::path& file) {
    std::string lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j["kind"] == "menu_message") lines += "message:" + j["text"].get<std::string>() + "\n";
        else if (j["kind"] == "advert" && j["event"] != "initialised" && j["event"] != "loaded")
            lines += "advert:" + j["event"].get<std::string>() + "\n";
    }
    return lines;
}

} // namespace

TEST(AdvertScript, TheGoldOfferPaysOnlyAnAdvertWatchedToItsEndAndEachFailureSaysWhy) {
    struct Row {
        const char* mode;
        const char* gold;
        const char* left;
        const char* lines;
    };
    test::TempDir tmp("kestrel-advert-script");
    const auto script = tmp.path() / "gold.jsonl";
    // After the first advert has had its time to load.
    std::ofstream(script) << "{\"t\": 2.0, \"press\": \"WatchGoldAd\"}\n"
                          << "{\"t\": 2.2, \"press\": \"AdYesButton\"}\n";
    for (const Row& r : {Row{"ok", "10", "4", "advert:shown\nadvert:reward\nadvert:closed\n"},
                         Row{"closed-early", "0", "5", "advert:shown\nadvert:closed\n"},
                         Row{"fail", "0", "5", "advert:show_failed\nmessage:Ad Unavailable, try again\n"},
                         Row{"never-loads", "0", "5", "message:Ad Unavailable, try again\n"}}) {
        const std::string profile = (tmp.path() / r.mode).string();
        const auto events = tmp.path() / (std::string(r.mode) + ".jsonl");
        auto run = Kestrel("play --headless --seconds 4 --input " + script.string() + " --ads " + r.mode +
                           " --profile-dir " + profile + " --events " + events.string(), true);
        ASSERT_EQ(run.code, 0) << r.mode << "\n" << run.err;
        EXPECT_EQ(ProfileValue(profile, "Gold"), r.gold) << r.mode;
        EXPECT_EQ(ProfileValue(profile, "AdAvailable"), r.left) << r.mode;
        EXPECT_EQ(AdvertLines(events), r.lines) << r.mode;
    }
    auto bad = Kestrel("play --headless --seconds 1 --ads sometimes", true);
    EXPECT_EQ(bad.code, 2) << bad.err;
}

TEST(AdvertScript, ACoolDownStoredInOneRunRunsOutOverTheHoursTheClockMovesBeforeTheNext) {
    test::TempDir tmp("kestrel-advert-clock");
    const std::string profile = (tmp.path() / "profile").string();
    // A first run stores the timers; the window is then used up, four hours of cool-down left.
    ASSERT_EQ(Kestrel("play --headless --seconds 6 --profile-dir " + profile, true).code, 0);
    for (const auto& [key, value] : {std::pair<const char*, const char*>{"AdAvailable", "0"}, {"adTimer", "14400"}})
        ASSERT_EQ(Kestrel("profile --profile-dir " + profile + " set " + key + " " + value, true).code, 0) << key;

    ASSERT_EQ(Kestrel("play --headless --seconds 6 --clock-offset 3 --profile-dir " + profile, true).code, 0);
    EXPECT_EQ(ProfileValue(profile, "AdAvailable"), "0") << "three hours of four: still cooling down";
    const double left = std::stod(ProfileValue(profile, "adTimer"));
    EXPECT_NEAR(left, 3600.0, 30.0);

    // The clock stands three hours ahead already; two more end the cool-down.
    ASSERT_EQ(Kestrel("play --headless --seconds 6 --clock-offset 5 --profile-dir " + profile, true).code, 0);
    EXPECT_EQ(ProfileValue(profile, "AdAvailable"), "5");
}
