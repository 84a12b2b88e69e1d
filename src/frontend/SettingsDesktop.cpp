// What a desktop player expects of a settings screen besides the phone's: the window, vsync and a
// frame cap, the four volumes on the mixer's groups, the field of view, and look sensitivity per
// device with invert-Y. Each is stored under its own key; an absent key is the default named in
// ProfileKeys.h, so a profile from before these existed plays as it did.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/ProfileKeys.h"
#include "frontend/Settings.h"
#include "platform/audio/AudioService.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/input/InputService.h"
#include "platform/render/Display.h"
#include "platform/store/InvariantText.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiText.h"

namespace kestrel {
namespace k = profile_keys;

namespace {

constexpr float kDefaultFov = 60.0f; // degrees, the hip-fire view the guns were tuned with
constexpr float kMinFov = 50.0f, kMaxFov = 90.0f;

float Volume(const ProfileStore& p, std::string_view key) { return std::clamp(p.GetFloat(key, 1.0f), 0.0f, 1.0f); }

/// A look factor as stored: 1 when absent, not a number or not above 0, so the look never freezes.
float LookFactor(const ProfileStore& p, std::string_view key) {
    const float v = p.GetFloat(key, 1.0f);
    return std::isfinite(v) && v > 0.0f ? std::min(v, 10.0f) : 1.0f;
}

void SetText(const Ref<UiText>& t, std::string text) {
    if (UiText* label = t.get()) label->text = std::move(text);
}

const char* ModeName(int32_t mode) {
    return mode == int32_t(WindowModeSetting::Borderless) ? "Borderless" : mode == int32_t(WindowModeSetting::FullScreen) ? "Full screen" : "Windowed";
}

} // namespace

void Settings::ApplyDesktop() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    const int32_t mode = std::clamp(profile->GetInt(k::WindowMode), 0, 2);
    // A headless or picture-taking run keeps its own window and pace: its length is counted in frames.
    if (Display* display = FindDisplay(); display && display->HasWindow()) {
        display->SetFullscreenState(mode != int32_t(WindowModeSetting::Windowed));
        display->SetExclusive(mode == int32_t(WindowModeSetting::FullScreen));
        // A size chosen on a bigger monitor must not open a window larger than this one.
        const PixelSize native = display->NativeResolution();
        const int32_t w = std::min(profile->GetInt(k::WindowWidth), native.width);
        const int32_t h = std::min(profile->GetInt(k::WindowHeight), native.height);
        if (w > 0 && h > 0) display->SetWindowSize({w, h});
        display->SetVsync(profile->GetInt(k::Vsync, 1) != 0);
        world().time().SetTargetFrameRate(std::max(0, profile->GetInt(k::FrameCap, 60)));
    }
    if (auto* audio = world().GetService<AudioService>()) {
        AudioMixer& mixer = audio->mixer();
        auto set = [&](const char* group, float v) {
            if (int g = mixer.FindGroup(group); g >= 0) mixer.SetGroupVolume(g, v);
        };
        set("Master", Volume(*profile, k::MasterVolume));
        set("Music", Volume(*profile, k::MusicVolume));
        const float effects = Volume(*profile, k::EffectsVolume);
        for (const char* g : {"Effects", "Weapons", "UI"}) set(g, effects);
        set("Voice", Volume(*profile, k::VoiceVolume));
    }
    if (auto* input = world().GetService<InputService>()) {
        LookSettings& look = input->devices().look;
        look.mouse = LookFactor(*profile, k::MouseSensitivity);
        look.gamepad = LookFactor(*profile, k::GamepadSensitivity);
        look.gyro = LookFactor(*profile, k::GyroSensitivity);
        look.invertY = profile->GetInt(k::InvertY) == 1;
    }
}

void Settings::ShowDesktopValues() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    SetText(WindowModeText, ModeName(profile->GetInt(k::WindowMode)));
    const int32_t w = profile->GetInt(k::WindowWidth), h = profile->GetInt(k::WindowHeight);
    SetText(ResolutionText, w > 0 && h > 0 ? std::to_string(w) + " x " + std::to_string(h) : "As started");
    SetText(VsyncText, profile->GetInt(k::Vsync, 1) != 0 ? "On" : "Off");
    const int32_t cap = profile->GetInt(k::FrameCap, 60);
    SetText(FrameCapText, cap > 0 ? std::to_string(cap) + " fps" : "No cap");
    const float fov = std::clamp(profile->GetFloat(k::FieldOfView, kDefaultFov), kMinFov, kMaxFov);
    SetText(FovText, std::to_string(int(std::lround(fov))) + " degrees");
    SetText(InvertYText, profile->GetInt(k::InvertY) == 1 ? "On" : "Off");
    auto slider = [](const Ref<Slider>& s, float v) {
        if (Slider* sl = s.get()) sl->SetValue(v);
    };
    slider(MasterSlider, Volume(*profile, k::MasterVolume));
    slider(MusicSlider, Volume(*profile, k::MusicVolume));
    slider(EffectsSlider, Volume(*profile, k::EffectsVolume));
    slider(VoiceSlider, Volume(*profile, k::VoiceVolume));
    slider(FovSlider, fov);
    auto field = [](const Ref<InputField>& f, float v) {
        if (InputField* in = f.get()) in->SetText(FormatInvariantFloat(v));
    };
    field(mouseSens, LookFactor(*profile, k::MouseSensitivity));
    field(gamepadSens, LookFactor(*profile, k::GamepadSensitivity));
    field(gyroSens, LookFactor(*profile, k::GyroSensitivity));
}

