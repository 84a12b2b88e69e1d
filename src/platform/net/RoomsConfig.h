#pragma once
// Where the room server of each region lives. Read from data/config/rooms.json; a command line
// can override one region ("eu=10.0.0.5:27015") or all of them ("10.0.0.5:27015").
#include <map>
#include <optional>
#include <string>

namespace kestrel::net {

class RoomsConfig {
public:
    /// Every region on 127.0.0.1:27015, the address a local kestrel-rooms listens on.
    RoomsConfig();

    /// Reads {"regions": {"asia": "host:port", ...}}. On failure `error` names the problem and the
    /// configuration is left as it was.
    bool Load(const std::string& path, std::string& error);
    /// "region=host:port" or "host:port" for every region.
    bool ApplyOverride(const std::string& entry, std::string& error);

    /// Region names are matched without regard to case ("EU" and "eu" are one region).
    std::optional<std::string> AddressOf(const std::string& region) const;
    const std::map<std::string, std::string>& regions() const { return regions_; }

private:
    std::map<std::string, std::string> regions_;  // lower-case region -> host:port
};

} // namespace kestrel::net
