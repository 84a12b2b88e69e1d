/*
 * Turns the outcome of a run into indented JSON with its keys in the order they are added, and
 * writes that text to disk, with file errors returned as a message and false.
 */
#include "demo/autoplay/AutoplayReport.h"

#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

namespace kestrel {

std::string AutoplayReport::ToJson() const {
    nlohmann::ordered_json j;
    j["map"] = map;
    j["map_index"] = mapIndex;
    j["night"] = night;
    j["seed"] = seed;
    j["extracted"] = extracted;
    j["gave_up"] = gaveUp;
    j["hostiles_neutralised"] = hostilesNeutralised;
    j["bags"] = bags;
    j["money"] = money;
    // Rounded so the text does not depend on how the printer spells a double.
    j["simulated_seconds"] = std::round(simulatedSeconds * 100.0) / 100.0;
    // Padded to sixteen digits, so a hash of 255 is written as 00000000000000ff.
    j["state_hash"] = fmt::format("{:016x}", stateHash);
    return j.dump(2) + "\n";
}

bool AutoplayReport::WriteFile(const std::filesystem::path& file, std::string& error) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        error = fmt::format("cannot write the report {}", file.string());
        return false;
    }
    out << ToJson();
    // Closing flushes what is still buffered, so a write that fails only then, as on a full disk,
    // is caught by the check below.
    out.close();
    if (!out) {
        error = fmt::format("cannot write the report {}", file.string());
        return false;
    }
    return true;
}

} // namespace kestrel
