// The console from the command line: an input file's console lines at their times beside device
// input, --exec at the start, and what both leave in the event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "CliRun.h"

using namespace kestrel;
using test::Kestrel;

namespace {
// Drives the play command with small script files and judges each run by the event log it leaves.
// Each test writes its script with Write into its own temporary folder and runs the game to its
// end. The tests of accepted lines then pull one kind of event out of the log with Events, which
// keeps log order, so results can be matched to script lines by position. The last test looks only
// at exit codes and messages, since its runs are refused. A line in the log that is not a JSON
// object is passed over.
std::vector<nlohmann::json> Events(const std::filesystem::path& file, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j["kind"] == kind) out.push_back(j);
    }
    return out;
}

// The stream is a temporary that closes before Write returns, so a game started next reads the
// complete file.
void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }
} // namespace

TEST(PlayConsole, AnInputFileReadsFieldsAroundAShotPlacesTheOperatorAndSlowsTime) {
    test::TempDir tmp("kestrel-console-input");
    // Onto the start pad, which starts the mission; then, once the operator is on the map, a shot
    // between two readings of the magazine, and time at half speed.
    Write(tmp.path() / "in.jsonl", R"({"t": 0.5, "console": "get Manager.EnemiesKilled"}
{"t": 0.5, "console": "get Player.health"}
{"t": 1.0, "console": "tp 0 0.1 -75.6"}
{"t": 8.0, "console": "get Manager.GameStarted"}
{"t": 19.9, "console": "get GunScript.currentammo"}
{"t": 20.0, "control": "button:Fire1", "value": 1}
{"t": 20.1, "control": "button:Fire1", "value": 0}
{"t": 20.5, "console": "get GunScript.currentammo"}
{"t": 21.0, "console": "timescale 0.5"}
{"t": 22.0, "console": "get Manager.EnemiesKilled"}
{"t": 22.0, "console": "get Player.health"}
)");
    auto events = tmp.path() / "events.jsonl";
    auto run = Kestrel("play --headless --map 0 --seed 7 --seconds 2 --input " + (tmp.path() / "in.jsonl").string() +
                       " --events " + events.string());
    ASSERT_EQ(run.code, 0) << run.out;
    const auto lines = Events(events, "console");
    // The file has eleven lines, and the two that work the Fire1 button are device input, which
    // leaves nine console events. The count is asserted first because the loop below indexes by
    // position.
    ASSERT_EQ(lines.size(), 9u) << "the run goes on to the file's last line, past --seconds";
    const struct {
        const char* line;
        const char* answer;
        double t;
    } expected[] = {
        {"get Manager.EnemiesKilled", "0", 0.5},
        {"get Player.health", "100", 0.5},
        {"tp 0 0.1 -75.6", "operator at (0, 0.1, -75.6)", 1.0},
        {"get Manager.GameStarted", "true", 8.0},
        {"get GunScript.currentammo", "30", 19.9},
        {"get GunScript.currentammo", "29", 20.5},
        {"timescale 0.5", "time scale 0.5", 21.0},
        // The file's times count frames of the fixed step; at half speed a second of them is half a second of play.
        // The teammate beside the standing operator has fought the hall by then: it has dropped one
        // hostile, and the hall's fire found the operator too.
        {"get Manager.EnemiesKilled", "1", 21.5},
        {"get Player.health", "82", 21.5},
    };
    // Answers are compared as text in log order, so "30" and then "29" around the shot show that
    // exactly one round left the magazine.
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = lines[i];
        EXPECT_EQ(e["line"], expected[i].line) << i;
        EXPECT_EQ(e["answer"], expected[i].answer) << expected[i].line;
        EXPECT_EQ(e["ok"], true) << expected[i].line;
        EXPECT_EQ(e["from"], "input");
        // The logged time is play time, which parts from the file's time once the scale changes:
        // the line at 22.0 comes one file second after the slowdown at 21.0, so it is logged at
        // 21.0 + 1.0 * 0.5 = 21.5.
        EXPECT_NEAR(e["t"].get<double>(), expected[i].t, 1e-9) << expected[i].line;
    }
}

