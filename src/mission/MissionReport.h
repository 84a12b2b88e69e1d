#pragma once
// The mission report as the report screen shows it, handed to whoever runs the game (a command line
// writing it to a file, a test) without the mission knowing who that is: they add a
// MissionReportService with a callback, and the mission controller calls it when the screen opens.
// Its JSON form is made here and nowhere else, so every reader sees one spelling of each fact.
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/core/Service.h"

namespace kestrel {

struct MissionReport {
    int32_t level = 0;         ///< level index
    std::string map;           ///< the map's name
    bool night = false;
    bool completed = false;    ///< ended by extraction
    int32_t hostilesNeutralized = 0;
    int32_t hostilesNeeded = 0;
    int32_t hostilesArrested = 0; ///< of the neutralised, those arrested
    int32_t intelCollected = 0;
    int32_t intelNeeded = 0;
    int32_t surrenderedKilled = 0;
    int32_t moneyEarned = 0;   ///< what this mission paid (before any doubling)
    std::string rank;          ///< "S" to "F"
    double simulatedSeconds = 0.0;  ///< world time when the screen opened
};

/// The report as one JSON object, keys in the order above: `level`, `map`, `night` (a boolean),
/// `completed`, `hostiles_neutralized`, `hostiles_needed`, `hostiles_arrested`, `intel_collected`, `intel_needed`,
/// `surrendered_killed`, `money_earned`, `rank`, `simulated_seconds` (seconds, to 0.01). Callers that
/// add keys of their own start from this object.
nlohmann::ordered_json MissionReportJson(const MissionReport& r);
/// MissionReportJson as the text a report file holds: indented by two, ending with a newline.
std::string MissionReportText(const MissionReport& r);

class MissionReportService final : public Service {
public:
    explicit MissionReportService(std::function<void(const MissionReport&)> onReport)
        : onReport_(std::move(onReport)) {}
    void Publish(const MissionReport& report) {
        if (onReport_) onReport_(report);
    }

private:
    std::function<void(const MissionReport&)> onReport_;
};

} // namespace kestrel
