#pragma once
// `kestrel play --record-input FILE` and `--input FILE`: a person's input as JSON lines, and that input
// played back into the world's input state, frame for frame, so a session repeats exactly.
//
// Each line is one write: {"frame": F, "t": seconds, "control": "key:W" | "button:Fire1" | "axis:Horizontal"
// | "delta:Mouse X" | "mouse" | "release_all", "value": number or [x, y]}, published at the start of
// frame F (frames counted from 0). A frame whose length is not the fixed step has a line {"frame": F,
// "dt": seconds}; the last line {"frame": N, "end": true} says how many frames the session ran.
// A line written by hand may give its time as "t" (seconds) instead of "frame": it then falls on the
// frame that starts at that time. Besides device input a file may hold console lines,
// {"t": 12.5, "console": "get Manager.EnemiesKilled"}, run at the start of their frame after its input,
// and UI lines that work a screen by the names of its objects, as a click or typing would:
//     {"t": 2.5, "press": "StartMission"}             a button clicks, a toggle flips
//     {"t": 3, "type": "RedeemInput", "text": "abc"}  typed into a text field, then Return
// A UI line that cannot do what it says (the object is missing or hidden) is reported and fails the run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/InputState.h"
#include "platform/core/Service.h"

namespace kestrel {

class World;

/// Writes the world's input to a file as it is written; a service so it knows which frame each write
/// is published in.
class InputRecorder final : public Service {
public:
    /// Null (after printing why) when the file cannot be written.
    static InputRecorder* Attach(World& world, const std::filesystem::path& file);
    explicit InputRecorder(std::FILE* out) : out_(out) {}
    ~InputRecorder() override;
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    void OnFrameBegin(World& world) override;
    void OnQuit(World& world) override;

private:
    void Line(const std::string& text);
    std::FILE* out_;
    int64_t frame_ = 0;  ///< the frame whose start publishes what is written now
    World* world_ = nullptr;
};

class InputReplay {
public:
    /// Reads a recording; null after printing the file, line and what is wrong. `fixedStep` (seconds)
    /// turns a line's "t" into its frame.
    static std::unique_ptr<InputReplay> Load(const std::filesystem::path& file, float fixedStep = 0.02f);
    /// Writes frame `frame`'s input into the world's input state, runs its console lines, works the
    /// UI as its lines say, and returns that frame's length (`fixed` unless recorded).
    float Apply(int64_t frame, World& world, float fixed);
    /// Frames the recorded session ran; -1 when the file has no end line.
    int64_t frames() const { return frames_; }
    /// The frame of the last line, so a file without an end line can be run to it.
    int64_t lastFrame() const { return lastFrame_; }
    /// Runs a console line of the file; without one they are skipped.
    std::function<void(const std::string& line)> onConsole;
    bool hasConsoleLines() const { return !console_.empty(); }
    /// UI lines that could not be done so far (each was printed with its line number).
    int failures() const { return failures_; }

private:
    struct Reading;
    /// One kind of line, told by the key it carries; a new kind (a press on the UI, typed text) is a
    /// new row of the reader's table.
    struct LineKind {
        const char* key;
        /// Reads the line into the replay; "" when it fits, else what is wrong.
        std::string (*read)(InputReplay& replay, const Reading& line);
    };
    static std::string ReadEnd(InputReplay& replay, const Reading& line);
    static std::string ReadLength(InputReplay& replay, const Reading& line);
    static std::string ReadControl(InputReplay& replay, const Reading& line);
    static std::string ReadConsole(InputReplay& replay, const Reading& line);
    static std::string ReadPress(InputReplay& replay, const Reading& line);
    static std::string ReadType(InputReplay& replay, const Reading& line);
    static const LineKind kLineKinds[];

    struct Write {
        int64_t frame;
        InputWrite::Kind kind;
        KeyCode key;
        std::string name;
        float value;
        Vec2 mouse;
    };
    std::vector<Write> writes_;
    std::vector<std::pair<int64_t, float>> lengths_;
    std::vector<std::pair<int64_t, std::string>> console_;
    size_t next_ = 0, nextLength_ = 0, nextConsole_ = 0;
    int64_t frames_ = -1;
    int64_t lastFrame_ = 0;
    struct UiAction {
        int64_t frame;
        int line;
        bool press;  ///< press `name`; else type `text` into it
        std::string name;
        std::string text;
    };
    std::filesystem::path file_;
    std::vector<UiAction> actions_;
    size_t nextAction_ = 0;
    int failures_ = 0;
};

} // namespace kestrel
