#pragma once
// The console's scrolling text: what was typed, what came back, and, while it is shown, the engine
// log. Bounded, and safe to fill from any thread (the log may be written off the main thread).
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace kestrel {

struct ConsolePaneLine {
    enum class Kind : uint8_t { Typed, Answer, Error, Log };
    Kind kind = Kind::Answer;
    log::Level level = log::Level::Info; ///< for Log lines
    std::string text;
};

class ConsolePane {
public:
    /// Lines kept; older ones scroll away.
    static constexpr size_t kMaxLines = 2000;

    ConsolePane() = default;
    ~ConsolePane();
    ConsolePane(const ConsolePane&) = delete;
    ConsolePane& operator=(const ConsolePane&) = delete;

    void Add(ConsolePaneLine::Kind kind, std::string_view text, log::Level level = log::Level::Info);
    /// Starts or stops copying every engine log line into the pane.
    void FollowLog(bool on);
    bool followingLog() const { return observer_ != 0; }
    /// The lines as they are now, oldest first, into `out`.
    void CopyTo(std::vector<ConsolePaneLine>& out) const;
    /// Changes each time a line is added, so a view knows when to scroll to the end.
    uint64_t version() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::deque<ConsolePaneLine> lines_;
    uint64_t version_ = 0;
    int observer_ = 0;
};

} // namespace kestrel
