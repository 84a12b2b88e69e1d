#pragma once
#include <filesystem>

#include "platform/core/Service.h"
#include "platform/input/InputConfig.h"
#include "platform/input/SdlInputDevices.h"

namespace kestrel {

struct InputOptions {
    /// The player's data folder, where rebinds are kept; "" keeps rebinds for this run only.
    std::filesystem::path userDataDir;
    /// Poll SDL's event queue each frame (and request quit when the window closes). Leave it off
    /// where the app's loop polls and hands events to devices().HandleEvent before each world frame:
    /// events read here land a frame later, since the world publishes input before services run.
    bool pumpEvents = false;
    /// Open a connected game controller and the gyro.
    bool openDevices = true;
    /// Capture the mouse pointer for gameplay from the start.
    bool playing = true;
};

/// Connects the input devices to the world's InputState: loads the bindings (data/config/input.json
/// plus the player's rebinds) and, once a frame, the devices' continuous input (right-stick look,
/// gyro, pointer capture); optionally pumps SDL events itself.
class InputService final : public Service {
public:
    /// `dataRoot`: the game's data folder (for config/input.json); "" for the built-in bindings.
    InputService(const std::filesystem::path& dataRoot, InputOptions options = {});

    InputConfig& config() { return config_; }
    SdlInputDevices& devices() { return devices_; }

    /// Rebinds a key, applies it at once and saves the player's rebinds. False for an unknown binding
    /// or when saving failed (the rebind still applies for this run).
    bool Rebind(World& world, std::string_view binding, BindingSlot slot, KeyCode key);
    /// Drops every rebind, applies the shipped table at once and saves that. False when saving failed.
    bool ResetBindings(World& world);

    void OnFrameBegin(World& world) override;
    void OnQuit(World& world) override;

private:
    bool Save();

    InputOptions options_;
    InputConfig config_;
    SdlInputDevices devices_;
    bool applied_ = false;
};

/// Adds an InputService to the world and returns it.
InputService& AttachInput(World& world, const InputOptions& options = {});

} // namespace kestrel
