#pragma once
#include <string>

#include "platform/core/Service.h"
#include "platform/ui/TouchLayout.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiPictures.h"

namespace kestrel {

/// Feeds the world's pointer and keys to the UI each frame, after the devices wrote them. Typed text
/// has no place in InputState, so the app hands it over through Text().
class UiService final : public Service {
public:
    explicit UiService(World& world);
    /// Where the on-screen touch controls sit: the game's settings load and edit it, the window's
    /// overlay places the controls by it each frame. Starts as the stock design on a 1920 x 1080 canvas.
    TouchLayout& touchLayout() { return touchLayout_; }

    UiEventSystem& events() { return events_; }
    /// Pictures drawn at run time that replace icons by sprite name; they outlive scene loads.
    UiPictures& pictures() { return pictures_; }
    const UiPictures& pictures() const { return pictures_; }
    /// UTF-8 text typed since the last frame (SDL_TEXTINPUT).
    void Text(const std::string& utf8) { events_.Text(utf8); }

    void OnFrameBegin(World& world) override;
    /// A scene's canvases start at the reference screen; they get the window's size.
    void OnSceneLoaded(World&) override { events_.ApplyScreenSize(); }

private:
    UiEventSystem events_;
    UiPictures pictures_;
    TouchLayout touchLayout_;
    Vec2 lastPointer_;
};

/// Adds a UiService to the world (after the input service, so it sees this frame's input).
UiService& AttachUi(World& world);

} // namespace kestrel
