// What kestrel play writes beside the game: the mission report (carried by the autoplay operator's), the event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "CliRun.h"

using namespace kestrel;
using test::Kestrel;

namespace {
// Checks what the play command leaves outside the game: the mission report, the event log and
// input recordings, along with its exit codes and messages. The key lists here fix the exact
// content and order of an autoplay report, which is a mission part followed by the operator's
// part. The event tests load the log into a vector and compare iterators, so an event's place in
// the file stands for when it happened. The recording test feeds one run's input to a second run
// and expects the same final state. Each test that writes files works in its own temporary folder.
const char* const kMissionKeys[] = {"level", "map", "night", "completed", "hostiles_neutralized",
                                    "hostiles_needed", "hostiles_arrested", "intel_collected", "intel_needed", "surrendered_killed",
                                    "money_earned", "rank", "simulated_seconds"};
/// What a run that ended before the report screen carries of the mission, as the operator last saw it.
const char* const kSeenKeys[] = {"level", "map", "night", "completed", "hostiles_neutralized", "hostiles_needed",
                                 "intel_collected", "intel_needed"};
// These keys follow the mission's part in every autoplay report. A run without the operator does
// not write them, which the replay test checks through state_hash.
const char* const kOperatorKeys[] = {"map_index", "seed", "extracted", "gave_up", "failure", "teammate", "state_hash"};

// Binary mode keeps line endings as they are, which the byte-for-byte comparison with standard
// output depends on.
std::string ReadText(const std::filesystem::path& file) {
    std::stringstream ss;
    ss << std::ifstream(file, std::ios::binary).rdbuf();
    return ss.str();
}
} // namespace

