/*
 * Turns a finished mission's report into JSON, and that JSON into text.
 */
#include "mission/MissionReport.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace kestrel {

// Keys come out in the order they are assigned here, because ordered_json keeps insertion order.
// Seconds are rounded to hundredths: 12.3456 becomes 1234.56, then 1235, then 12.35.
nlohmann::ordered_json MissionReportJson(const MissionReport& r) {
    nlohmann::ordered_json j;
    j["level"] = r.level;
    j["map"] = r.map;
    j["night"] = r.night;
    j["completed"] = r.completed;
    j["hostiles_neutralized"] = r.hostilesNeutralized;
    j["hostiles_needed"] = r.hostilesNeeded;
    j["hostiles_arrested"] = r.hostilesArrested;
    j["intel_collected"] = r.intelCollected;
    j["intel_needed"] = r.intelNeeded;
    j["surrendered_killed"] = r.surrenderedKilled;
    j["money_earned"] = r.moneyEarned;
    j["rank"] = r.rank;
    // Rounded so the text does not depend on how the printer spells a double.
    j["simulated_seconds"] = std::round(r.simulatedSeconds * 100.0) / 100.0;
    return j;
}

// dump throws on strings that are not valid UTF-8, so the map name and rank must be.
std::string MissionReportText(const MissionReport& r) { return MissionReportJson(r).dump(2) + "\n"; }

} // namespace kestrel
