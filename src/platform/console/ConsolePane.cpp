#include "platform/console/ConsolePane.h"

namespace kestrel {

ConsolePane::~ConsolePane() { FollowLog(false); }

void ConsolePane::Add(ConsolePaneLine::Kind kind, std::string_view text, log::Level level) {
    std::lock_guard lock(mutex_);
    // One pane line per text line, so the view can colour and count them.
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines_.push_back({kind, level, std::string(text.substr(start, end - start))});
        if (lines_.size() > kMaxLines) lines_.pop_front();
        start = end + 1;
    }
    ++version_;
}

void ConsolePane::FollowLog(bool on) {
    if (on == (observer_ != 0)) return;
    if (on) {
        observer_ = log::AddObserver(
            [this](log::Level level, std::string_view message) {
                // The pane shows what the terminal would: debug lines only when asked for.
                if (log::Printed(level)) Add(ConsolePaneLine::Kind::Log, message, level);
            });
    } else {
        log::RemoveObserver(observer_);
        observer_ = 0;
    }
}

void ConsolePane::CopyTo(std::vector<ConsolePaneLine>& out) const {
    std::lock_guard lock(mutex_);
    out.assign(lines_.begin(), lines_.end());
}

uint64_t ConsolePane::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

void ConsolePane::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    ++version_;
}

} // namespace kestrel
