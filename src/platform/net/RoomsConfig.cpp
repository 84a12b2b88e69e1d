/*
 * Keeps a table from lower-case region name to server address, filled with local defaults,
 * replaced by a JSON file and then adjusted by overrides. Load swaps the whole table, so overrides
 * have to be applied after it or they are lost.
 */
#include "platform/net/RoomsConfig.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/net/Transport.h"

namespace kestrel::net {

namespace {
std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
bool ValidAddress(const std::string& a) {
    std::string host;
    uint16_t port = 0;
    return SplitAddress(a, host, port) && port != 0;
}
} // namespace

RoomsConfig::RoomsConfig() {
    for (const char* r : {"asia", "us", "eu"}) regions_[r] = "127.0.0.1:27015";
}

bool RoomsConfig::Load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = fmt::format("{}: cannot open", path);
        return false;
    }
    // With exceptions turned off, a syntax error yields a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        error = fmt::format("{}: not valid JSON", path);
        return false;
    }
    if (!doc.is_object() || !doc.contains("regions") || !doc["regions"].is_object()) {
        error = fmt::format("{}: /regions must be an object", path);
        return false;
    }
    std::map<std::string, std::string> parsed;
    for (const auto& [name, value] : doc["regions"].items()) {
        if (!value.is_string() || !ValidAddress(value.get<std::string>())) {
            error = fmt::format("{}: /regions/{} must be a \"host:port\" text", path, name);
            return false;
        }
        // Names that differ only in case share one entry, and the one iterated last wins.
        parsed[Lower(name)] = value.get<std::string>();
    }
    // Reached only once every entry is valid. Regions the file omits disappear, defaults included:
    // a file with just "eu" makes AddressOf("us") return nullopt.
    regions_ = std::move(parsed);
    return true;
}

bool RoomsConfig::ApplyOverride(const std::string& entry, std::string& error) {
    auto eq = entry.find('=');
    std::string address = eq == std::string::npos ? entry : entry.substr(eq + 1);
    if (!ValidAddress(address)) {
        error = fmt::format("\"{}\" is not a host:port address", address);
        return false;
    }
    if (eq == std::string::npos) {
        // A bare address changes the regions already in the table and adds none.
        for (auto& [region, a] : regions_) a = address;
    } else {
        std::string region = Lower(entry.substr(0, eq));
        if (region.empty()) {
            error = "empty region name";
            return false;
        }
        // For "EU=host:27015", eq is 2, the address is "host:27015" and the key is "eu". A region
        // not in the table yet is added.
        regions_[region] = address;
    }
    return true;
}

std::optional<std::string> RoomsConfig::AddressOf(const std::string& region) const {
    auto it = regions_.find(Lower(region));
    if (it == regions_.end()) return std::nullopt;
    return it->second;
}

} // namespace kestrel::net