TEST(PlayReport, ARunThatEndsBeforeTheReportWritesNothingAndExitsOne) {
    test::TempDir tmp("kestrel-report-none");
    auto file = tmp.path() / "report.json";
    auto run = Kestrel("play --headless --map 0 --seconds 1 --report " + file.string());
    // One second of play cannot reach the report screen, so asking for a report turns the run into
    // a failure with exit code 1, and no file is created.
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.out.find("without a mission report"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(PlayReport, AutoplayPrintsAndWritesOneReportWithEachFactOnce) {
    struct Row {
        const char* limit;
        bool beforeTheReport; ///< gives up in the intro, long before the report screen
    };
    // The short limit must end before the report screen. The longer one may end either way, so its
    // checks follow what the report turns out to hold.
    for (const Row& row : {Row{"5", true}, Row{"60", false}}) {
        SCOPED_TRACE(std::string("--time-limit ") + row.limit);
        test::TempDir tmp("kestrel-report-autoplay");
        auto file = tmp.path() / "report.json";
        auto run = Kestrel(std::string("play --headless --autoplay --map 0 --seed 5 --time-limit ") + row.limit +
                               " --report " + file.string(),
                           true);
        // Both codes are accepted because either kind of ending still has to print and write a
        // full report.
        ASSERT_TRUE(run.code == 0 || run.code == 3) << run.out << run.err;
        const std::string written = ReadText(file);
        // The ordered type keeps keys as they stand in the file. Plain nlohmann::json would sort
        // them, and the order check below would then mean nothing.
        auto j = nlohmann::ordered_json::parse(written, nullptr, false);
        ASSERT_TRUE(j.is_object()) << run.out << run.err;
        // Progress and the log go to standard error, so `... | jq` reads the report.
        EXPECT_EQ(run.out, written) << "standard output is the file, byte for byte, and nothing else";
        EXPECT_NE(run.err.find("walking into the start room"), std::string::npos) << run.err;
        std::vector<std::string> expected;
        // A run that saw the report screen carries the mission's report first, as the mission wrote it.
        const bool hasMission = j.contains("rank");
        EXPECT_TRUE(hasMission || j["gave_up"] == true) << "a run that did not give up saw the report: " << j.dump();
        if (row.beforeTheReport) {
            EXPECT_FALSE(hasMission) << j.dump();
        }
        if (hasMission) expected.assign(std::begin(kMissionKeys), std::end(kMissionKeys));
        else expected.assign(std::begin(kSeenKeys), std::end(kSeenKeys));
        // The full form comes to 13 + 7 = 20 keys and the short one to 8 + 7 = 15.
        expected.insert(expected.end(), std::begin(kOperatorKeys), std::end(kOperatorKeys));
        std::vector<std::string> keys;
        for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
        // Comparing whole vectors catches a missing key, an extra key and a changed order at once.
        // A new report field therefore has to be added to the lists at the top, in its place.
        EXPECT_EQ(keys, expected) << j.dump();
        EXPECT_EQ(j["seed"], 5);
        EXPECT_EQ(j["map_index"], 0);
        if (row.beforeTheReport) {
            EXPECT_EQ(j["gave_up"], true);
            EXPECT_EQ(j["failure"], "time limit");
            EXPECT_NE(run.err.find("failed: time limit"), std::string::npos) << run.err;
        }
        // With or without the report screen, the report names the map and its counts.
        EXPECT_EQ(j["map"], "Food Court");
        EXPECT_EQ(j["level"], 0);
        EXPECT_EQ(j["night"], false);
        EXPECT_GT(j["hostiles_needed"].get<int>(), 0) << j.dump();
        EXPECT_EQ(j["completed"], j["extracted"]);
        // A failure is named exactly when the operator did not get out, so the field is null for
        // an extracted run and for no other.
        EXPECT_EQ(j["failure"].is_null(), j["extracted"] == true) << j.dump();
        // The short form has no money_earned, so the pay check applies only to runs that saw the
        // report screen.
        if (!hasMission) continue;
        // Pay is 5 for a neutralized hostile, 10 for a piece of intel and 100 for completing the
        // mission. With 12 hostiles and 2 pieces of intel in a completed run that makes 60 + 20 +
        // 100 = 180.
        const int paid = 5 * j["hostiles_neutralized"].get<int>() + 10 * j["intel_collected"].get<int>() +
                         (j["completed"] == true ? 100 : 0);
        EXPECT_EQ(j["money_earned"].get<int>(), paid) << j.dump();
    }
}

TEST(PlayReport, AnAutoplayReportThatCannotBeWrittenFailsTheRun) {
    test::TempDir tmp("kestrel-report-unwritable");
    // The folders in this path are never created, so opening the report must fail. The run then
    // exits with 1 whatever the mission's outcome was.
    auto unwritable = Kestrel("play --headless --autoplay --map 0 --seed 5 --time-limit 60 --report " +
                              (tmp.path() / "no/such/folder/report.json").string());
    EXPECT_EQ(unwritable.code, 1) << unwritable.out;
    EXPECT_NE(unwritable.out.find("cannot write the report"), std::string::npos) << unwritable.out;
}

TEST(PlayEvents, TheLogHasOneJsonLinePerEventFromTheFirstSceneOn) {
    test::TempDir tmp("kestrel-events");
    auto file = tmp.path() / "events.jsonl";
    auto run = Kestrel("play --headless --map 0 --seconds 1 --events " + file.string());
    ASSERT_EQ(run.code, 0) << run.out;
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(nlohmann::json::parse(line, nullptr, false));
        ASSERT_TRUE(lines.back().is_object()) << line;
        ASSERT_TRUE(lines.back()["t"].is_number()) << line;
    }
    // Gives the first matching event, or lines.end() when there is none. The key is tested before
    // it is read because indexing a const json by a missing key is undefined.
    auto find = [&](const std::string& kind, const std::string& key, const nlohmann::json& value) {
        return std::find_if(lines.begin(), lines.end(), [&](const nlohmann::json& j) {
            return j["kind"] == kind && j.contains(key) && j[key] == value;
        });
    };
    auto launch = find("profile_write", "key", "CurrentLevelIndex");
    auto game = find("scene_loaded", "scene", "Game");
    auto map = find("scene_loaded", "scene", "Food Court");
    auto startRoom = find("mission_state", "stage", "start_room");
    // Each iterator is asserted before it is compared or dereferenced: lines.end() would sort
    // after every real event and could pass an order check by accident.
    ASSERT_NE(launch, lines.end());
    ASSERT_NE(game, lines.end());
    ASSERT_NE(map, lines.end());
    ASSERT_NE(startRoom, lines.end());
    // In the order they happened: the launch keys, the game scene, the controller, then its map.
    EXPECT_LT(launch, game);
    // The start room and the map are each held to come after the game scene; their order between
    // themselves is not compared.
    EXPECT_LT(game, startRoom);
    EXPECT_LT(game, map);
    EXPECT_EQ((*map)["buildIndex"], 2);
    // The operator's avatar tells the other peers which guns it carries.
    auto sent = find("rpc_sent", "method", "WeaponSetupRPC");
    ASSERT_NE(sent, lines.end());
    EXPECT_TRUE((*sent)["args"].is_array());
    EXPECT_EQ((*sent)["target"], "OthersBuffered");
    // Network spawns name their resource path.
    auto spawned = find("net_spawn", "path", "Player");
    ASSERT_NE(spawned, lines.end());
    EXPECT_EQ((*spawned)["local"], true);
    EXPECT_GE((*spawned)["view"], 1000);
}

TEST(PlayInput, ARecordedRunPlaysBackToTheSameStateAndReport) {
    // The autoplay operator writes input as a person's devices do; its recording stands for one.
    test::TempDir tmp("kestrel-input");
    auto recording = tmp.path() / "input.jsonl";
    auto played = tmp.path() / "played.json", replayed = tmp.path() / "replayed.json";
    auto first = Kestrel("play --headless --autoplay --map 0 --seed 5 --time-limit 60 --record-input " +
                         recording.string() + " --report " + played.string());
    ASSERT_TRUE(first.code == 0 || first.code == 3) << first.out;
    auto original = test::ReadJson(played);
    ASSERT_TRUE(original.is_object()) << first.out;

    // The same map and seed are given again but without the operator, so the recorded file is the
    // only source of input.
    auto again = Kestrel("play --headless --map 0 --seed 5 --input " + recording.string() + " --report " +
                         replayed.string());
    const std::string hash = original["state_hash"];
    // The state line is checked even when the first run gave up, since the replay has to reach the
    // same state in either case.
    EXPECT_NE(again.out.find("state " + hash), std::string::npos) << "expected state " << hash << ":\n" << again.out;
    // Without "rank" the first run never saw the report screen, so its replay has no mission
    // report to write and cannot be expected to exit with 0.
    if (original.contains("rank")) {
        // Without the operator the report has only the mission's keys, and they match.
        EXPECT_EQ(again.code, 0) << again.out;
        auto report = test::ReadJson(replayed);
        ASSERT_TRUE(report.is_object()) << again.out;
        // The loop goes over the replay's keys, so the operator's extra keys in the first report
        // are not asked for.
        for (auto it = report.begin(); it != report.end(); ++it) EXPECT_EQ(original[it.key()], it.value()) << it.key();
        EXPECT_FALSE(report.contains("state_hash"));
    }

    // A damaged recording is refused with its line; recording while replaying is a usage error.
    std::ofstream(tmp.path() / "bad.jsonl") << "{\"frame\": 1, \"control\": \"key:W\", \"value\": 1}\n"
                                            << "{\"frame\": 2, \"control\": \"key:NoSuchKey\", \"value\": 1}\n";
    auto bad = Kestrel("play --headless --map 0 --input " + (tmp.path() / "bad.jsonl").string());
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("bad.jsonl:2: unknown key \"NoSuchKey\""), std::string::npos) << bad.out;
    // Neither a nor b has to exist, because the two flags are refused together as a usage error.
    EXPECT_EQ(Kestrel("play --headless --map 0 --input a --record-input b").code, 2);
}

