// The kestrel binary as a user runs it: exit codes and what it prints.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "CliRun.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace kestrel;

using test::CliRun;
using test::Kestrel;

// Runs a and b share seed 4 and must end in the same state, while c differs only in its seed and
// must not. The last check keeps the first honest: a hash that ignored the simulation would pass
// the equality alone.
TEST(Cli, HeadlessRunnerStepsTheSampleSceneAndIsDeterministic) {
    CliRun a = Kestrel("play --headless --scene Sample --seconds 3 --seed 4");
    ASSERT_EQ(a.code, 0) << a.out;
    // Three simulated seconds in 150 steps is a fixed step of 0.02 s, so a change of step length
    // has to change this number too.
    EXPECT_NE(a.out.find("150 fixed steps"), std::string::npos) << a.out;
    CliRun b = Kestrel("play --headless --scene Sample --seconds 3 --seed 4");
    CliRun c = Kestrel("play --headless --scene Sample --seconds 3 --seed 5");
    // Compares everything from "state " to the end of the output, standard error included, since
    // the streams are merged here. Without that word find gives npos and substr throws, which
    // fails the test rather than comparing nothing.
    auto hash = [](const std::string& s) { return s.substr(s.find("state ")); };
    EXPECT_EQ(hash(a.out), hash(b.out));
    EXPECT_NE(hash(a.out), hash(c.out));
}

TEST(Cli, UsageErrorsExitTwoAndHelpAndVersionExitZero) {
    EXPECT_EQ(Kestrel("dance").code, 2);
    CliRun v = Kestrel("--version");
    EXPECT_EQ(v.code, 0);
    EXPECT_NE(v.out.find("kestrel "), std::string::npos);
    EXPECT_EQ(Kestrel("--help").code, 0);
}

TEST(Cli, BadArgumentsSayWhatIsWrongInPlainWords) {
    struct Case {
        const char* args;
        const char* says;
    };
    // Each text is matched as a substring, so a row may stop where the message goes on to list
    // values. The seed rows sit on the edges of 64 unsigned bits: -5 is below the range and
    // 18446744073709551616 is 2^64, one past the largest value.
    const Case cases[] = {
        {"play --frobnicate", "Usage: play [OPTIONS]"},  // an unknown flag shows the command's usage
        {"play --headless --seconds -3", "--seconds: must be above 0"},
        {"play --headless --seconds 0", "--seconds: must be above 0"},
        {"play --headless --seed -5", "--seed: must be a whole number from 0 to 18446744073709551615"},
        {"play --headless --seed 18446744073709551616", "--seed: must be a whole number"},
        {"play --headless --room 1234 --region EU --port 0", "--port: must be a whole number from 1 to 65535"},
        {"play --headless --scene NoSuchScene", "there is no scene \"NoSuchScene\"; the scenes are: "},
        {"--data /no/such/kestrel/data play --headless", "--data /no/such/kestrel/data: there is no such folder"},
        {"play --headless --scene Sample --screenshot /tmp/kestrel-never.png", "--screenshot needs a window"},
        {"play --headless --region EU", "--region goes with --room, --quick-play or --lobby"},
        {"play --headless --quick-play --region Mars", "--region: Mars not in {Asia,US,EU}"},
        {"play --headless --quick-play --region EU --room 1234", "--room excludes --quick-play"},
        {"play --headless --autoplay --lobby join:12x4", "the lobby is quick, create or join:CODE, not \"join:12x4\""},
        {"play --headless --lobby quick", "--lobby requires --autoplay"},
    };
    for (const Case& c : cases) {
        CliRun run = Kestrel(c.args);
        EXPECT_EQ(run.code, 2) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
        // The message reads as a person writes a number, not as the parser's double limits.
        EXPECT_EQ(run.out.find("179769313486231570"), std::string::npos) << c.args;
    }
    // The table's row stops at "the scenes are: ", so this run checks that real names follow it.
    CliRun missing = Kestrel("play --headless --scene NoSuchScene");
    EXPECT_NE(missing.out.find("Food Court"), std::string::npos) << "the scenes there are are listed\n" << missing.out;
    // 2^64 - 1, the largest seed, is still accepted: one less than the value refused above.
    EXPECT_EQ(Kestrel("play --headless --scene Sample --seconds 1 --seed 18446744073709551615").code, 0);
}

TEST(Cli, AHeadlessRunStepsTheFramesItIsGivenInPlaceOfItsSeconds) {
    CliRun run = Kestrel("play --headless --scene Sample --seconds 5 --frames 30");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("Sample: 30 frames"), std::string::npos) << run.out;
}

TEST(Cli, CheckPassesShippedDataAndNamesFileAndPointerOnABrokenCopy) {
    auto data = test::RepoDataDir();
    ASSERT_FALSE(data.empty());
    CliRun ok = Kestrel("check " + data.string());
    EXPECT_EQ(ok.code, 0) << ok.out;

    // The damage is done to a copy, so the repository's data stays as it is for other tests.
    test::TempDir tmp("kestrel-broken");
    std::filesystem::copy(data, tmp.path() / "data", std::filesystem::copy_options::recursive);
    // Each temporary stream truncates its file and closes it at the end of the statement, so the
    // new text is on disk before the check runs.
    std::ofstream(tmp.path() / "data/scenes/Sample.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Spinner", "speed": 3}]}]})";
    std::ofstream(tmp.path() / "data/resources/Samples/Beacon.json") << "{ not json";
    std::ofstream(tmp.path() / "data/ui/icons.json") << R"({"icons": {"Dot": [{"shape": "circle", "center": [0.5, 0.5]}]}})";
    // Three files are broken at once and each must be named, so the check may not stop at the
    // first. The pointers count from zero, a file that does not parse is reported at its root, and
    // the circle's pointer names the radius it lacks. Bad data exits 1, where bad usage exits 2.
    CliRun bad = Kestrel("check " + (tmp.path() / "data").string());
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("Sample.json: /objects/0/components/0/speed"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("Beacon.json: /: malformed JSON"), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("icons.json: /icons/Dot/0/radius"), std::string::npos) << bad.out;
}

TEST(Cli, PlayingAMapWritesTheLaunchKeysAndOpensTheGameScene) {
    test::TempDir profile("kestrel-cli-map");
    // Every command here must name this folder: Kestrel() otherwise gives each call a fresh
    // profile, and the keys written by the play run would be gone when read back.
    const std::string dir = " --profile-dir " + profile.path().string();
    CliRun run = Kestrel("play --headless --map 0 --night --seconds 1" + dir);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("Food Court (night) offline"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Game: "), std::string::npos) << run.out;
    for (const char* key : {"Offline", "NightMode"}) {
        // Only the first character is compared, which leaves out the line end; empty output gives
        // an empty string and a plain mismatch.
        CliRun get = Kestrel(std::string("profile get ") + key + dir);
        EXPECT_EQ(get.out.substr(0, 1), "1") << key << ": " << get.out;
    }
    EXPECT_EQ(Kestrel("play --headless --map 99" + dir).code, 2);  // no such map
    EXPECT_EQ(Kestrel("play --headless --night" + dir).code, 2);    // a night of no map
    EXPECT_EQ(Kestrel("play --headless --map 0 --scene Sample" + dir).code, 2);
}
