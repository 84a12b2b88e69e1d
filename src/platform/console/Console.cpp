/*
 * Turns a line of text into a command call and reports the result. Execute trims the line, has Run
 * find the command and check its scope, then passes the reply to the pane, to the log if echoing
 * is on, and to the world's event stream if that is on. Failures such as an unknown name come back
 * as error replies and take the same path as answers. Complete uses the same command table to
 * suggest endings for a partly typed line.
 */
#include "platform/console/Console.h"

#include <algorithm>
#include <fmt/format.h>

#include "platform/console/ConsoleTokens.h"
#include "platform/console/NearestNames.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kestrel {

namespace {
const char* FromName(ConsoleFrom from) {
    switch (from) {
    case ConsoleFrom::Typed: return "typed";
    case ConsoleFrom::Exec: return "exec";
    case ConsoleFrom::Input: return "input";
    }
    return "typed";
}

// The result is a view into the caller's text, so that text has to outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}
} // namespace

Console::Console(World& world) : world_(world) { AddCoreConsoleCommands(*this); }

Console::~Console() = default;

void Console::Add(ConsoleCommand command) {
    // Replacing in place keeps names unique and lets a later Add override an earlier command,
    // including a core one.
    for (auto& c : commands_)
        if (c.name == command.name) {
            c = std::move(command);
            return;
        }
    commands_.push_back(std::move(command));
}

// The pointer refers into commands_, so an Add can leave it dangling; don't keep it.
const ConsoleCommand* Console::Find(std::string_view name) const {
    for (const auto& c : commands_)
        if (c.name == name) return &c;
    return nullptr;
}

// Returns the reason for a refusal, or an empty string when the change is allowed. Without a
// mayChange hook every object may be changed.
std::string Console::MayChange(const GameObject& object) const {
    if (!mayChange || mayChange(object)) return {};
    return fmt::format("{} belongs to another peer: online the console changes only this peer's own objects, "
                       "and the room's on the host",
                       object.name);
}

// Expects a line already trimmed by Execute, as the name is whatever stands before the first
// blank.
ConsoleReply Console::Run(std::string_view line) {
    const size_t nameEnd = line.find_first_of(" \t");
    const std::string_view name = line.substr(0, nameEnd);
    const ConsoleCommand* command = Find(name);
    if (!command) {
        std::vector<std::string> names;
        for (const auto& c : commands_) names.push_back(c.name);
        return ConsoleReply::Error(
            fmt::format("there is no command \"{}\"{} (help lists them)", name, NearestSuffix(name, names)));
    }
    // The scope checks apply only when their hooks are set; without isHost or isOnline the command
    // runs.
    if (command->scope == ConsoleScope::World && isHost && !isHost())
        return ConsoleReply::Error(fmt::format("{} changes the whole game: online only the room's host may", name));
    if (command->scope == ConsoleScope::Offline && isOnline && isOnline())
        return ConsoleReply::Error(
            fmt::format("{} would take this peer away from the room's other peers: it runs offline only", name));
    std::string_view rest = nameEnd == std::string_view::npos ? std::string_view() : Trim(line.substr(nameEnd));
    // The command gets its arguments both split into words and as the raw text, for commands that
    // want the rest of the line whole.
    ConsoleCall call{*this, world_, SplitConsoleLine(rest), rest};
    return command->run(call);
}

ConsoleReply Console::Execute(std::string_view rawLine, ConsoleFrom from) {
    const std::string_view line = Trim(rawLine);
    // Blank lines and # comments succeed without a trace in the pane, log or events, so an exec
    // script can contain them.
    if (line.empty() || line.front() == '#') return ConsoleReply::Ok({});
    pane_.Add(ConsolePaneLine::Kind::Typed, fmt::format("> {}", line));
    ConsoleReply reply = Run(line);
    if (!reply.text.empty())
        pane_.Add(reply.ok ? ConsolePaneLine::Kind::Answer : ConsolePaneLine::Kind::Error, reply.text);
    if (echoToLog_) {
        if (reply.ok) log::Info("console: {}{}{}", line, reply.text.empty() ? "" : " -> ", reply.text);
        else log::Warning("console: {} -> {}", line, reply.text);
    }
    if (world_.events().on())
        world_.events().Emit(world_.time().time(), "console",
                             {{"line", std::string(line)},
                              {"ok", reply.ok},
                              {"answer", reply.text},
                              {"from", std::string(FromName(from))}});
    return reply;
}

Console::Completion Console::Complete(std::string_view line) {
    Completion out;
    const size_t wordStart = line.find_last_of(" \t");
    // Offset of the word being completed. For "cmd ab" the last blank is at 3, so start is 4 and
    // the prefix is "ab".
    out.start = wordStart == std::string_view::npos ? 0 : wordStart + 1;
    const std::string_view prefix = line.substr(out.start);
    if (out.start == 0) {
        for (const auto& c : commands_)
            if (c.name.substr(0, prefix.size()) == prefix) out.candidates.push_back(c.name);
    } else {
        const auto words = SplitConsoleLine(line.substr(0, out.start));
        if (words.empty()) return out;
        const ConsoleCommand* command = Find(words.front());
        if (!command || !command->complete) return out;
        // The words before the prefix include the command's name, so subtracting one gives the
        // argument's index: 0 for "cmd ab".
        command->complete(*this, words.size() - 1, prefix, out.candidates);
    }
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    std::sort(out.candidates.begin(), out.candidates.end());
    out.candidates.erase(std::unique(out.candidates.begin(), out.candidates.end()), out.candidates.end());
    return out;
}

} // namespace kestrel
