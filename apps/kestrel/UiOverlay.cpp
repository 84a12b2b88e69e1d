#include "UiOverlay.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <filesystem>
#include <imgui.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Window.h"
#include "platform/render/WindowedRun.h"
#include "platform/ui/UiImGui.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiService.h"

namespace kestrel {

struct UiOverlay::State {
    World& world;
    Window* window = nullptr;
    bool ready = false;
    float height = 720.0f;
    explicit State(World& w) : world(w) {}
};

UiOverlay::UiOverlay(World& world) : state_(std::make_unique<State>(world)) {}

UiOverlay::~UiOverlay() {
    // The GL context is gone by now (the window closed with the loop), so only the CPU side is freed.
    if (state_->ready) ImGui::DestroyContext();
}

void UiOverlay::Install(WindowedOptions& options) {
    State* s = state_.get();
    options.onReady = [s](Window* window, RenderService&) {
        if (!window) return; // headless: nothing to draw on
        s->window = window;
        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr; // the game's layout is data, not an imgui.ini beside the binary
        const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        std::error_code ec;
        if (std::filesystem::exists(font, ec)) io.Fonts->AddFontFromFileTTF(font, 18.0f);
        ImGui_ImplSDL2_InitForOpenGL(window->Native(), window->GlContext());
        ImGui_ImplOpenGL3_Init(window->IsEs() ? "#version 300 es" : "#version 330 core");
        s->ready = true;
        auto size = window->DrawableSize();
        s->height = static_cast<float>(size.height);
        if (auto* ui = s->world.GetService<UiService>())
            ui->events().SetScreenSize({static_cast<float>(size.width), static_cast<float>(size.height)});
    };
    options.onEvent = [s](const SDL_Event& e) {
        if (!s->ready) return;
        ImGui_ImplSDL2_ProcessEvent(&e);
        auto* ui = s->world.GetService<UiService>();
        if (!ui) return;
        if (e.type == SDL_TEXTINPUT) ui->Text(e.text.text);
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && s->window) {
            auto size = s->window->DrawableSize();
            s->height = static_cast<float>(size.height);
            ui->events().SetScreenSize({static_cast<float>(size.width), static_cast<float>(size.height)});
        }
    };
    options.drawOverlay = [s]() {
        if (!s->ready) return;
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        auto* ui = s->world.GetService<UiService>();
        DrawUiWithImGui(PaintUi(s->world, ui ? ui->events().selected() : nullptr), *ImGui::GetForegroundDrawList(),
                        s->height);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    };
}

} // namespace kestrel
