#include "platform/audio/SdlAudioOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include "platform/core/Log.h"

namespace kestrel {

namespace {
extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

/// On a machine without a sound card, SDL's ALSA probe makes the ALSA library print a dozen lines of
/// its own on every start. Our one line says it better, so ALSA's messages are turned off (when the
/// library is there at all: it is loaded the way SDL loads it, and stays loaded for SDL).
void QuietAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&IgnoreAlsaMessage);
}
} // namespace

SdlAudioOutput::~SdlAudioOutput() { Close(); }

bool SdlAudioOutput::Open(int sampleRate) {
    Close();
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Info("Audio: no audio device ({}); running silent", SDL_GetError());
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts if the device differs, so the mixer's format always holds.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        log::Info("Audio: no audio device ({}); running silent", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

size_t SdlAudioOutput::FramesWanted(size_t nominal) const {
    if (!device_) return 0;
    // A stereo frame takes 8 bytes. With 800 nominal frames the target is 2848, so 2048 queued
    // frames ask for 800 more.
    size_t queued = SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float));
    size_t target = aheadFrames + nominal;
    return queued >= target ? 0 : target - queued;
}

void SdlAudioOutput::Submit(const float* stereo, size_t frames) {
    if (!device_ || frames == 0) return;
    SDL_QueueAudio(device_, stereo, static_cast<uint32_t>(frames * 2 * sizeof(float)));
}

void SdlAudioOutput::Close() {
    // The device must go before its subsystem. Clearing both members makes repeated calls
    // harmless.
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
}

} // namespace kestrel
