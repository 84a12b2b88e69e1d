// kestrel play --report: the mission report file, merged with the autoplay operator's, and the exit codes.
#include <gtest/gtest.h>

#include "CliRun.h"

using namespace kestrel;
using test::Kestrel;

namespace {
// Looked up only in the report of a run that was not given up.
const char* const kMissionKeys[] = {"level", "map", "night", "completed", "hostiles_neutralized",
                                    "hostiles_needed", "intel_collected", "intel_needed", "surrendered_killed",
                                    "money_earned", "rank", "simulated_seconds"};
}

// The mission is still going after one second, so there is nothing to report: the run fails with a
// message, and no empty or partial file is left behind.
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
    // The operator may end the run with either code, and a report is expected with both.
    ASSERT_TRUE(run.code == 0 || run.code == 3) << run.out;
    auto j = test::ReadJson(file);
    ASSERT_TRUE(j.is_object()) << run.out;
    // Present in every autoplay report, even after giving up.
    for (const char* key : {"seed", "extracted", "gave_up", "state_hash", "money"})
        EXPECT_TRUE(j.contains(key)) << key << ": " << j.dump();
    if (j["gave_up"] == false) {
        for (const char* key : kMissionKeys) EXPECT_TRUE(j.contains(key)) << key << ": " << j.dump();
        EXPECT_EQ(j["map"], "Food Court");
        EXPECT_EQ(j["level"], 0);
        EXPECT_EQ(j["night"], false);
        // Two keys for one fact, one from each side of the merge, so they may not differ.
        EXPECT_EQ(j["completed"], j["extracted"]);
        EXPECT_EQ(j["money_earned"], j["money"]);
        // Recomputes the pay from the counts in the same report. For example 4 hostiles and 2
        // intel give 20 + 20 = 40, and completing adds 100 to make 140.
        const int paid = 5 * j["hostiles_neutralized"].get<int>() + 10 * j["intel_collected"].get<int>() +
                         (j["completed"] == true ? 100 : 0);
        EXPECT_EQ(j["money_earned"].get<int>(), paid) << j.dump();
    }
    // A report that cannot be written fails the run.
    auto unwritable = Kestrel("play --headless --autoplay --map 0 --seed 5 --time-limit 60 --report " +
                              (tmp.path() / "no/such/folder/report.json").string());
    // Only the path differs from the run above. The folders in it do not exist, and the failed
    // write must decide the exit code.
    EXPECT_EQ(unwritable.code, 1) << unwritable.out;
    EXPECT_NE(unwritable.out.find("cannot write the report"), std::string::npos) << unwritable.out;
}
