#include "InputRecording.h"

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/World.h"
#include "platform/ui/UiPress.h"

namespace kestrel {

namespace {
/// A float as the double its shortest text reads as; it reads back as the same float.
double Short(float f) { return std::strtod(fmt::format("{}", f).c_str(), nullptr); }

// These texts are the file format: Load matches the same strings, so a change here must be made
// there too. The kinds ending in a colon are followed by a key or control name.
const char* Prefix(InputWrite::Kind k) {
    switch (k) {
    case InputWrite::Kind::Key: return "key:";
    case InputWrite::Kind::Button: return "button:";
    case InputWrite::Kind::Axis: return "axis:";
    case InputWrite::Kind::Delta: return "delta:";
    case InputWrite::Kind::Mouse: return "mouse";
    case InputWrite::Kind::ReleaseAll: return "release_all";
    }
    return "";
}
} // namespace

InputRecorder* InputRecorder::Attach(World& world, const std::filesystem::path& file) {
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (!out) {
        fmt::print(stderr, "kestrel: cannot write the input recording {}\n", file.string());
        return nullptr;
    }
    // The world owns the recorder, and the recorder owns the file from here on; the returned
    // pointer is only borrowed.
    auto& rec = world.AddService<InputRecorder>(out);
    rec.world_ = &world;
    InputRecorder* self = &rec;
    world.input().SetWriteObserver([self](const InputWrite& w) {
        nlohmann::ordered_json j;
        j["frame"] = self->frame_;
        j["t"] = std::round(self->world_->time().time() * 1000.0) / 1000.0;
        std::string control = Prefix(w.kind);
        if (w.kind == InputWrite::Kind::Key) control += KeyName(w.key);
        else if (w.kind != InputWrite::Kind::Mouse && w.kind != InputWrite::Kind::ReleaseAll) control += w.name;
        j["control"] = control;
        // A mouse write stores a pair, release_all stores no value, and the rest store one number.
        if (w.kind == InputWrite::Kind::Mouse) j["value"] = {Short(w.mouse.x), Short(w.mouse.y)};
        else if (w.kind != InputWrite::Kind::ReleaseAll) j["value"] = Short(w.value);
        self->Line(j.dump());
    });
    return self;
}

InputRecorder::~InputRecorder() {
    if (out_) std::fclose(out_);
}

void InputRecorder::Line(const std::string& text) {
    // After OnQuit the file is closed and this becomes a no-op.
    if (!out_) return;
    std::fputs(text.c_str(), out_);
    std::fputc('\n', out_);
}

void InputRecorder::OnFrameBegin(World& world) {
    // A frame equal to the fixed step writes nothing. With a step of 0.02, a frame 7 that lasted
    // 0.05 gives {"frame":7,"dt":0.05}.
    const Time& time = world.time();
    // This frame has published what was written before it; what comes now waits for the next one.
    if (std::abs(time.unscaledDeltaTime() - time.fixedDeltaTime()) > 1e-7f)
        Line(fmt::format(R"({{"frame":{},"dt":{}}})", time.frameCount(), Short(time.unscaledDeltaTime())));
    // While frame 7 runs, writes are tagged 8, the frame in which a replay has to apply them.
    frame_ = time.frameCount() + 1;
}

void InputRecorder::OnQuit(World& world) {
    // The observer goes first, so no write can add a line after the end line.
    world.input().SetWriteObserver({});
    Line(fmt::format(R"({{"frame":{},"end":true}})", world.time().frameCount()));
    if (out_) std::fclose(out_);
    // Cleared so that the destructor, which closes the file when OnQuit never ran, does not close
    // it twice.
    out_ = nullptr;
}

/// A line of the file being read: its JSON and the frame it falls on.
struct InputReplay::Reading {
    const nlohmann::json& j;
    int64_t frame;
    int line;  ///< its line number, for what is reported when it runs
};

const InputReplay::LineKind InputReplay::kLineKinds[] = {
    {"end", &InputReplay::ReadEnd},
    {"dt", &InputReplay::ReadLength},
    {"console", &InputReplay::ReadConsole},
    {"press", &InputReplay::ReadPress},
    {"type", &InputReplay::ReadType},
    {"control", &InputReplay::ReadControl},
};

std::string InputReplay::ReadEnd(InputReplay& replay, const Reading& line) {
    replay.frames_ = line.frame;
    return {};
}

std::string InputReplay::ReadLength(InputReplay& replay, const Reading& line) {
    const auto& dt = line.j["dt"];
    if (!dt.is_number() || !(dt.get<double>() >= 0.0)) return "\"dt\" must be a number of at least 0";
    replay.lengths_.push_back({line.frame, dt.get<float>()});
    return {};
}

std::string InputReplay::ReadConsole(InputReplay& replay, const Reading& line) {
    const auto& text = line.j["console"];
    if (!text.is_string() || text.get<std::string>().empty()) return "\"console\" must be a console line (a text)";
    replay.console_.push_back({line.frame, text.get<std::string>()});
    return {};
}

std::string InputReplay::ReadPress(InputReplay& replay, const Reading& line) {
    const auto& name = line.j["press"];
    if (!name.is_string() || name.get<std::string>().empty()) return "\"press\" must name a UI object";
    replay.actions_.push_back({line.frame, line.line, true, name.get<std::string>(), {}});
    return {};
}

std::string InputReplay::ReadType(InputReplay& replay, const Reading& line) {
    const auto& name = line.j["type"];
    if (!name.is_string() || name.get<std::string>().empty()) return "\"type\" must name a text field";
    if (!line.j.contains("text") || !line.j["text"].is_string()) return "\"text\" must be a text";
    replay.actions_.push_back({line.frame, line.line, false, name.get<std::string>(), line.j["text"].get<std::string>()});
    return {};
}

std::string InputReplay::ReadControl(InputReplay& replay, const Reading& line) {
    const auto& j = line.j;
    if (!j["control"].is_string()) return "\"control\" must be a text";
    const std::string control = j["control"];
    Write w{line.frame, InputWrite::Kind::Key, KeyCode::None, {}, 0.0f, {}};
    auto starts = [&](const char* p) { return control.rfind(p, 0) == 0; };
    const bool needsNumber = control != "mouse" && control != "release_all";
    if (needsNumber && (!j.contains("value") || !j["value"].is_number())) return "\"value\" must be a number";
    if (needsNumber) w.value = j["value"].get<float>();
    if (starts("key:")) {
        w.key = KeyFromName(control.c_str() + 4);
        if (w.key == KeyCode::None) return fmt::format("unknown key \"{}\"", control.substr(4));
    } else if (starts("button:") || starts("axis:") || starts("delta:")) {
        w.kind = starts("button:") ? InputWrite::Kind::Button
                 : starts("axis:") ? InputWrite::Kind::Axis
                                   : InputWrite::Kind::Delta;
        w.name = control.substr(control.find(':') + 1);
    } else if (control == "mouse") {
        w.kind = InputWrite::Kind::Mouse;
        const auto& v = j.contains("value") ? j["value"] : nlohmann::json();
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
            return "\"value\" of \"mouse\" must be [x, y]";
        w.mouse = Vec2(v[0].get<float>(), v[1].get<float>());
    } else if (control == "release_all") {
        w.kind = InputWrite::Kind::ReleaseAll;
    } else {
        return fmt::format("unknown control \"{}\"", control);
    }
    replay.writes_.push_back(std::move(w));
    return {};
}

std::unique_ptr<InputReplay> InputReplay::Load(const std::filesystem::path& file, float fixedStep) {
    std::ifstream in(file);
    if (!in) {
        fmt::print(stderr, "kestrel: cannot read the input recording {}\n", file.string());
        return nullptr;
    }
    auto replay = std::make_unique<InputReplay>();
    replay->file_ = file;
    int lineNo = 0;
    int64_t lastFrame = 0;
    auto fail = [&](const std::string& why) {
        fmt::print(stderr, "kestrel: {}:{}: {}\n", file.string(), lineNo, why);
        return nullptr;
    };
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (line.empty()) continue;
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) return fail("not a JSON object");
        int64_t frame = 0;
        if (j.contains("frame")) {
            if (!j["frame"].is_number_integer() || j["frame"].get<int64_t>() < 0)
                return fail("\"frame\" must be a whole number of at least 0");
            frame = j["frame"].get<int64_t>();
        } else if (j.contains("t")) {
            if (!j["t"].is_number() || !(j["t"].get<double>() >= 0.0)) return fail("\"t\" must be seconds, at least 0");
            // The frame that starts at that time: frame F starts after F fixed steps.
            frame = static_cast<int64_t>(std::llround(j["t"].get<double>() / fixedStep));
        } else {
            return fail("a line needs its \"frame\" or its time \"t\" in seconds");
        }
        if (frame < lastFrame) return fail("frames must not go back");
        lastFrame = frame;
        const LineKind* kind = nullptr;
        for (const LineKind& k : kLineKinds)
            if (j.contains(k.key)) {
                kind = &k;
                break;
            }
        if (!kind) {
            std::string keys;
            for (const LineKind& k : kLineKinds) keys += fmt::format("{}\"{}\"", keys.empty() ? "" : ", ", k.key);
            return fail(fmt::format("a line holds one of {}", keys));
        }
        if (std::string why = kind->read(*replay, Reading{j, frame, lineNo}); !why.empty()) return fail(why);
    }
    replay->lastFrame_ = lastFrame;
    return replay;
}

