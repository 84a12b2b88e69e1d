#include "demo/autoplay/AutoplayReport.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace kestrel {

std::string AutoplayReport::ToJson() const {
    nlohmann::ordered_json j = mission ? MissionReportJson(*mission) : nlohmann::ordered_json::object();
    j["map_index"] = mapIndex;
    j["seed"] = seed;
    j["extracted"] = extracted;
    j["gave_up"] = gaveUp;
    j["state_hash"] = fmt::format("{:016x}", stateHash);
    return j.dump(2) + "\n";
}

} // namespace kestrel