TEST(PlayConsole, ExecRunsAFileOfLinesAtTheStartAndTheLogJoinsTheEvents) {
    test::TempDir tmp("kestrel-console-exec");
    // The last line misspells Manager on purpose, to get a refusal that suggests the nearest name.
    Write(tmp.path() / "setup.txt", "# a comment, then a blank line\n\nget Manager.EnemiesKilled\nset Manger.EnemiesKilled 2\n");
    auto events = tmp.path() / "events.jsonl";
    auto run = Kestrel("play --headless --map 0 --seconds 0.1 --exec " + (tmp.path() / "setup.txt").string() +
                       " --events " + events.string() + " --events-log");
    // A console line that fails is answered and logged, but it does not fail the run.
    ASSERT_EQ(run.code, 0) << run.out;
    const auto lines = Events(events, "console");
    // Four lines in the file give two events: the comment and the blank line leave no trace.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["answer"], "0");
    EXPECT_EQ(lines[0]["from"], "exec");
    EXPECT_EQ(lines[1]["ok"], false);
    EXPECT_NE(lines[1]["answer"].get<std::string>().find("nearest: Manager"), std::string::npos) << lines[1];
    // The engine's own lines are there too, with their level; the console's warning among them.
    const auto logged = Events(events, "log");
    ASSERT_FALSE(logged.empty());
    bool warned = false;
    for (const auto& l : logged) {
        EXPECT_TRUE(l["level"] == "info" || l["level"] == "warning" || l["level"] == "error") << l;
        // The flag stays set once any warning quotes the misspelled name, wherever it falls among
        // the engine's lines.
        warned = warned || (l["level"] == "warning" && l["text"].get<std::string>().find("Manger") != std::string::npos);
    }
    EXPECT_TRUE(warned);
}

TEST(PlayConsole, MapLeavesTheSampleSceneForTheGameSceneWithTheLaunchKeysItWrote) {
    test::TempDir tmp("kestrel-console-map");
    // The second line is one that a headless run has to refuse, which shows that the refusal is
    // logged and the run still exits with 0.
    Write(tmp.path() / "go.txt", "map 3 night\nscreenshot shot.png\n");
    auto events = tmp.path() / "events.jsonl";
    auto run = Kestrel("play --headless --scene Sample --seconds 0.2 --exec " + (tmp.path() / "go.txt").string() +
                       " --events " + events.string());
    ASSERT_EQ(run.code, 0) << run.out;
    const auto lines = Events(events, "console");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["ok"], true) << lines[0];
    EXPECT_EQ(lines[1]["ok"], false) << "a headless run has no picture to take";
    std::vector<std::string> keys;
    // Each write is flattened to key=value, with the value as JSON text. A number therefore reads
    // CurrentLevelIndex=3, while a string would keep its quotes and not match.
    for (const auto& w : Events(events, "profile_write"))
        keys.push_back(w["key"].get<std::string>() + "=" + w["value"].dump());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "CurrentLevelIndex=3"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "NightMode=1"), keys.end());
    bool game = false;
    for (const auto& l : Events(events, "scene_loaded")) game = game || l["scene"] == "Game";
    EXPECT_TRUE(game);
}

TEST(PlayConsole, BadScriptsAndInputLinesAreRefusedWithTheirFileAndLine) {
    test::TempDir tmp("kestrel-console-bad");
    const struct {
        const char* text;
        const char* says;
    } rows[] = {
        {R"({"console": "get Player.health"})", "in.jsonl:1: a line needs its \"frame\" or its time \"t\""},
        {"{\"t\": 1, \"console\": 5}", "in.jsonl:1: \"console\" must be a console line"},
        {"{\"t\": 2, \"console\": \"help\"}\n{\"t\": 1, \"console\": \"help\"}", "in.jsonl:2: frames must not go back"},
        {R"({"t": -1, "console": "help"})", "\"t\" must be seconds"},
        {R"({"t": 1, "tap": "Start"})", "a line holds one of"},
    };
    for (const auto& row : rows) {
        Write(tmp.path() / "in.jsonl", row.text);
        auto run = Kestrel("play --headless --map 0 --input " + (tmp.path() / "in.jsonl").string());
        // Only a non-zero exit is asked for here; the message is what tells one refusal from
        // another.
        EXPECT_NE(run.code, 0) << row.text;
        EXPECT_NE(run.out.find(row.says), std::string::npos) << row.text << "\n" << run.out;
    }
    auto missing = Kestrel("play --headless --exec " + (tmp.path() / "nothing.txt").string());
    // A script that cannot be found gives exit code 2, the same as the bad flag combination below.
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.out.find("nothing.txt"), std::string::npos) << missing.out;
    auto orphan = Kestrel("play --headless --events-log");
    EXPECT_EQ(orphan.code, 2) << "--events-log needs --events";
}
