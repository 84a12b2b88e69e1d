#pragma once
// `kestrel play --events FILE`: the world's event log as one JSON object per line, written as each
// event happens (and flushed, so a run that dies keeps what led up to it).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace kestrel {

class ProfileStore;
class World;

class EventLogFile {
public:
    /// Opens `file`; null (after printing why) when it cannot be written. Attaches to the world's
    /// event log and scene loads, and to the profile's writes when there is a profile.
    static std::unique_ptr<EventLogFile> Open(World& world, ProfileStore* profile, const std::filesystem::path& file);
    ~EventLogFile();

private:
    EventLogFile() = default;
    World* world_ = nullptr;
    ProfileStore* profile_ = nullptr;
    std::FILE* out_ = nullptr;
};

} // namespace kestrel
