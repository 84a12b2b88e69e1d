// The mission report's JSON: the one text every reader of a run's outcome (report files, autoplay
// reports, sweeps comparing runs) sees, so its keys, their order and the spelling of every value are
// the contract.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mission/MissionReport.h"

using namespace kestrel;

namespace {

MissionReport NightRaid() {
    MissionReport r;
    r.level = 0;
    r.map = "Food Court";
    r.night = true;
    r.completed = true;
    r.hostilesNeutralized = 7;
    r.hostilesNeeded = 10;
    r.hostilesArrested = 3;
    r.intelCollected = 2;
    r.intelNeeded = 2;
    r.surrenderedKilled = 1;
    r.moneyEarned = 155;
    r.rank = "C";
    r.simulatedSeconds = 83.456;
    return r;
}

TEST(MissionReport, JsonHoldsEveryFactOnceInOneOrderWithTheNightAsABoolean) {
    EXPECT_EQ(MissionReportText(NightRaid()), R"({
  "level": 0,
  "map": "Food Court",
  "night": true,
  "completed": true,
  "hostiles_neutralized": 7,
  "hostiles_needed": 10,
  "hostiles_arrested": 3,
  "intel_collected": 2,
  "intel_needed": 2,
  "surrendered_killed": 1,
  "money_earned": 155,
  "rank": "C",
  "simulated_seconds": 83.46
}
)");
}

TEST(MissionReport, SimulatedSecondsPrintToAHundredthWhateverNoiseTheStepsLeftBehind) {
    struct Row {
        double seconds;
        const char* printed;
    };
    // Times summed from 0.02 s steps carry binary noise the printer would otherwise spell out.
    for (const Row& row : {Row{0.1 + 0.2, "0.3"}, Row{61.239999999999, "61.24"}, Row{599.999, "600.0"},
                           Row{12.0, "12.0"}, Row{0.004, "0.0"}}) {
        MissionReport r = NightRaid();
        r.simulatedSeconds = row.seconds;
        EXPECT_EQ(MissionReportJson(r)["simulated_seconds"].dump(), row.printed) << row.seconds;
    }
}

} // namespace
