#pragma once
// The settings screen of the menu and, with `Menu` clear, the touch-layout loader of the game scene.
// Everything chosen is stored in the profile; other parts read it from there (render distance, look
// sensitivity, the effects flag). The screen applies graphics and desktop choices to the display and
// the mixer; the layout editor moves and scales the rectangles in `UI`, and the game scene copies
// them onto the touch controls one frame after loading. Split by concern: graphics
// (SettingsGraphics.cpp), the layout and its editor (SettingsHud.cpp), look and desktop choices
// (SettingsDesktop.cpp), key rebinding (SettingsBindings.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "common/HudLayoutText.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/math/Vec2.h"

namespace kestrel {

class Display;
class GameObject;
class InputField;
class KeyBindingButton;
class ProfileStore;
class RectTransform;
class Slider;
class UiImage;
class UiText;
template <class T> class TypeInfo;

/// What a graphics preset costs the renderer, beyond its rendering resolution.
struct GraphicsPreset {
    int32_t shadowResolution = 1024; ///< texels per side of the sun's shadow map
    float shadowDistance = 30.0f;    ///< metres from the camera that receive shadows
    int32_t maxLights = 8;           ///< point and spot lights shaded per frame
    bool postEffects = true;         ///< full-screen passes (bloom, vignette, grading)

    static void Reflect(TypeInfo<GraphicsPreset>& t);
};

/// Window modes of the desktop build, as stored in "WindowMode".
enum class WindowModeSetting : int32_t { Windowed = 0, Borderless = 1, FullScreen = 2 };

class Settings final : public Component {
public:
    // Ticks of the presets, shadows, render distances and effects.
    Ref<GameObject> VeryLowMark, LowMark, MidMark, HighMark;
    Ref<GameObject> ShadowMark;
    Ref<GameObject> Rend_LowMark, Rend_MidMark, Rend_HighMark;
    Ref<GameObject> Effects_Mark;
    /// Current preset, -1..2.
    int32_t GFXindex = 1;
    Ref<Slider> t_slider;
    /// Native screen size in pixels, from the profile.
    int32_t nativewidth = 0, nativeheight = 0;
    /// Layout editor: canvas units moved per unit of pointer axis.
    float MoveSpeed = 10.0f;
    Ref<InputField> xSens, ySens;
    /// Frame that follows the selected control.
    Ref<RectTransform> SelectionUI;
    /// The editable controls, in layout order (the order of the stored text).
    std::vector<Ref<RectTransform>> UI;
    /// The designed position and scale of each entry of UI; empty: the rectangles as the scene made them.
    std::vector<Ref<RectTransform>> UIReference;
    Ref<RectTransform> JoystickMove, Grapple, Attack, Reload, LeanL, LeanR, Aim, Ability1, Ability2, Knife, Extract,
        Pause;
    /// The teammate-commands button.
    Ref<RectTransform> Team;
    /// True on the menu's settings screen; false in the game scene.
    bool Menu = true;
    /// Control picked in the editor; none at start.
    Ref<RectTransform> currentObject;
    /// Layout text being built or read.
    std::string HUDLayoutString;
    /// The game scene's touch-controls object (its TouchHud takes the transparency).
    Ref<GameObject> UITouch;
    /// UI placeholders the layout also moves by their names (the HUD's extract button).
    std::vector<Ref<RectTransform>> r;

