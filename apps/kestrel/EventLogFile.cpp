#include "EventLogFile.h"

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/UiEventWatch.h"

namespace kestrel {

namespace {
/// A float as the double its shortest text reads as, so 0.09f is written 0.09 and not 0.0900000035.
double Short(float f) {
    // JSON has no notation for infinity or NaN, so both are written as 0.
    if (!std::isfinite(f)) return 0.0;
    return std::strtod(fmt::format("{}", f).c_str(), nullptr);
}

nlohmann::ordered_json ToJson(const Value& v) {
    return std::visit(
        [](const auto& x) -> nlohmann::ordered_json {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) return nullptr;
            else if constexpr (std::is_same_v<T, Vec3>) return {Short(x.x), Short(x.y), Short(x.z)};
            else if constexpr (std::is_same_v<T, Quat>) return {Short(x.x), Short(x.y), Short(x.z), Short(x.w)};
            else if constexpr (std::is_same_v<T, float>) return Short(x);
            else return x;
        },
        v);
}

const char* LevelName(log::Level level) {
    switch (level) {
    case log::Level::Debug: return "debug";
    case log::Level::Info: return "info";
    case log::Level::Warning: return "warning";
    case log::Level::Error: return "error";
    }
    return "info";
}
} // namespace

void EventLogFile::WriteLine(const std::string& line) {
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), out_);
    std::fflush(out_);
}

void EventLogFile::LogLine(int levelNumber, std::string_view text) {
    const auto level = static_cast<log::Level>(levelNumber);
    if (!log::Printed(level)) return;
    if (std::this_thread::get_id() == mainThread_) {
        world_->events().Emit(world_->time().time(), "log", {{"level", std::string(LevelName(level))}, {"text", std::string(text)}});
        return;
    }
    nlohmann::ordered_json j;
    j["t"] = std::round(lastTime_.load() * 1000.0) / 1000.0;
    j["kind"] = "log";
    j["level"] = LevelName(level);
    j["text"] = text;
    WriteLine(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

std::unique_ptr<EventLogFile> EventLogFile::Open(World& world, ProfileStore* profile, const std::filesystem::path& file,
                                                 bool logLines) {
    std::unique_ptr<EventLogFile> log(new EventLogFile());
    log->out_ = std::fopen(file.string().c_str(), "wb");
    if (!log->out_) {
        fmt::print(stderr, "kestrel: cannot write the event log {}\n", file.string());
        return nullptr;
    }
    log->world_ = &world;
    log->mainThread_ = std::this_thread::get_id();
    EventLogFile* self = log.get();
    world.events().Attach([self](const LoggedEvent& e) {
        self->lastTime_ = e.time;
        nlohmann::ordered_json j;
        // Whole milliseconds: the fixed step is 20 ms, so nothing is lost and the text stays stable.
        j["t"] = std::round(e.time * 1000.0) / 1000.0;
        j["kind"] = e.kind;
        for (const auto& [key, value] : e.details) j[std::string(key)] = ToJson(value);
        if (e.args) {
            auto& args = j["args"] = nlohmann::ordered_json::array();
            for (const Value& a : *e.args) args.push_back(ToJson(a));
        }
        self->WriteLine(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    });
    if (logLines)
        log->logObserver_ = log::AddObserver(
            [self](log::Level level, std::string_view text) { self->LogLine(static_cast<int>(level), text); });
    world.AddService<UiEventWatch>();
    World* w = &world;
    world.AddSceneLoadedListener([w](Scene& scene) {
        if (w->events().on())
            w->events().Emit(w->time().time(), "scene_loaded",
                             {{"scene", scene.name()}, {"buildIndex", int32_t(scene.buildIndex())}});
    });
    if (profile) {
        log->profile_ = profile;
        // Each write names the commit that will hold it; a "profile_commit" line with that number or a
        // later one says it is in the file, so a kill from then on cannot take it back.
        profile->SetWriteObserver([w, profile](std::string_view key, const ProfileValue& value) {
            if (!w->events().on()) return;
            Value v = std::visit([](const auto& x) { return Value(x); }, value);
            w->events().Emit(w->time().time(), "profile_write",
                             {{"key", std::string(key)}, {"value", v},
                              {"commit", static_cast<int32_t>(profile->CommitTicket())}});
        });
        profile->SetCommitObserver([w](uint64_t ticket) {
            if (!w->events().on()) return;
            w->events().Emit(w->time().time(), "profile_commit", {{"commit", static_cast<int32_t>(ticket)}});
        });
    }
    return log;
}

EventLogFile::~EventLogFile() {
    if (logObserver_) log::RemoveObserver(logObserver_);
    if (world_) world_->events().Attach({});
    if (profile_) {
        profile_->SetWriteObserver({});
        profile_->SetCommitObserver({});
    }
    if (out_) std::fclose(out_);
}

} // namespace kestrel
