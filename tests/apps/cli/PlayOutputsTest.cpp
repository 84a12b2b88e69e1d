// What kestrel play writes beside the game: the mission report (merged with the autoplay operator's), the event log.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "CliRun.h"

using namespace kestrel;
using test::Kestrel;

namespace {
const char* const kMissionKeys[] = {"level", "map", "night", "completed", "hostiles_neutralized",
                                    "hostiles_needed", "intel_collected", "intel_needed", "surrendered_killed",
                                    "money_earned", "rank", "simulated_seconds"};
}

TEST(PlayReport, ARunThatEndsBeforeTheReportWritesNothingAndExitsOne) {
    test::TempDir tmp("kestrel-report-none");
    auto file = tmp.path() / "report.json";
    auto run = Kestrel("play --headless --map 0 --seconds 1 --report " + file.string());
    EXPECT_EQ(run.code, 1) << run.out;
    EXPECT_NE(run.out.find("without a mission report"), std::string::npos) << run.out;
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(PlayReport, AutoplayKeepsOneFileWithTheMissionKeysAndItsOwn) {
    test::TempDir tmp("kestrel-report-autoplay");
    auto file = tmp.path() / "report.json";
    auto run = Kestrel("play --headless --autoplay --map 0 --seed 5 --time-limit 60 --report " + file.string());
    ASSERT_TRUE(run.code == 0 || run.code == 3) << run.out;
    auto j = test::ReadJson(file);
    ASSERT_TRUE(j.is_object()) << run.out;
    for (const char* key : {"seed", "extracted", "gave_up", "state_hash", "money"})
        EXPECT_TRUE(j.contains(key)) << key << ": " << j.dump();
    if (j["gave_up"] == false) {
        for (const char* key : kMissionKeys) EXPECT_TRUE(j.contains(key)) << key << ": " << j.dump();
        EXPECT_EQ(j["map"], "Food Court");
        EXPECT_EQ(j["level"], 0);
        EXPECT_EQ(j["night"], false);
        EXPECT_EQ(j["completed"], j["extracted"]);
        EXPECT_EQ(j["money_earned"], j["money"]);
        const int paid = 5 * j["hostiles_neutralized"].get<int>() + 10 * j["intel_collected"].get<int>() +
                         (j["completed"] == true ? 100 : 0);
        EXPECT_EQ(j["money_earned"].get<int>(), paid) << j.dump();
    }
    // A report that cannot be written fails the run.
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
    auto find = [&](const std::string& kind, const std::string& key, const nlohmann::json& value) {
        return std::find_if(lines.begin(), lines.end(), [&](const nlohmann::json& j) {
            return j["kind"] == kind && j.contains(key) && j[key] == value;
        });
    };
    auto launch = find("profile_write", "key", "CurrentLevelIndex");
    auto game = find("scene_loaded", "scene", "Game");
    auto map = find("scene_loaded", "scene", "Food Court");
    auto startRoom = find("mission_state", "stage", "start_room");
    ASSERT_NE(launch, lines.end());
    ASSERT_NE(game, lines.end());
    ASSERT_NE(map, lines.end());
    ASSERT_NE(startRoom, lines.end());
    // In the order they happened: the launch keys, the game scene, the controller, then its map.
    EXPECT_LT(launch, game);
    EXPECT_LT(game, startRoom);
    EXPECT_LT(game, map);
    EXPECT_EQ((*map)["buildIndex"], 2);
    // The operator's avatar tells the other peers which guns it carries.
    auto sent = find("rpc_sent", "method", "WeaponSetupRPC");
    ASSERT_NE(sent, lines.end());
    EXPECT_TRUE((*sent)["args"].is_array());
    EXPECT_EQ((*sent)["target"], "OthersBuffered");
}