TEST(PlayRoom, BadRoomUsageExitsTwoWithTheReason) {
    struct Case {
        const char* args;
        const char* says;
    };
    // Each case breaks one rule and is told apart by a word in the message: a room that is not all
    // digits, an unknown region, a room without a region, a region or --create without a room, and
    // a port above 65535.
    const Case cases[] = {
        {"--room 12a4 --region EU", "1 to 9 digits"},
        {"--room 1234 --region Mars", "Mars"},
        {"--room 1234", "--region"},
        {"--region EU", "--room"},
        {"--create", "--room"},
        {"--room 1234 --region EU --port 70000", "--port"},
    };
    for (const Case& c : cases) {
        auto run = Kestrel(std::string("play --headless ") + c.args);
        EXPECT_EQ(run.code, 2) << c.args << ": " << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << ": " << run.out;
    }
}

TEST(PlayInput, AScriptWorksTheMenuByNameAndTheEventLogShowsWhatItDid) {
    test::TempDir tmp("kestrel-script");
    auto script = tmp.path() / "script.jsonl", events = tmp.path() / "events.jsonl";
    // A fresh profile's menu opens with the tutorial prompt over it.
    std::ofstream(script) << "{\"t\": 0.5, \"press\": \"CloseTutorialPrompt\"}\n"
                          << "{\"t\": 1, \"press\": \"StartMission\"}\n";
    auto run = Kestrel("play --headless --seconds 2 --input " + script.string() + " --events " + events.string());
    ASSERT_EQ(run.code, 0) << run.out;
    std::vector<nlohmann::json> lines;
    std::ifstream in(events);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line, nullptr, false));
    // Unlike the lookup in the earlier event test, this one matches by prefix: rfind from position
    // 0 succeeds only when the text starts with the value, so "Start" would find "StartMission".
    // The string test comes first because get<std::string> throws on a number.
    auto find = [&](const std::string& kind, const std::string& key, const std::string& value) {
        return std::find_if(lines.begin(), lines.end(), [&](const nlohmann::json& j) {
            return j["kind"] == kind && j.contains(key) && j[key].is_string() &&
                   j[key].get<std::string>().rfind(value, 0) == 0;
        });
    };
    auto menu = find("scene_loaded", "scene", "Menu");
    auto daily = find("ui_text", "object", "DailyMission1");
    auto press = find("ui_press", "object", "StartMission");
    auto game = find("scene_loaded", "scene", "Game");
    ASSERT_NE(menu, lines.end()) << "a run without --map starts at the menu";
    ASSERT_NE(daily, lines.end()) << "the menu shows the daily missions";
    ASSERT_NE(press, lines.end());
    ASSERT_NE(game, lines.end());
    // The daily missions must be on screen before the press, and the press must come before the
    // game scene, which ties the scene change to the button.
    EXPECT_LT(menu, daily);
    EXPECT_LT(daily, press);
    EXPECT_LT(press, game);
    // The press is logged at exactly the time its script line gives, with no tolerance.
    EXPECT_EQ((*press)["t"], 1.0);

    // A line that cannot do what it says fails the run, naming the file, the line and why.
    std::ofstream(tmp.path() / "missing.jsonl") << "{\"t\": 0.5, \"press\": \"No Such Button\"}\n";
    auto missing = Kestrel("play --headless --seconds 1 --input " + (tmp.path() / "missing.jsonl").string());
    // A script that reads well but cannot be carried out fails while playing, so its message also
    // gives the time. The malformed line below is refused by file and line alone.
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.out.find("missing.jsonl:1: at 0.50 s, cannot press \"No Such Button\": there is no button or "
                               "toggle \"No Such Button\""),
              std::string::npos)
        << missing.out;
    std::ofstream(tmp.path() / "bad.jsonl") << "{\"t\": 0.5, \"type\": \"Code\"}\n";
    auto bad = Kestrel("play --headless --seconds 1 --input " + (tmp.path() / "bad.jsonl").string());
    EXPECT_EQ(bad.code, 1);
    EXPECT_NE(bad.out.find("bad.jsonl:1: \"text\" must be a text"), std::string::npos) << bad.out;
}
