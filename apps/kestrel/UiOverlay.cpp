#include "UiOverlay.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/PlatformEvent.h"
#include "platform/render/RenderService.h"
#include "platform/render/Window.h"
#include "platform/render/WindowedRun.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/ImGuiLayer.h"
#include "platform/ui/TouchHud.h"
#include "platform/ui/TouchLayout.h"
#include "platform/ui/TouchPainter.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiService.h"
#include "platform/input/InputService.h"

namespace kestrel {

struct UiOverlay::State {
    World& world;
    Window* window = nullptr;
    ImGuiLayer imgui;
    bool ready = false;
    float height = 720.0f;
    // Touch controls.
    bool touchForced = false;
    bool touchShown = false;
    bool cursorWasPlaying = false;
    Vec2 touchScreen{1280, 720}; ///< window pixels, the space of mouse and finger positions
    // The mouse standing in for a finger: shown where it touches, on every scene, menus included.
    bool fingerDown = false;
    Vec2 fingerAt; ///< window pixels, origin bottom left
    // Icons: rasterised once when the window opens, drawn from one texture.
    std::optional<IconAtlas> icons;
    void* iconTexture = nullptr; ///< the atlas as ImGui names it (a GL texture id)
    explicit State(World& w, bool touch) : world(w), touchForced(touch) {}

