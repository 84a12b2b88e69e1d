/*
 * Loads the key bindings in the constructor, the shipped table first and the player's rebinds
 * after it, and installs them on the first frame, because the constructor has no world to write
 * to. Every frame then optionally drains SDL's queue into the devices before updating them. Rebind
 * and reset share one path: change the config, reinstall the whole table, then save.
 */
#include "platform/input/InputService.h"

#include <SDL.h>

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace kestrel {

InputService::InputService(const std::filesystem::path& dataRoot, InputOptions options) : options_(std::move(options)) {
    if (!dataRoot.empty()) {
        std::string error;
        auto file = dataRoot / "config" / "input.json";
        if (std::filesystem::exists(file) && !config_.LoadDefaults(file, error))
            log::Warning("Input: {}; using the built-in bindings", error);
    }
    if (!options_.userDataDir.empty()) config_.LoadOverrides(InputOverridesFile(options_.userDataDir));
    devices_.cursor().SetPlaying(options_.playing);
    if (options_.openDevices) devices_.Open();
}

bool InputService::Save() {
    // With no data folder there is nowhere to write, which counts as success, so a rebind meant
    // for this run alone still reports true.
    if (options_.userDataDir.empty()) return true;
    std::string error;
    if (config_.SaveOverrides(InputOverridesFile(options_.userDataDir), error)) return true;
    log::Warning("Input: cannot save key bindings: {}", error);
    return false;
}

bool InputService::Rebind(World& world, std::string_view binding, BindingSlot slot, KeyCode key) {
    if (!config_.Rebind(binding, slot, key)) return false;
    config_.ApplyTo(world.input());
    return Save();
}

bool InputService::ResetBindings(World& world) {
    config_.ResetToDefaults();
    config_.ApplyTo(world.input());
    return Save();
}

void InputService::OnFrameBegin(World& world) {
    InputState& input = world.input();
    if (!applied_) {
        config_.ApplyTo(input);
        applied_ = true;
    }
    if (options_.pumpEvents) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) world.RequestQuit();
            else devices_.HandleEvent(PlatformEventFromNative(&e), input);
        }
    }
    // Comes after polling so stick and touch changes from those events are included. Unscaled time
    // keeps the stick's look speed independent of the game's time scale.
    devices_.Update(world.time().unscaledDeltaTime(), input);
}

void InputService::OnQuit(World&) { devices_.Close(); }

InputService& AttachInput(World& world, const InputOptions& options) {
    return world.AddService<InputService>(world.resources().root(), options);
}

} // namespace kestrel
