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

// Determinism is judged from the printed state line: two runs with seed 4 must agree, and seed 5
// must differ, so a hash that ignored the seed would fail too.
TEST(Cli, HeadlessRunnerStepsTheSampleSceneAndIsDeterministic) {
    CliRun a = Kestrel("play --headless --scene Sample --seconds 3 --seed 4");
    ASSERT_EQ(a.code, 0) << a.out;
    // 3 simulated seconds at 50 fixed steps a second make 150.
    EXPECT_NE(a.out.find("150 fixed steps"), std::string::npos) << a.out;
    CliRun b = Kestrel("play --headless --scene Sample --seconds 3 --seed 4");
    CliRun c = Kestrel("play --headless --scene Sample --seconds 3 --seed 5");
    // Takes everything from the first "state " to the end of the output. If a run never printed
    // it, find gives npos and substr throws, which fails the test.
    auto hash = [](const std::string& s) { return s.substr(s.find("state ")); };
    EXPECT_EQ(hash(a.out), hash(b.out));
    EXPECT_NE(hash(a.out), hash(c.out));
}

TEST(Cli, UsageErrorsExitTwoAndHelpAndVersionExitZero) {
    EXPECT_EQ(Kestrel("play --frobnicate").code, 2);
    EXPECT_EQ(Kestrel("play --seconds -3").code, 2);
    EXPECT_EQ(Kestrel("dance").code, 2);
    CliRun v = Kestrel("--version");
    EXPECT_EQ(v.code, 0);
    EXPECT_NE(v.out.find("kestrel "), std::string::npos);
    EXPECT_EQ(Kestrel("--help").code, 0);
    // The command line itself is well formed here, so the failure belongs to the run and exits 1
    // rather than 2.
    CliRun missing = Kestrel("play --headless --scene NoSuchScene");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("NoSuchScene.json"), std::string::npos) << missing.out;
}

TEST(Cli, CheckPassesShippedDataAndNamesFileAndPointerOnABrokenCopy) {
    auto data = test::RepoDataDir();
    ASSERT_FALSE(data.empty());
    CliRun ok = Kestrel("check " + data.string());
    EXPECT_EQ(ok.code, 0) << ok.out;

    // The damage is done to a copy, so the shipped data stays as it is. Each ofstream below is a
    // temporary that closes at the end of its statement, so the files are complete before the
    // check reads them.
    test::TempDir tmp("kestrel-broken");
    std::filesystem::copy(data, tmp.path() / "data", std::filesystem::copy_options::recursive);
    std::ofstream(tmp.path() / "data/scenes/Sample.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Spinner", "speed": 3}]}]})";
    std::ofstream(tmp.path() / "data/resources/Samples/Beacon.json") << "{ not json";
    std::ofstream(tmp.path() / "data/ui/icons.json") << R"({"icons": {"Dot": [{"shape": "circle", "center": [0.5, 0.5]}]}})";
    CliRun bad = Kestrel("check " + (tmp.path() / "data").string());
    EXPECT_EQ(bad.code, 1);
    // The pointer counts from 0: first object, its first component, then the member.
    EXPECT_NE(bad.out.find("Sample.json: /objects/0/components/0/speed"), std::string::npos) << bad.out;
    // Text that does not parse has no member to point at, so the pointer is the root.
    EXPECT_NE(bad.out.find("Beacon.json: /: malformed JSON"), std::string::npos) << bad.out;
    // The circle was written without a radius, and the pointer names the absent member.
    EXPECT_NE(bad.out.find("icons.json: /icons/Dot/0/radius"), std::string::npos) << bad.out;
}

// Kestrel() makes a new profile for every call, so the launch keys can be read back by a second
// process only because each command is given the same --profile-dir.
TEST(Cli, PlayingAMapWritesTheLaunchKeysAndOpensTheGameScene) {
    test::TempDir profile("kestrel-cli-map");
    const std::string dir = " --profile-dir " + profile.path().string();
    CliRun run = Kestrel("play --headless --map 0 --night --seconds 1" + dir);
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find("Food Court (night) offline"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Game: "), std::string::npos) << run.out;
    for (const char* key : {"Offline", "NightMode"}) {
        CliRun get = Kestrel(std::string("profile get ") + key + dir);
        EXPECT_EQ(get.out.substr(0, 1), "1") << key << ": " << get.out;
    }
    EXPECT_EQ(Kestrel("play --headless --map 99" + dir).code, 2);  // no such map
    EXPECT_EQ(Kestrel("play --headless --night" + dir).code, 2);    // a night of no map
    EXPECT_EQ(Kestrel("play --headless --map 0 --scene Sample" + dir).code, 2);
}