void Settings::NextWindowMode() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    profile->SetInt(k::WindowMode, (std::clamp(profile->GetInt(k::WindowMode), 0, 2) + 1) % 3);
    ApplyDesktop();
    ShowDesktopValues();
}

void Settings::NextResolution() {
    ProfileStore* profile = Profile();
    if (!profile || resolutions.empty()) return;
    const Vec2 now{float(profile->GetInt(k::WindowWidth)), float(profile->GetInt(k::WindowHeight))};
    size_t next = 0;
    for (size_t i = 0; i < resolutions.size(); ++i)
        if (resolutions[i] == now) next = (i + 1) % resolutions.size();
    profile->SetInt(k::WindowWidth, int32_t(resolutions[next].x));
    profile->SetInt(k::WindowHeight, int32_t(resolutions[next].y));
    ApplyDesktop();
    ShowDesktopValues();
}

void Settings::ToggleVsync() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    profile->SetInt(k::Vsync, profile->GetInt(k::Vsync, 1) != 0 ? 0 : 1);
    ApplyDesktop();
    ShowDesktopValues();
}

void Settings::NextFrameCap() {
    ProfileStore* profile = Profile();
    if (!profile || frameCaps.empty()) return;
    const int32_t now = profile->GetInt(k::FrameCap, 60);
    size_t next = 0;
    for (size_t i = 0; i < frameCaps.size(); ++i)
        if (frameCaps[i] == now) next = (i + 1) % frameCaps.size();
    profile->SetInt(k::FrameCap, frameCaps[next]);
    ApplyDesktop();
    ShowDesktopValues();
}

void Settings::ChangeVolumes() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    auto store = [&](const Ref<Slider>& s, std::string_view key) {
        if (const Slider* sl = s.get()) profile->SetFloat(key, std::clamp(sl->value, 0.0f, 1.0f));
    };
    store(MasterSlider, k::MasterVolume);
    store(MusicSlider, k::MusicVolume);
    store(EffectsSlider, k::EffectsVolume);
    store(VoiceSlider, k::VoiceVolume);
    ApplyDesktop();
}

void Settings::ChangeFov() {
    ProfileStore* profile = Profile();
    const Slider* s = FovSlider.get();
    if (!profile || !s) return;
    profile->SetFloat(k::FieldOfView, std::clamp(std::round(s->value), kMinFov, kMaxFov));
    ShowDesktopValues();
}

void Settings::ChangeDeviceSens() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    auto store = [&](const Ref<InputField>& f, std::string_view key) {
        const InputField* field = f.get();
        if (!field) return;
        // Only a usable number is kept: the field shows the value in force once it is left.
        auto v = ParseInvariantFloat(field->text);
        if (v && std::isfinite(*v) && *v > 0.0f) profile->SetFloat(key, std::min(*v, 10.0f));
    };
    store(mouseSens, k::MouseSensitivity);
    store(gamepadSens, k::GamepadSensitivity);
    store(gyroSens, k::GyroSensitivity);
    ApplyDesktop();
}

void Settings::ToggleInvertY() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    profile->SetInt(k::InvertY, profile->GetInt(k::InvertY) == 1 ? 0 : 1);
    ApplyDesktop();
    ShowDesktopValues();
}

void Settings::ShowPage(int32_t index) {
    for (size_t i = 0; i < pages.size(); ++i)
        if (GameObject* page = pages[i].get()) page->SetActive(int32_t(i) == index);
    for (size_t i = 0; i < tabs.size(); ++i)
        if (UiImage* tab = tabs[i].get()) tab->color = int32_t(i) == index ? chosenTabColor : otherTabColor;
    // A key waited for on a page that is left is not taken later by surprise.
    if (index != 2) BeginRebind(nullptr);
}

} // namespace kestrel
