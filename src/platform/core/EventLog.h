#pragma once
// A running record of what happened, for debugging and for tests: scene loads, remote calls, banners,
// profile writes, mission state. Game code and services report here through World::events(); nothing
// is built or kept unless someone attached a sink, so callers check on() first.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Value.h"

namespace kestrel {

struct LoggedEvent {
    double time = 0.0;        ///< simulated seconds
    std::string_view kind;    ///< "scene_loaded", "rpc_sent", "rpc_received", "banner", ...
    /// Named details, in the order given.
    std::vector<std::pair<std::string_view, Value>> details;
    /// A remote call's arguments; empty for other kinds.
    const ValueList* args = nullptr;
};

class EventLog {
public:
    using Sink = std::function<void(const LoggedEvent&)>;

    /// Starts (or, with an empty sink, stops) recording.
    void Attach(Sink sink) { sink_ = std::move(sink); }
    /// Someone listens; check before building an event.
    bool on() const { return static_cast<bool>(sink_); }
    void Emit(double time, std::string_view kind, std::initializer_list<std::pair<std::string_view, Value>> details,
              const ValueList* args = nullptr) {
        if (!sink_) return;
        sink_(LoggedEvent{time, kind, {details.begin(), details.end()}, args});
    }

private:
    Sink sink_;
};

} // namespace kestrel
