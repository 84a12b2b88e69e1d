/*
 * Brings the player's stored settings into the scene and keeps the settings screen and the touch
 * layout editor running. Awake records the designed layout, then Start reads the profile and
 * splits on Menu: with it set the screen's values are filled in, without it the stored graphics
 * and touch opacity are applied directly. Both ways end in ApplyDesktop. Each frame then goes
 * either to a pending key binding or to moving the selected control. Methods can also be started
 * by name, at once by a bound call or one frame later through InvokeNextFrame.
 */
#include "frontend/Settings.h"

#include "frontend/KeyBindingButton.h"

#include "common/ProfileKeys.h"
#include "common/ReflectedCalls.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "platform/render/RenderService.h"
#include "platform/store/ProfileStore.h"
#include "platform/store/ProfileStoreService.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/TouchHud.h"
#include "platform/ui/UiText.h"

namespace kestrel {

void GraphicsPreset::Reflect(TypeInfo<GraphicsPreset>& t) {
    t.field("shadowResolution", &GraphicsPreset::shadowResolution).doc("texels per side");
    t.field("shadowDistance", &GraphicsPreset::shadowDistance).doc("metres");
    t.field("maxLights", &GraphicsPreset::maxLights);
    t.field("postEffects", &GraphicsPreset::postEffects);
}

void Settings::Reflect(TypeInfo<Settings>& t) {
    t.field("VeryLowMark", &Settings::VeryLowMark);
    t.field("LowMark", &Settings::LowMark);
    t.field("MidMark", &Settings::MidMark);
    t.field("HighMark", &Settings::HighMark);
    t.field("ShadowMark", &Settings::ShadowMark);
    t.field("Rend_LowMark", &Settings::Rend_LowMark);
    t.field("Rend_MidMark", &Settings::Rend_MidMark);
    t.field("Rend_HighMark", &Settings::Rend_HighMark);
    t.field("Effects_Mark", &Settings::Effects_Mark);
    t.field("GFXindex", &Settings::GFXindex).doc("preset -1..2");
    t.field("t_slider", &Settings::t_slider);
    t.field("nativewidth", &Settings::nativewidth).doc("pixels");
    t.field("nativeheight", &Settings::nativeheight).doc("pixels");
    t.field("MoveSpeed", &Settings::MoveSpeed).doc("canvas units per unit of pointer axis");
    t.field("xSens", &Settings::xSens);
    t.field("ySens", &Settings::ySens);
    t.field("SelectionUI", &Settings::SelectionUI);
    t.field("UI", &Settings::UI).doc("the editable controls, in the stored order");
    // Matched to UI by position in Awake, so an entry moved in one list has to move in the other
    // too.
    t.field("UIReference", &Settings::UIReference).doc("designed place of each; empty: as loaded");
    t.field("JoystickMove", &Settings::JoystickMove);
    t.field("Grapple", &Settings::Grapple);
    t.field("Attack", &Settings::Attack);
    t.field("Reload", &Settings::Reload);
    t.field("LeanL", &Settings::LeanL);
    t.field("LeanR", &Settings::LeanR);
    t.field("Aim", &Settings::Aim);
    t.field("Ability1", &Settings::Ability1);
    t.field("Ability2", &Settings::Ability2);
    t.field("Knife", &Settings::Knife);
    t.field("Extract", &Settings::Extract);
    t.field("Pause", &Settings::Pause);
    t.field("Team", &Settings::Team);
    t.field("Menu", &Settings::Menu).doc("the menu's screen; clear in the game scene");
    t.field("currentObject", &Settings::currentObject);
    t.field("HUDLayoutString", &Settings::HUDLayoutString);
    t.field("UITouch", &Settings::UITouch);
    t.field("r", &Settings::r).doc("UI placeholders moved by name");
    t.field("presets", &Settings::presets).doc("very low, low, mid, high");
    t.field("EditorPanel", &Settings::EditorPanel);
    t.field("WindowModeText", &Settings::WindowModeText);
    t.field("ResolutionText", &Settings::ResolutionText);
    t.field("VsyncText", &Settings::VsyncText);
    t.field("FrameCapText", &Settings::FrameCapText);
    t.field("FovText", &Settings::FovText);
    t.field("InvertYText", &Settings::InvertYText);
    t.field("MasterSlider", &Settings::MasterSlider);
    t.field("MusicSlider", &Settings::MusicSlider);
    t.field("EffectsSlider", &Settings::EffectsSlider);
    t.field("VoiceSlider", &Settings::VoiceSlider);
    t.field("FovSlider", &Settings::FovSlider);
    t.field("mouseSens", &Settings::mouseSens);
    t.field("gamepadSens", &Settings::gamepadSens);
    t.field("gyroSens", &Settings::gyroSens);
    t.field("resolutions", &Settings::resolutions).doc("window sizes, pixels");
    t.field("frameCaps", &Settings::frameCaps).doc("frames per second; 0 no cap");
    t.field("pages", &Settings::pages);
    t.field("tabs", &Settings::tabs).doc("one per page");
    t.field("chosenTabColor", &Settings::chosenTabColor);
    t.field("otherTabColor", &Settings::otherTabColor);
    t.field("bindingPrompt", &Settings::bindingPrompt);

    // The string is the key by which a method is looked up, as InvokeNextFrame does through
    // type(). Changing one here breaks whatever names it, even if the C++ method keeps its name.
    t.invokable("UpdateGraphics", &Settings::UpdateGraphics);
    t.invokable("UpdateGFX", &Settings::UpdateGFX);
    t.invokable("VeryLowGraphics", &Settings::VeryLowGraphics);
    t.invokable("LowGraphics", &Settings::LowGraphics);
    t.invokable("MidGraphics", &Settings::MidGraphics);
    t.invokable("HighGraphics", &Settings::HighGraphics);
    t.invokable("LowRend", &Settings::LowRend);
    t.invokable("MidRend", &Settings::MidRend);
    t.invokable("HighRend", &Settings::HighRend);
    t.invokable("UpdateShadows", &Settings::UpdateShadows);
    t.invokable("UpdateFX", &Settings::UpdateFX);
    t.invokable("ChangeTransparecy", &Settings::ChangeTransparecy);
    t.invokable("ChangeSens", &Settings::ChangeSens);
    t.invokable("UpdateHUD", &Settings::UpdateHUD);
    t.invokable("LoadHUD", &Settings::LoadHUD);
    t.invokable("CallHUDINI", &Settings::CallHUDINI);
    t.invokable("SaveHUD", &Settings::SaveHUD);
    t.invokable("ResetHud", &Settings::ResetHud);
    t.invokable("PressedJoystick", &Settings::PressedJoystick);
    t.invokable("PressedAttack", &Settings::PressedAttack);
    t.invokable("PressedJump", &Settings::PressedJump);
    t.invokable("PressedReload", &Settings::PressedReload);
    t.invokable("PressedLeanL", &Settings::PressedLeanL);
    t.invokable("PressedLeanR", &Settings::PressedLeanR);
    t.invokable("PressedAim", &Settings::PressedAim);
    t.invokable("PressedAbility1", &Settings::PressedAbility1);
    t.invokable("PressedAbility2", &Settings::PressedAbility2);
    t.invokable("PressedExtract", &Settings::PressedExtract);
    t.invokable("PressedKnife", &Settings::PressedKnife);
    t.invokable("PressedPause", &Settings::PressedPause);
    t.invokable("PressedTeam", &Settings::PressedTeam);
    t.invokable("ToggleEditor", &Settings::ToggleEditor);
    t.invokable("InvokeNextFrame", &Settings::InvokeNextFrame);
    t.invokable("NextWindowMode", &Settings::NextWindowMode);
    t.invokable("NextResolution", &Settings::NextResolution);
    t.invokable("ToggleVsync", &Settings::ToggleVsync);
    t.invokable("NextFrameCap", &Settings::NextFrameCap);
    t.invokable("ChangeVolumes", &Settings::ChangeVolumes);
    t.invokable("ChangeFov", &Settings::ChangeFov);
    t.invokable("ChangeDeviceSens", &Settings::ChangeDeviceSens);
    t.invokable("ToggleInvertY", &Settings::ToggleInvertY);
    t.invokable("ShowPage", &Settings::ShowPage);
    t.invokable("ShowGraphicsPage", &Settings::ShowGraphicsPage);
    t.invokable("ShowDisplayPage", &Settings::ShowDisplayPage);
    t.invokable("ShowControlsPage", &Settings::ShowControlsPage);
    t.invokable("ShowLayoutPage", &Settings::ShowLayoutPage);
    t.invokable("ResetBindings", &Settings::ResetBindings);
}

// Null when the world has no store service; Start then stops before reading or applying anything.
ProfileStore* Settings::Profile() const {
    auto* service = world().GetService<ProfileStoreService>();
    return service ? &service->store() : nullptr;
}

// Null when the world has no render service. Callers have to check, as Start does: it skips the
// resize but still applies the quality.
Display* Settings::FindDisplay() const {
    auto* render = world().GetService<RenderService>();
    return render ? &render->display() : nullptr;
}

void Settings::Awake() {
    // The rectangles as the scene made them are the designer's layout: the last fallback of a
    // damaged stored layout, and what a reset returns to when no reference set is given.
    design_.clear();
    // Each control adds exactly one entry, so design_[k] belongs to UI[k]. With three controls and
    // a single reference, entry 0 comes from the reference and entries 1 and 2 from the controls
    // themselves. An unset control gets the origin at scale 1 instead of being skipped, which
    // would shift the entries after it. One scale number is kept, taken from x.
    for (size_t k = 0; k < UI.size(); ++k) {
        const RectTransform* from = k < UIReference.size() && UIReference[k].get() ? UIReference[k].get() : UI[k].get();
        if (from) design_.push_back({from->anchoredPosition.x, from->anchoredPosition.y, from->scale.x});
        else design_.push_back({0.0f, 0.0f, 1.0f});
    }
}

// Runs after Awake has filled design_, so the designed layout is on record before UpdateHUD is
// called. Without a profile even ApplyDesktop is skipped, and the scene stays as loaded.
void Settings::Start() {
    ProfileStore* profile = Profile();
    if (!profile) {
        log::Warning("settings: no profile store; nothing is loaded or saved");
        return;
    }
    UpdateHUD();
    if (Menu) {
        // Acts only when the rate differs from 60 and the stored cap is 60, the value also passed
        // as the default for a profile without one. A rate of 30 with no stored cap becomes 60;
        // with a stored cap of 144 nothing changes at this point.
        if (world().time().targetFrameRate() != 60 && profile->GetInt(profile_keys::FrameCap, 60) == 60)
            world().time().SetTargetFrameRate(60);
        UpdateGraphics();
        ShowDesktopValues();
        ShowBindings();
        // The index is valid only when there is a page, so a scene without pages skips this.
        if (!pages.empty()) ShowPage(0);
    } else {
        // A mission started without the menu (--map) still draws and sounds as the player chose.
        if (profile->GetInt(profile_keys::Height) != 0) {
            // Size and preset are taken together, and only when the stored height is not 0.
            // Otherwise the values set in the scene stand, and neither the resolution nor the
            // quality is touched here.
            nativewidth = profile->GetInt(profile_keys::Width);
            nativeheight = profile->GetInt(profile_keys::Height);
            GFXindex = profile->GetInt(profile_keys::GFXSetting);
            if (Display* display = FindDisplay()) {
                // The stored size is the native one; what the display gets is the size
                // PresetResolution derives from it for the preset. The casts drop any fraction, so
                // 1279.6 becomes 1279. Handing back Fullscreen() keeps the current window mode.
                Vec2 res = PresetResolution(GFXindex, nativewidth, nativeheight);
                display->SetResolution(int(res.x), int(res.y), display->Fullscreen());
            }
            // Stands outside the display check, so quality is applied even when there is no
            // display to resize. Only a stored 1 passes true.
            ApplyQuality(profile->GetInt(profile_keys::Shadows) == 1);
        }
        // A mission begins with the layout editor closed; F2 in Update reaches it through
        // ToggleEditor.
        if (GameObject* panel = EditorPanel.get()) panel->SetActive(false);
        // The settings' transparency slider is the touch controls' opacity; a profile that never saw
        // the settings screen has no value yet and keeps them as designed.
        TouchHud* hud = UITouch.get() ? UITouch->GetComponent<TouchHud>() : nullptr;
        if (hud && profile->HasKey(profile_keys::Transparency)) hud->SetOpacity(profile->GetFloat(profile_keys::Transparency));
    }
    // Shared by the menu and the mission, and last in both, after the branch's own graphics work.
    ApplyDesktop();
}

void Settings::Update() {
    const InputState& in = world().input();
    // The key works only where Menu is clear, which is the game scene.
    if (!Menu && in.GetKeyDown(KeyCode::F2)) ToggleEditor();
    // While a binding is awaited it has the frame to itself: returning early keeps the same input
    // from also dragging a layout control.
    if (waiting_.get()) {
        WaitForBinding();
        return;
    }
    MoveSelected();
}

// The name is taken by value because the coroutine outlives the call that started it. The copy
// lives in the coroutine's frame, where a reference could dangle once the caller returned.
Routine Settings::NextFrameCall(std::string method) {
    // A routine started before this frame's routines run would wake in this very frame: wait for the
    // frame count to move on, so the call always lands in a later frame (after the touch controls exist).
    const int64_t started = world().time().frameCount();
    // Started in frame 100, the test is false for the rest of that frame and first holds in frame
    // 101.
    co_await Until([this, started] { return world().time().frameCount() > started; });
    CallIfDeclared(*this, method);
}

// The name must be a reflected method without parameters, since the later call has no arguments to
// give. ShowPage, which takes a page number, is therefore refused here, while its wrappers such as
// ShowGraphicsPage exist under names of their own.
void Settings::InvokeNextFrame(const std::string& method) {
    const MethodInfo* m = type().FindMethod(method);
    // Id 0 stands for nothing started, so an unknown name, a method with parameters and a routine
    // that did not start all end in the same warning.
    const RoutineId id = m && m->params.empty() ? StartRoutine(NextFrameCall(method)) : RoutineId{0};
    if (id == 0) log::Warning("Trying to invoke {} but it doesnt seem to exist", method);
}

} // namespace kestrel
