#include "platform/ui/ImGuiLayer.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <filesystem>
#include <imgui.h>
#include <SDL.h>

#include "platform/render/Window.h"
#include "platform/ui/UiImGui.h"

namespace kestrel {

ImGuiLayer::~ImGuiLayer() {
    if (open_) ImGui::DestroyContext();
}

void ImGuiLayer::Open(Window& window) {
    if (open_) return;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the game's layout is data, not an imgui.ini beside the binary
    const char* font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::error_code ec;
    // The first size is ImGui's own default; the larger bakes keep big titles and buttons sharp,
    // as the UI drawer picks the nearest size at or above what a label asks for.
    if (std::filesystem::exists(font, ec))
        for (float size : {18.0f, 36.0f, 72.0f}) io.Fonts->AddFontFromFileTTF(font, size);
    ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window.NativeHandle()), window.GlContext());
    ImGui_ImplOpenGL3_Init(window.IsEs() ? "#version 300 es" : "#version 330 core");
    open_ = true;
}

void ImGuiLayer::HandleEvent(const PlatformEvent& event) {
    if (open_ && event.native) ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event.native));
}

void ImGuiLayer::BeginFrame() {
    if (!open_) return;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void ImGuiLayer::Draw(const std::vector<UiDrawCommand>& commands, float screenHeight, void* icons) {
    if (open_) DrawUiWithImGui(commands, *ImGui::GetForegroundDrawList(), screenHeight, icons);
}

void ImGuiLayer::EndFrame() {
    if (!open_) return;
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace kestrel