float InputReplay::Apply(int64_t frame, World& world, float fixed) {
    InputState& input = world.input();
    for (; next_ < writes_.size() && writes_[next_].frame <= frame; ++next_) {
        const Write& w = writes_[next_];
        switch (w.kind) {
        case InputWrite::Kind::Key: input.SetKey(w.key, w.value != 0.0f); break;
        case InputWrite::Kind::Button: input.SetButton(w.name, w.value != 0.0f); break;
        case InputWrite::Kind::Axis: input.SetAxis(w.name, w.value); break;
        case InputWrite::Kind::Delta: input.AddAxisDelta(w.name, w.value); break;
        case InputWrite::Kind::Mouse: input.SetMousePosition(w.mouse); break;
        case InputWrite::Kind::ReleaseAll: input.ReleaseAll(); break;
        }
    }
    for (; nextConsole_ < console_.size() && console_[nextConsole_].first <= frame; ++nextConsole_)
        if (onConsole) onConsole(console_[nextConsole_].second);
    for (; nextAction_ < actions_.size() && actions_[nextAction_].frame <= frame; ++nextAction_) {
        const UiAction& a = actions_[nextAction_];
        const std::string why = a.press ? PressUiObject(world, a.name) : TypeIntoUiField(world, a.name, a.text);
        if (why.empty()) continue;
        ++failures_;
        fmt::print(stderr, "kestrel: {}:{}: at {:.2f} s, cannot {} \"{}\": {}\n", file_.string(), a.line,
                   world.time().time(), a.press ? "press" : "type into", a.name, why);
    }
    float dt = fixed;
    while (nextLength_ < lengths_.size() && lengths_[nextLength_].first < frame) ++nextLength_;
    if (nextLength_ < lengths_.size() && lengths_[nextLength_].first == frame) dt = lengths_[nextLength_].second;
    return dt;
}

} // namespace kestrel
