#pragma once
// The engine log: the one process-wide facility besides assert hooks. Backed by spdlog.
#include <fmt/format.h>
#include <functional>
#include <string>
#include <string_view>

namespace kestrel::log {

enum class Level { Debug, Info, Warning, Error };

void Write(Level level, std::string_view message);

template <class... A> void Debug(fmt::format_string<A...> f, A&&... a) {
    Write(Level::Debug, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Info(fmt::format_string<A...> f, A&&... a) {
    Write(Level::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Warning(fmt::format_string<A...> f, A&&... a) {
    Write(Level::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A> void Error(fmt::format_string<A...> f, A&&... a) {
    Write(Level::Error, fmt::format(f, std::forward<A>(a)...));
}

/// Sets the lowest level that is printed ("debug", "info", "warning", "error"). False on an unknown name.
bool SetLevel(std::string_view name);
void SetLevel(Level level);
/// True when messages of `level` are printed (copies of the log, like the event log's, keep to the same).
bool Printed(Level level);
/// Sends the terminal log to stderr instead of stdout, for commands whose stdout is their answer.
void WriteToStderr();
/// Also writes the log to a file, started afresh (or appended to with `append`). False when the file
/// cannot be opened.
bool AddFileSink(const std::string& path, bool append = false);

/// Observes every message, printed or not (tests use it to assert warnings). Returns an id for RemoveObserver.
using Observer = std::function<void(Level, std::string_view)>;
int AddObserver(Observer observer);
void RemoveObserver(int id);

} // namespace kestrel::log
