#pragma once
// The developer console of a world: a registry of commands run from a typed line, a script or an
// input file, each answered in words. It owns the commands, the pane and completion; it reaches the
// game only through reflection and the commands the game adds (AddGameConsoleCommands), never sends
// anything to another peer and keeps nothing in the profile. Every line run and its answer go to the
// world's event log as kind "console".
//
// Online, what a command may change is checked before it changes it: objects through `mayChange`
// (the game says which objects this peer acts for), the world as a whole (time, scenes, spawning)
// through `isHost`. A world that never networks leaves both unset and may change everything.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console/ConsolePane.h"
#include "platform/core/Service.h"

namespace kestrel {

class Console;
class GameObject;
class World;

/// A command's answer: what it says, and whether it did what was asked.
struct ConsoleReply {
    bool ok = true;
    std::string text;
    static ConsoleReply Ok(std::string text) { return {true, std::move(text)}; }
    static ConsoleReply Error(std::string text) { return {false, std::move(text)}; }
};

/// What a command changes, checked before it runs.
enum class ConsoleScope : uint8_t {
    Reads,   ///< nothing
    Objects, ///< the objects it names: each passes Console::MayChange, which the command asks
    World,   ///< the world as a whole: online, the host's alone
    Offline, ///< what every peer must share (the scene): offline only, as peers would part ways
};

/// Where a line came from, as the event log names it.
enum class ConsoleFrom : uint8_t { Typed, Exec, Input };

struct ConsoleCall {
    Console& console;
    World& world;
    /// The words after the command's name.
    std::vector<std::string> args;
    /// The line after the command's name as typed (set takes its value whole: "set X.name Ana Lee").
    std::string_view rest;
};

struct ConsoleCommand {
    std::string name;
    /// "get PATH", shown by help.
    std::string usage;
    /// One line for help.
    std::string help;
    ConsoleScope scope = ConsoleScope::Reads;
    std::function<ConsoleReply(ConsoleCall&)> run;
    /// Candidates for the word at `index` (0: the first after the name) that start with `prefix`.
    std::function<void(Console&, size_t index, std::string_view prefix, std::vector<std::string>& out)> complete;
};

class Console final : public Service {
public:
    /// Comes with the engine's own commands (help, get, set, call, find, timescale, scene, spawn).
    explicit Console(World& world);
    ~Console() override;
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    /// Adds a command, or replaces the one of the same name.
    void Add(ConsoleCommand command);
    const ConsoleCommand* Find(std::string_view name) const;
    /// In the order added.
    const std::vector<ConsoleCommand>& commands() const { return commands_; }

    /// Runs one line now and answers it; an empty line or a comment ("# ...") does nothing and is
    /// not recorded.
    ConsoleReply Execute(std::string_view line, ConsoleFrom from = ConsoleFrom::Typed);

    /// Whether this peer may change `object`; "" when it may, else why not.
    std::string MayChange(const GameObject& object) const;
    /// Online: this peer acts for an object (its own, or, on the host, the room's). Unset: yes.
    std::function<bool(const GameObject&)> mayChange;
    /// Online: this peer is the room's host. Unset: yes.
    std::function<bool()> isHost;
    /// This peer is in a room. Unset: no.
    std::function<bool()> isOnline;

    struct Completion {
        /// Where the completed word starts in the line.
        size_t start = 0;
        /// Whole words that fit, sorted.
        std::vector<std::string> candidates;
    };
    /// Completes the line's last word: a command name first, then what that command takes.
    Completion Complete(std::string_view line);

    World& world() { return world_; }
    ConsolePane& pane() { return pane_; }
    /// Writes each line run and its answer to the engine log too (runs without a pane, headless).
    void EchoToLog(bool on) { echoToLog_ = on; }
    /// Asks whatever shows the console to open it (a button on the pause screen); the view takes it.
    void RequestOpen() { openRequested_ = true; }
    bool TakeOpenRequest() { return std::exchange(openRequested_, false); }

private:
    ConsoleReply Run(std::string_view line);
    World& world_;
    std::vector<ConsoleCommand> commands_;
    ConsolePane pane_;
    bool echoToLog_ = false;
    bool openRequested_ = false;
};

/// The engine's commands, which know the world and its reflection and nothing of the game.
void AddCoreConsoleCommands(Console& console);

} // namespace kestrel