    /// Presets very low, low, mid and high, in that order.
    std::vector<GraphicsPreset> presets{{512, 15.0f, 2, false}, {1024, 20.0f, 4, false}, {2048, 30.0f, 6, true},
                                        {4096, 45.0f, 8, true}};
    /// The game scene's editor (F2): the panel holding the rectangles and its buttons.
    Ref<GameObject> EditorPanel;
    /// Desktop choices (SettingsDesktop.cpp): labels that show the current value.
    Ref<UiText> WindowModeText, ResolutionText, VsyncText, FrameCapText, FovText, InvertYText;
    Ref<Slider> MasterSlider, MusicSlider, EffectsSlider, VoiceSlider, FovSlider;
    Ref<InputField> mouseSens, gamepadSens, gyroSens;
    /// Window sizes the resolution button steps through, pixels.
    std::vector<Vec2> resolutions{{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}};
    /// Frame-rate caps the button steps through; 0 is no cap.
    std::vector<int32_t> frameCaps{30, 60, 120, 144, 0};
    /// Pages of the screen, shown one at a time, and the tab of each: the shown one is drawn in
    /// `chosenTabColor`.
    std::vector<Ref<GameObject>> pages;
    std::vector<Ref<UiImage>> tabs;
    Color chosenTabColor{0.95f, 0.62f, 0.15f, 1};
    Color otherTabColor{0.22f, 0.25f, 0.3f, 1};
    /// Key rebinding page (SettingsBindings.cpp): what it asks for and which keys clash.
    Ref<UiText> bindingPrompt;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Graphics (SettingsGraphics.cpp).
    void UpdateGraphics();
    void UpdateGFX();
    void VeryLowGraphics();
    void LowGraphics();
    void MidGraphics();
    void HighGraphics();
    void LowRend();
    void MidRend();
    void HighRend();
    void UpdateShadows();
    void UpdateFX();
    void ChangeTransparecy();
    void ChangeSens();
    /// Rendering resolution of `preset` (-1..2) on a `width` x `height` native screen: the native
    /// size divided by 4, 3, 2 or 1, in whole pixels.
    static Vec2 PresetResolution(int32_t preset, int32_t width, int32_t height);

    // Layout (SettingsHud.cpp).
    void UpdateHUD();
    void LoadHUD();
    void CallHUDINI();
    void SaveHUD();
    void ResetHud();
    /// Picks `control` for the editor (the `Pressed...` buttons call it with theirs).
    void PressButton(RectTransform* control);
    void PressedJoystick();
    void PressedAttack();
    void PressedJump();
    void PressedReload();
    void PressedLeanL();
    void PressedLeanR();
    void PressedAim();
    void PressedAbility1();
    void PressedAbility2();
    void PressedExtract();
    void PressedKnife();
    void PressedPause();
    void PressedTeam();
    /// The game scene's editor: opens it over the mission, or closes it keeping the layout unsaved.
    void ToggleEditor();
    /// The layout text of the controls in `UI`, appended to `start`.
    std::string BuildLayout(std::string start) const;
    /// Layout of each control from `text`, falling back control by control to `fallback` and then
    /// to `design` where `text` is too short or a number does not read.
    static std::vector<HudControlLayout> ResolveLayout(const std::string& text, const std::string& fallback,
                                                       const std::vector<HudControlLayout>& design);

    /// Runs `method` (a declared method of this component) one frame later.
    void InvokeNextFrame(const std::string& method);

    // Desktop choices (SettingsDesktop.cpp).
    void NextWindowMode();
    void NextResolution();
    void ToggleVsync();
    void NextFrameCap();
    void ChangeVolumes();
    void ChangeFov();
    void ChangeDeviceSens();
    void ToggleInvertY();
    void ShowPage(int32_t index);
    /// Applies the stored window, frame and sound choices; the menu and the game scene both call it.
    void ApplyDesktop();

    void ShowGraphicsPage() { ShowPage(0); }
    void ShowDisplayPage() { ShowPage(1); }
    void ShowControlsPage() { ShowPage(2); }
    void ShowLayoutPage() { ShowPage(3); }

    // Key rebinding (SettingsBindings.cpp).
    /// Waits for the next key or button for `button`'s binding; Esc leaves it as it was.
    void BeginRebind(KeyBindingButton* button);
    void ResetBindings();
    /// Shows each button's key, marking keys that two actions share.
    void ShowBindings();
    /// True while the rebinding page waits for a key, and in the frame it took one: that key is not
    /// also the menu's (Esc would close the screen).
    bool TakingKeys() const;

    static void Reflect(TypeInfo<Settings>& t);

private:
    ProfileStore* Profile() const;
    Display* FindDisplay() const;
    Routine NextFrameCall(std::string method);
    void RunFirstRun(ProfileStore& profile);
    void CheckSensitivities(ProfileStore& profile);
    void ApplyQuality(bool shadows);
    void ShowDesktopValues();
    void MoveSelected();
    void WaitForBinding();
    std::vector<HudControlLayout> design_;
    /// Rebinding: the button waiting for a key.
    Ref<KeyBindingButton> waiting_;
    int64_t keyTakenFrame_ = -1;
    bool editorWasPlaying_ = false;
    Vec2 lastPointer_;
};

} // namespace kestrel
