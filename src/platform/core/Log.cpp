/*
 * Passes engine messages to spdlog's default logger and then to registered observers. The level
 * set here filters only what spdlog prints; observers sit behind their own mutex and get
 * everything. Call WriteToStderr before AddFileSink, because it replaces the logger that holds the
 * file sinks.
 */
#include "platform/core/Log.h"

#include <map>
#include <mutex>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace kestrel::log {

namespace {
// Ids start at 1 and only count up, so a removed observer's id is not handed out again.
struct Observers {
    std::mutex mutex;
    std::map<int, Observer> byId;
    int next = 1;
};
// Built on first use, so logging works even from another file's static initializers.
Observers& observers() {
    static Observers o;
    return o;
}
spdlog::level::level_enum ToSpd(Level l) {
    switch (l) {
    case Level::Debug: return spdlog::level::debug;
    case Level::Info: return spdlog::level::info;
    case Level::Warning: return spdlog::level::warn;
    case Level::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}
} // namespace

// The message is passed as an argument to "{}", so braces inside it are printed as they are.
// Observers run in order of registration with the mutex held: they must not log or add or remove
// observers themselves.
void Write(Level level, std::string_view message) {
    spdlog::log(ToSpd(level), "{}", message);
    auto& o = observers();
    std::lock_guard lock(o.mutex);
    for (auto& [id, fn] : o.byId) fn(level, message);
}

void SetLevel(Level level) { spdlog::set_level(ToSpd(level)); }

bool Printed(Level level) { return spdlog::default_logger()->should_log(ToSpd(level)); }

// Names are case-sensitive, and an unknown one leaves the level unchanged.
bool SetLevel(std::string_view name) {
    if (name == "debug") SetLevel(Level::Debug);
    else if (name == "info") SetLevel(Level::Info);
    else if (name == "warning" || name == "warn") SetLevel(Level::Warning);
    else if (name == "error") SetLevel(Level::Error);
    else return false;
    return true;
}

void WriteToStderr() {
    auto logger = std::make_shared<spdlog::logger>("kestrel", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    // A new logger starts at its own default level, so the current one is carried over.
    logger->set_level(spdlog::default_logger()->level());
    spdlog::set_default_logger(logger);
}

bool AddFileSink(const std::string& path, bool append) {
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, !append);
        spdlog::default_logger()->sinks().push_back(sink);
        // The file is read after a crash or a hang: write each message through, not at exit.
        spdlog::default_logger()->flush_on(spdlog::level::info);
        return true;
    } catch (const spdlog::spdlog_ex&) {
        return false;
    }
}

int AddObserver(Observer observer) {
    auto& o = observers();
    std::lock_guard lock(o.mutex);
    int id = o.next++;
    o.byId.emplace(id, std::move(observer));
    return id;
}

void RemoveObserver(int id) {
    auto& o = observers();
    std::lock_guard lock(o.mutex);
    o.byId.erase(id);
}

} // namespace kestrel::log
