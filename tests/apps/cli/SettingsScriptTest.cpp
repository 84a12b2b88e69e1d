// The settings screen as a player works it, headless, by its buttons and fields: the choices are in
// the profile afterwards, and the next start mends the sensitivity that was typed as text.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CliRun.h"

using namespace kestrel;
using test::Kestrel;
using test::ProfileValue;

// Two runs share one profile directory. The first is driven by the script; the second gets no
// input, so whatever differs in the profile afterwards comes from starting up alone.
TEST(SettingsScript, AScriptedRunThroughTheSettingsPagesIsKeptAndTheNextStartMendsTheSensitivity) {
    test::TempDir tmp("kestrel-settings-script");
    const std::string profile = (tmp.path() / "profile").string();
    const auto script = tmp.path() / "script.jsonl", events = tmp.path() / "events.jsonl";
    // The stream is a temporary that closes at the end of this statement, so the whole script is
    // on disk before the program opens it. The times rise from 0.2 to 1.6, inside the run's 2
    // seconds; a step added past that would fall outside the run. The R key is pressed at 1.2 and
    // let go at 1.3, after TouchAttack and before SaveHUD, so the layout that gets saved already
    // holds the change.
    std::ofstream(script) << "{\"t\": 0.2, \"press\": \"CloseTutorialPrompt\"}\n"
                          << "{\"t\": 0.3, \"press\": \"OpenSettings\"}\n"
                          << "{\"t\": 0.4, \"press\": \"LowGraphics\"}\n"
                          << "{\"t\": 0.5, \"press\": \"UpdateShadows\"}\n"
                          << "{\"t\": 0.6, \"press\": \"HighRend\"}\n"
                          << "{\"t\": 0.7, \"type\": \"SensX\", \"text\": \"fast\"}\n"
                          << "{\"t\": 0.8, \"press\": \"ShowDisplayPage\"}\n"
                          << "{\"t\": 0.9, \"press\": \"WindowMode\"}\n"
                          << "{\"t\": 1.0, \"press\": \"ShowLayoutPage\"}\n"
                          << "{\"t\": 1.1, \"press\": \"TouchAttack\"}\n"
                          << "{\"t\": 1.2, \"control\": \"key:R\", \"value\": 1}\n"
                          << "{\"t\": 1.3, \"control\": \"key:R\", \"value\": 0}\n"
                          << "{\"t\": 1.4, \"press\": \"SaveHUD\"}\n"
                          << "{\"t\": 1.5, \"press\": \"CloseLayout\"}\n"
                          << "{\"t\": 1.6, \"press\": \"CloseSettings\"}\n";
    auto run = Kestrel("play --headless --seconds 2 --profile-dir " + profile + " --input " + script.string() +
                       " --events " + events.string());
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(ProfileValue(profile, "GFXSetting"), "0");
    EXPECT_EQ(ProfileValue(profile, "Shadows"), "1");
    EXPECT_EQ(ProfileValue(profile, "RenderDistance"), "2");
    // The text "fast" is no number and is kept as 0, the value the second run has to mend.
    EXPECT_EQ(ProfileValue(profile, "SensX"), "0");
    EXPECT_EQ(ProfileValue(profile, "WindowMode"), "1");
    // Compared with the default layout in the same profile, so the test needs no knowledge of how
    // a layout is written.
    EXPECT_NE(ProfileValue(profile, "HUDLayout1"), ProfileValue(profile, "DefaultHUD1")) << "Attack was grown";
    std::ifstream in(events);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("\"object\":\"SettingsScreen\""), std::string::npos) << "the screen's coming and going is logged";

    auto again = Kestrel("play --headless --seconds 0.5 --profile-dir " + profile);
    ASSERT_EQ(again.code, 0) << again.out;
    // The 0 left by the first run has become 3 with no settings page opened, while the shadows and
    // graphics choices below stay as they were.
    EXPECT_EQ(ProfileValue(profile, "SensX"), "3");
    EXPECT_EQ(ProfileValue(profile, "Shadows"), "1");
    EXPECT_EQ(ProfileValue(profile, "GFXSetting"), "0");
}
