#pragma once
// The mission report as the report screen shows it, handed to whoever runs the game (a command line
// writing it to a file, a test) without the mission knowing who that is: they add a
// MissionReportService with a callback, and the mission controller calls it when the screen opens.
#include <cstdint>
#include <functional>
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
    int32_t intelCollected = 0;
    int32_t intelNeeded = 0;
    int32_t surrenderedKilled = 0;
    int32_t moneyEarned = 0;   ///< what this mission paid (before any doubling)
    std::string rank;          ///< "S" to "F"
    double simulatedSeconds = 0.0;  ///< world time when the screen opened
};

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
