/*
 * Builds one JSON object in which keys keep the order they are added: the mission's facts come
 * first, from its report or else from the last sighting, and the run's own facts are appended to
 * the same object.
 */
#include "demo/autoplay/AutoplayReport.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace kestrel {

std::string AutoplayReport::ToJson() const {
    nlohmann::ordered_json j = mission ? MissionReportJson(*mission) : nlohmann::ordered_json::object();
    if (!mission && seen) {
        j["level"] = seen->level;
        j["map"] = seen->map;
        j["night"] = seen->night;
        j["completed"] = false;
        j["hostiles_neutralized"] = seen->hostiles;
        j["hostiles_needed"] = seen->hostilesNeeded;
        j["intel_collected"] = seen->bags;
        j["intel_needed"] = seen->bagsNeeded;
    }
    j["map_index"] = mapIndex;
    j["seed"] = seed;
    j["extracted"] = extracted;
    j["gave_up"] = gaveUp;
    if (failure.empty()) j["failure"] = nullptr;
    else j["failure"] = failure;
    if (teammate) j["teammate"] = {{"alive", teammate->alive}, {"orders", teammate->orders}, {"revives", teammate->revives},
                                  {"shots", teammate->shots}, {"hits", teammate->hits}};
    else j["teammate"] = nullptr;
    // Zero-padded to sixteen digits, so a hash of 255 is written as 00000000000000ff.
    j["state_hash"] = fmt::format("{:016x}", stateHash);
    return j.dump(2) + "\n";
}

} // namespace kestrel
