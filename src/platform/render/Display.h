#pragma once
// The platform calls game code makes about the screen and the application: screen size, rendering
// resolution, quality levels, target frame rate and quitting. A plain object: the frame loop
// applies what changed to the window and the renderer once a frame.
#include <string>
#include <vector>

#include "platform/render/CameraMath.h"
#include "platform/render/Quality.h"

namespace kestrel {

class Display {
public:
    Display() : levels_(QualityLevel::Defaults()), level_(int(levels_.size()) - 1) {}

    /// Window size in pixels (what the player sees).
    int ScreenWidth() const { return screen_.width; }
    int ScreenHeight() const { return screen_.height; }
    /// Size of the whole desktop or phone screen, for presets such as "half the native resolution".
    PixelSize NativeResolution() const { return native_; }

    /// Draws the scene at `width` x `height` and scales it to the window; 0 x 0 follows the window.
    /// `fullscreen` switches the window too.
    void SetResolution(int width, int height, bool fullscreen);
    /// The resolution the scene is drawn at this frame (never larger than the window).
    PixelSize RenderResolution() const;
    bool Fullscreen() const { return fullscreen_; }
    /// Full screen by a mode change of the monitor rather than a desktop-sized borderless window;
    /// only counts while Fullscreen().
    void SetExclusive(bool on) { exclusive_ = on; }
    bool Exclusive() const { return exclusive_; }
    /// Window size asked for in pixels (0 x 0: leave it as it is); applied when not full screen.
    void SetWindowSize(PixelSize size) { windowSize_ = size; }
    PixelSize RequestedWindowSize() const { return windowSize_; }
    /// True when frames are shown in a window; headless runs pace by simulated time only.
    bool HasWindow() const { return hasWindow_; }
    void SetHasWindow(bool on) { hasWindow_ = on; }

    const std::vector<QualityLevel>& QualityLevels() const { return levels_; }
    void SetQualityLevels(std::vector<QualityLevel> levels); // the settings' presets will call it
    int QualityLevelIndex() const { return level_; }
    /// Out-of-range indices are clamped.
    void SetQualityLevel(int index);
    const QualityLevel& CurrentQuality() const { return levels_[size_t(level_)]; }

    /// Frames per second the loop aims for; 0 or less runs unpaced (vsync still applies).
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool Vsync() const { return vsync_; }
    void SetVsync(bool on) { vsync_ = on; }

    /// Asks the loop to end after this frame.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // Called by the frame loop.
    void SetScreenSize(PixelSize screen, PixelSize native) {
        screen_ = screen;
        native_ = native;
    }
    void SetFullscreenState(bool on) { fullscreen_ = on; }

private:
    std::vector<QualityLevel> levels_;
    int level_ = 0;
    PixelSize screen_{1280, 720};
    PixelSize native_{1280, 720};
    PixelSize requested_{0, 0};
    bool fullscreen_ = false;
    bool exclusive_ = false;
    bool hasWindow_ = false;
    PixelSize windowSize_{0, 0};
    int targetFrameRate_ = 60;
    bool vsync_ = true;
    bool quitRequested_ = false;
};

} // namespace kestrel
