#include "ConsoleOverlay.h"

#include <fmt/format.h>
#include <fstream>
#include <optional>

#include "UiOverlay.h"
#include "game/GameConsoleCommands.h"
#include "platform/console/Console.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Image.h"
#include "platform/render/RenderService.h"
#include "platform/render/WindowedRun.h"
#include "platform/ui/ConsoleView.h"

namespace kestrel {

struct ConsoleOverlay::State {
    World& world;
    Console& console;
    std::optional<ConsoleView> view;
    /// A screenshot asked for: taken after the next frame, which is drawn without the console.
    std::string screenshot;
    bool windowed;
    State(World& w, bool win) : world(w), console(w.AddService<Console>(w)), windowed(win) {}
    void TakeScreenshot();
};

void ConsoleOverlay::State::TakeScreenshot() {
    if (screenshot.empty()) return;
    const std::string file = std::move(screenshot);
    screenshot.clear();
    auto* render = world.GetService<RenderService>();
    Image image;
    std::string error;
    if (!render || !render->renderer().ReadPixels(image)) error = "nothing was drawn to read back";
    else if (!WritePng(file, image, &error) && error.empty()) error = "the picture could not be written";
    if (error.empty()) {
        console.pane().Add(ConsolePaneLine::Kind::Answer, fmt::format("wrote {} ({}x{})", file, image.width, image.height));
        log::Info("screenshot: wrote {} ({}x{})", file, image.width, image.height);
    } else {
        console.pane().Add(ConsolePaneLine::Kind::Error, fmt::format("screenshot {}: {}", file, error));
        log::Error("screenshot {}: {}", file, error);
    }
}

ConsoleOverlay::ConsoleOverlay(World& world, bool windowed) : state_(std::make_unique<State>(world, windowed)) {
    State* s = state_.get();
    AddGameConsoleCommands(s->console);
    s->console.EchoToLog(!windowed);
    s->console.Add({"screenshot", "screenshot FILE", "writes the next frame, without the console, to a PNG file",
                    ConsoleScope::Reads, [s](ConsoleCall& call) {
                        if (!s->windowed) return ConsoleReply::Error("screenshot needs a window; this run is headless");
                        if (call.args.size() != 1) return ConsoleReply::Error("usage: screenshot FILE");
                        s->screenshot = call.args[0];
                        return ConsoleReply::Ok(fmt::format("{} after this frame", call.args[0]));
                    },
                    nullptr});
    s->console.Add({"console", "console open|close", "shows or hides this console in the window (~ does too)",
                    ConsoleScope::Reads, [s](ConsoleCall& call) {
                        if (!s->view) return ConsoleReply::Error("the console has no window to open in");
                        if (call.args.size() != 1 || (call.args[0] != "open" && call.args[0] != "close"))
                            return ConsoleReply::Error("usage: console open|close");
                        s->view->SetOpen(call.args[0] == "open");
                        return ConsoleReply::Ok({});
                    },
                    nullptr});
}

ConsoleOverlay::~ConsoleOverlay() = default;

Console& ConsoleOverlay::console() { return state_->console; }

bool ConsoleOverlay::Exec(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        fmt::print(stderr, "kestrel: cannot read the console script {}\n", file.string());
        return false;
    }
    for (std::string line; std::getline(in, line);) state_->console.Execute(line, ConsoleFrom::Exec);
    return true;
}

void ConsoleOverlay::Install(UiOverlay& overlay, WindowedOptions& options) {
    State* s = state_.get();
    s->view.emplace(s->console);
    // The pane shows the log from the moment there is a window to show it in.
    s->console.pane().FollowLog(true);
    options.takeEvent = [s](const PlatformEvent& e) { return s->view->HandleEvent(e); };
    overlay.AddPanel([s] {
        if (s->screenshot.empty()) s->view->Draw();
    });
    overlay.AddAfterFrame([s] { s->TakeScreenshot(); });
}

} // namespace kestrel