    TouchHud* Hud() const {
        for (TouchHud* h : world.FindObjectsOfType<TouchHud>())
            if (h->enabled()) return h;
        return nullptr;
    }
    /// The game's settings edit the layout (F2) on rectangles of their own; the controls step aside.
    bool Editing() const {
        TouchHud* h = Hud();
        return touchShown && h && h->editing;
    }
    TouchLayout* Layout() const {
        auto* ui = world.GetService<UiService>();
        return ui ? &ui->touchLayout() : nullptr;
    }
    Vec2 Pointer(Vec2 window) const { return {window.x, touchScreen.y - 1.0f - window.y}; }
    SdlInputDevices* Devices() const {
        auto* input = world.GetService<InputService>();
        return input ? &input->devices() : nullptr;
    }
    void SetUpIcons(RenderService& render);
    void SetUpTouch();
    void UpdateTouch();
    void FollowFinger(const PlatformEvent& e);
    void DrawFinger();
    std::vector<std::function<void()>> panels, underPanels;
    std::vector<std::function<void()>> afterFrame;
};

void UiOverlay::State::SetUpIcons(RenderService& render) {
    // Cells large enough that a slot on a 1080p screen is drawn at about the atlas's own size.
    icons.emplace(LoadIconAtlas(world.resources().root(), 96));
    TextureDesc desc;
    desc.width = icons->width();
    desc.height = icons->height();
    desc.repeat = false;
    desc.mipmaps = true; // small touch buttons shrink the icons
    desc.name = "ui-icons";
    TextureHandle texture = render.renderer().CreateTexture(desc, icons->pixels());
    iconTexture = reinterpret_cast<void*>(static_cast<uintptr_t>(render.renderer().NativeTexture(texture)));
    if (!iconTexture) log::Warning("ui: the icon atlas has no texture; icons are not drawn");
}

void UiOverlay::State::SetUpTouch() {
    SdlInputDevices* devices = Devices();
    if (!devices) return;
    devices->touch() = TouchControls::Default(1920, 1080);
    devices->pointerOverUi = [this](Vec2 p) {
        auto* ui = world.GetService<UiService>();
        return ui && ui->events().Raycast(p) != nullptr;
    };
}

void UiOverlay::State::UpdateTouch() {
    SdlInputDevices* devices = Devices();
    if (!devices) return;
    TouchHud* hud = Hud();
    // A phone shows them from the first touch on, unless the scene hides them; --touch always does.
    bool shown = touchForced || (hud && !hud->followDevice ? hud->visible : devices->touchSeen());
    if (hud) hud->SetShown(shown);
    if (shown != touchShown) {
        touchShown = shown;
        devices->mouseAsTouch = shown;
        // A free pointer while they show: the mouse stands in for fingers instead of turning the view.
        if (shown) {
            cursorWasPlaying = devices->cursor().playing();
            devices->cursor().SetPlaying(false);
        } else {
            devices->cursor().SetPlaying(cursorWasPlaying);
        }
    }
    if (TouchLayout* layout = Layout(); layout && hud && hud->TakeResetRequest()) layout->Reset();
    if (window) {
        PixelSize size = window->Size();
        touchScreen = {static_cast<float>(size.width), static_cast<float>(size.height)};
    }
    devices->screenSize = touchScreen;
    // Hidden controls take no fingers (those work the UI as a pointer), nor do they while edited.
    devices->SuspendTouch(!shown || Editing(), world.input());
    if (TouchLayout* layout = Layout()) layout->Place(devices->touch(), touchScreen);
}

void UiOverlay::State::FollowFinger(const PlatformEvent& e) {
    using Kind = PlatformEvent::Kind;
    if (!touchShown || e.fromTouch) {
        fingerDown = false;
        return;
    }
    if (e.kind == Kind::MouseDown && e.key == KeyCode::Mouse0) fingerDown = true;
    if (e.kind == Kind::MouseUp && e.key == KeyCode::Mouse0) fingerDown = false;
    if (e.kind == Kind::MouseDown || e.kind == Kind::MouseMove || e.kind == Kind::MouseUp) fingerAt = Pointer(e.position);
}

void UiOverlay::State::DrawFinger() {
    if (!touchShown || !fingerDown) return;
    // About a fingertip on a phone held at arm's length: 56 pixels at 720 lines.
    const float d = 56.0f * touchScreen.y / 720.0f;
    const UiRect r{{fingerAt.x - d * 0.5f, fingerAt.y - d * 0.5f}, {d, d}};
    std::vector<UiDrawCommand> marks(2);
    marks[0].kind = UiDrawCommand::Kind::Circle;
    marks[0].rect = r;
    marks[0].color = {1, 1, 1, 0.22f};
    marks[1].kind = UiDrawCommand::Kind::Ring;
    marks[1].rect = r;
    marks[1].color = {1, 1, 1, 0.85f};
    marks[1].thickness = 3.0f;
    imgui.Draw(marks, height, iconTexture);
}

UiOverlay::UiOverlay(World& world, bool touch) : state_(std::make_unique<State>(world, touch)) {}

UiOverlay::~UiOverlay() = default;

void UiOverlay::AddPanel(std::function<void()> draw) { state_->panels.push_back(std::move(draw)); }

void UiOverlay::AddAfterFrame(std::function<void()> after) { state_->afterFrame.push_back(std::move(after)); }

void UiOverlay::AddUnderPanel(std::function<void()> draw) { state_->underPanels.push_back(std::move(draw)); }

void UiOverlay::Install(WindowedOptions& options) {
    State* s = state_.get();
    options.onReady = [s](Window* window, RenderService& render) {
        if (!window) return; // headless: nothing to draw on
        s->window = window;
        s->imgui.Open(*window);
        s->ready = true;
        s->SetUpIcons(render);
        auto size = window->DrawableSize();
        s->height = static_cast<float>(size.height);
        if (auto* ui = s->world.GetService<UiService>())
            ui->events().SetScreenSize({static_cast<float>(size.width), static_cast<float>(size.height)});
        s->SetUpTouch();
        s->UpdateTouch();
    };
    options.onPlatformEvent = [s](const PlatformEvent& e) {
        if (!s->ready) return;
        s->imgui.HandleEvent(e);
        s->FollowFinger(e);
        auto* ui = s->world.GetService<UiService>();
        if (!ui) return;
        if (e.kind == PlatformEvent::Kind::Text) ui->Text(e.text);
        if (e.kind == PlatformEvent::Kind::Resized && s->window) {
            auto size = s->window->DrawableSize();
            s->height = static_cast<float>(size.height);
            ui->events().SetScreenSize({static_cast<float>(size.width), static_cast<float>(size.height)});
            s->UpdateTouch();
        }
    };
    options.drawOverlay = [s]() {
        if (!s->ready) return;
        s->UpdateTouch();
        s->imgui.BeginFrame();
        // Under the UI: a menu opened over the controls covers them, as it takes their presses.
        TouchLayout* layout = s->Layout();
        if (SdlInputDevices* devices = s->Devices(); devices && layout && s->touchShown && !s->Editing()) {
            TouchPaintOptions paint;
            paint.canvasScale = layout->ScaleFactor(s->touchScreen);
            if (TouchHud* hud = s->Hud()) paint.opacity = hud->opacity;
            paint.icons = s->icons ? &*s->icons : nullptr;
            s->imgui.Draw(PaintTouchControls(&s->world, devices->touch(), s->touchScreen, paint), s->height,
                          s->iconTexture);
        }
        for (auto& panel : s->underPanels) panel();
        auto* ui = s->world.GetService<UiService>();
        s->imgui.Draw(PaintUi(s->world, ui ? ui->events().selected() : nullptr, s->icons ? &*s->icons : nullptr,
                              ui ? ui->events().hovered() : nullptr),
                      s->height, s->iconTexture);
        s->DrawFinger();
        for (auto& panel : s->panels) panel();
        s->imgui.EndFrame();
        for (auto& after : s->afterFrame) after();
    };
}

} // namespace kestrel
