// The settings screen's graphics: presets, render distance, shadows, effects, transparency and the
// two look-sensitivity fields.
#include <cmath>
#include <string>

#include "common/ProfileKeys.h"
#include "frontend/Settings.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Display.h"
#include "platform/store/InvariantText.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"

namespace kestrel {
namespace k = profile_keys;

namespace {

// Carries the graphics choices from the profile to the ticks and the display. The preset and
// render-distance buttons write one key and call UpdateGFX, which rereads the stored values and
// sets the ticks, the rendering resolution and the quality levels. UpdateShadows and UpdateFX flip
// their own key and tick without that full pass. UpdateGraphics has to come first, because it
// fills in a new profile and sets nativewidth and nativeheight, from which the resolution is
// worked out.
void SetShown(const Ref<GameObject>& go, bool shown) {
    if (GameObject* g = go.get()) g->SetActive(shown);
}

/// What the look controller and the fields treat as the sensitivity when the stored one is unusable.
constexpr float kDefaultSensitivity = 3.0f;

// The finite test is there for infinity, which would pass the comparison with 0.
bool UsableSensitivity(float v) { return std::isfinite(v) && v > 0.0f; }

} // namespace

// On a 1920 x 1080 screen, presets -1, 0, 1 and 2 give 480 x 270, 640 x 360, 960 x 540 and the
// full size. Integer division drops the remainder, so a width of 1366 at preset -1 becomes 341.
// Values outside the range act as the nearest preset.
Vec2 Settings::PresetResolution(int32_t preset, int32_t width, int32_t height) {
    const int32_t div = preset <= -1 ? 4 : preset == 0 ? 3 : preset == 1 ? 2 : 1;
    return {float(width / div), float(height / div)};
}

void Settings::RunFirstRun(ProfileStore& profile) {
    // A stored height of 0 marks a profile that has not been set up. Once a real height is written
    // below, later calls return here and leave the player's choices alone.
    if (profile.GetInt(k::Height) != 0) return;
    // This size is stored only when no display is found.
    PixelSize native{1920, 1080};
    if (Display* display = FindDisplay()) native = display->NativeResolution();
    profile.SetInt(k::Height, native.height);
    profile.SetInt(k::Width, native.width);
    profile.SetInt(k::GFXSetting, 1);
    profile.SetFloat(k::Transparency, 1.0f);
    profile.SetInt(k::AdAvailable, 1);
    profile.SetInt(k::Effects, 1);
    profile.SetInt(k::RenderDistance, 1);
}

// Repairs the stored values before filling the fields, so a stored 0 becomes 3 and the field shows
// that 3.
void Settings::CheckSensitivities(ProfileStore& profile) {
    // A value that is 0 (never set, or typed as something that is not a number), negative or not a
    // number would freeze or flip the look: the next start puts the default back.
    for (std::string_view key : {k::SensX, k::SensY})
        if (!UsableSensitivity(profile.GetFloat(key, 0.0f))) profile.SetFloat(key, kDefaultSensitivity);
    if (InputField* f = xSens.get()) f->SetText(FormatInvariantFloat(profile.GetFloat(k::SensX)));
    if (InputField* f = ySens.get()) f->SetText(FormatInvariantFloat(profile.GetFloat(k::SensY)));
}

void Settings::UpdateGraphics() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    // Must precede the two reads below, which would otherwise pick up a size of 0 on a new
    // profile.
    RunFirstRun(*profile);
    nativewidth = profile->GetInt(k::Width);
    nativeheight = profile->GetInt(k::Height);
    if (Slider* s = t_slider.get()) s->SetValue(profile->GetFloat(k::Transparency));
    UpdateGFX();
}

void Settings::ApplyQuality(bool shadows) {
    Display* display = FindDisplay();
    if (!display) return;
    // Presets count from -1 and the table from 0, so preset 1 uses entry 2: 2048 texels, 30
    // metres, 6 lights, effects on. If the table is shorter than that, the struct's defaults are
    // used.
    const size_t at = size_t(std::clamp(GFXindex + 1, 0, 3));
    GraphicsPreset p = at < presets.size() ? presets[at] : GraphicsPreset{};
    // Both levels carry the same preset numbers and differ only in the shadow flag, so the shadow
    // choice is just the level picked: 1 with shadows, 0 without.
    std::vector<QualityLevel> levels(2);
    levels[0] = {"No Shadows", false, p.shadowResolution, p.shadowDistance, p.maxLights, p.postEffects};
    levels[1] = {"Shadows", true, p.shadowResolution, p.shadowDistance, p.maxLights, p.postEffects};
    display->SetQualityLevels(std::move(levels));
    display->SetQualityLevel(shadows ? 1 : 0);
}

