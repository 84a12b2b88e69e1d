#pragma once
// `kestrel play --events FILE`: the world's event log as one JSON object per line, written as each
// event happens (and flushed, so a run that dies keeps what led up to it). With `--events-log` the
// engine log's lines join it as kind "log", with their level and text.
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kestrel {

class ProfileStore;
class World;

class EventLogFile {
public:
    /// Opens `file`; null (after printing why) when it cannot be written. Attaches to the world's
    /// event log, scene loads and UI, and to the profile's writes when there is a profile.
    /// With `logLines`, every printed engine log line is written too.
    static std::unique_ptr<EventLogFile> Open(World& world, ProfileStore* profile, const std::filesystem::path& file,
                                              bool logLines = false);
    ~EventLogFile();

private:
    EventLogFile() = default;
    void WriteLine(const std::string& line);
    void LogLine(int level, std::string_view text);
    World* world_ = nullptr;
    ProfileStore* profile_ = nullptr;
    std::FILE* out_ = nullptr;
    /// The log may be written from another thread (sound, network): lines are written whole, one at
    /// a time, and such a line takes the time of the last event written.
    std::mutex mutex_;
    std::atomic<double> lastTime_{0.0};
    std::thread::id mainThread_;
    int logObserver_ = 0;
};

} // namespace kestrel