void Settings::UpdateGFX() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    // Read before anything else uses it: the preset ticks, the resolution and ApplyQuality all
    // work from this member.
    GFXindex = profile->GetInt(k::GFXSetting);
    // The stored choice is what the player sees after a restart: the tick and the picture agree.
    const bool shadows = profile->GetInt(k::Shadows) == 1;
    SetShown(ShadowMark, shadows);
    SetShown(Effects_Mark, profile->GetInt(k::Effects) == 1);
    const int32_t distance = profile->GetInt(k::RenderDistance);
    SetShown(Rend_LowMark, distance == 0);
    SetShown(Rend_MidMark, distance == 1);
    SetShown(Rend_HighMark, distance == 2);
    SetShown(VeryLowMark, GFXindex == -1);
    SetShown(LowMark, GFXindex == 0);
    SetShown(MidMark, GFXindex == 1);
    SetShown(HighMark, GFXindex == 2);
    if (Display* display = FindDisplay()) {
        Vec2 res = PresetResolution(GFXindex, nativewidth, nativeheight);
        // Passes the display's current full-screen state back, so a preset changes the resolution
        // and not the window mode.
        display->SetResolution(int(res.x), int(res.y), display->Fullscreen());
    }
    ApplyQuality(shadows);
}

// The four preset buttons store -1, 0, 1 and 2, the values UpdateGFX compares for the ticks.
void Settings::VeryLowGraphics() {
    if (ProfileStore* p = Profile()) p->SetInt(k::GFXSetting, -1);
    UpdateGFX();
}
void Settings::LowGraphics() {
    if (ProfileStore* p = Profile()) p->SetInt(k::GFXSetting, 0);
    UpdateGFX();
}
void Settings::MidGraphics() {
    if (ProfileStore* p = Profile()) p->SetInt(k::GFXSetting, 1);
    UpdateGFX();
}
void Settings::HighGraphics() {
    if (ProfileStore* p = Profile()) p->SetInt(k::GFXSetting, 2);
    UpdateGFX();
}
void Settings::LowRend() {
    if (ProfileStore* p = Profile()) p->SetInt(k::RenderDistance, 0);
    UpdateGFX();
}
void Settings::MidRend() {
    if (ProfileStore* p = Profile()) p->SetInt(k::RenderDistance, 1);
    UpdateGFX();
}
void Settings::HighRend() {
    if (ProfileStore* p = Profile()) p->SetInt(k::RenderDistance, 2);
    UpdateGFX();
}

void Settings::UpdateShadows() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    const int32_t stored = profile->GetInt(k::Shadows);
    // Any value other than 0 or 1 is left as it is, and neither the tick nor the display changes.
    if (stored != 0 && stored != 1) return;
    const bool on = stored == 0;
    profile->SetInt(k::Shadows, on ? 1 : 0);
    // Rebuilds the levels from the GFXindex already in memory; the rendering resolution is not
    // touched.
    ApplyQuality(on);
    SetShown(ShadowMark, on);
}

// Changes only the stored flag and the tick, and makes no call to the display.
void Settings::UpdateFX() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    const int32_t stored = profile->GetInt(k::Effects);
    if (stored != 0 && stored != 1) return;
    profile->SetInt(k::Effects, stored == 1 ? 0 : 1);
    SetShown(Effects_Mark, stored == 0);
}

// Stores the slider's value unclamped; without a profile or slider the old value stays.
void Settings::ChangeTransparecy() {
    ProfileStore* profile = Profile();
    const Slider* s = t_slider.get();
    if (profile && s) profile->SetFloat(k::Transparency, s->value);
}

void Settings::ChangeSens() {
    ProfileStore* profile = Profile();
    if (!profile) return;
    // Text that is not a number stores 0; the look treats it as the default and the next start mends it.
    auto read = [](const Ref<InputField>& f) {
        const InputField* field = f.get();
        auto v = field ? ParseInvariantFloat(field->text) : std::nullopt;
        return v && std::isfinite(*v) ? *v : 0.0f;
    };
    // Both keys are written on every call, so editing one field also stores the other's text.
    profile->SetFloat(k::SensX, read(xSens));
    profile->SetFloat(k::SensY, read(ySens));
}

} // namespace kestrel
