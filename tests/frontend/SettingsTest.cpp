// The shipped menu's settings screen and the game scene's layout loader, headless, on an in-memory
// profile with a 1920 x 1080 display: first run, presets and their renderer settings, the shadows
// toggle across a restart, the sensitivity and layout mends, the layout editor, the desktop choices
// and the rebinding page.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "common/HudLayoutText.h"
#include "common/ProfileKeys.h"
#include "frontend/KeyBindingButton.h"
#include "frontend/ManagerMenu.h"
#include "frontend/Settings.h"
#include "game/GameTypes.h"
#include "game/GameWorld.h"
#include "platform/net/RoomService.h"
#include "platform/audio/AudioService.h"
#include "platform/core/GameObject.h"
#include "platform/input/InputService.h"
#include "platform/render/Display.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/RenderService.h"
#include "platform/store/ProfileStore.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TouchHud.h"
#include "platform/ui/UiPress.h"
#include "platform/ui/UiService.h"
#include "platform/ui/UiText.h"
#include "support/TempDir.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
namespace k = kestrel::profile_keys;

namespace {

// Runs the shipped settings against a null renderer and a 1920 x 1080 display, with the profile as
// the link between starts. A test opens the menu, presses buttons by object name with Press, which
// also steps a frame, and then looks in three places: the stored keys, the ticks and labels, and
// the display's resolution and quality. Opening the menu again over the same profile stands for a
// restart. The store, renderer and display are declared before the world because its services use
// them, and so they outlive it.
struct SettingsScene {
    std::unique_ptr<ProfileStore> profile;
    NullRenderer renderer;
    Display display;
    TestWorld tw{TestWorld::Options{3, true}};

    // Takes over the store it is given, so a test can pass one opened from disk; by default each
    // scene gets its own empty one in memory.
    explicit SettingsScene(std::unique_ptr<ProfileStore> store = ProfileStore::CreateInMemory())
        : profile(std::move(store)) {
        RegisterGameTypes(tw.types());
        GameServiceOptions services;
        services.profile = profile.get();
        AddGameServices(tw.world(), std::move(services));
        // Has to be set before the first menu start, which stores this size as the native Width
        // and Height that the presets divide.
        display.SetScreenSize({1920, 1080}, {1920, 1080});
        tw->AddService<RenderService>(renderer, display);
    }
    /// Loads the menu and runs its start: a menu start, as after launching the game.
    Settings& OpenMenu() {
        auto loaded = tw.LoadScene(std::string("Menu"));
        EXPECT_TRUE(loaded.ok()) << loaded.FirstError();
        tw.Step(1);
        Settings* s = tw->FindObjectOfType<Settings>();
        EXPECT_TRUE(s);
        return *s;
    }
    Settings& OpenSettingsScreen() {
        Settings& s = OpenMenu();
        // The tutorial prompt is open only after a first run, so its button is pressed just then
        // and a second call on the same profile skips it.
        if (const ManagerMenu* menu = tw->FindObjectOfType<ManagerMenu>(); menu && menu->TutoialPage->activeSelf())
            Press("CloseTutorialPrompt");
        Press("OpenSettings");
        return s;
    }
    // PressUiObject answers with an empty text when the press went through, so a failed one is
    // reported here under the button's name. The frame that follows lets the press take effect
    // before the caller looks.
    void Press(const char* name) {
        EXPECT_EQ(PressUiObject(tw.world(), name), "") << name;
        tw.Step(1);
    }
    PixelSize Rendered() const { return display.RenderResolution(); }
    const QualityLevel& Quality() const { return display.CurrentQuality(); }
};

} // namespace

TEST(SettingsPresets, NativeSizeIsDividedInWholePixelsPerPreset) {
    struct Row {
        int32_t preset, width, height;
        Vec2 expected;
    };
    // Presets -1, 0, 1 and 2 divide by 4, 3, 2 and 1. The last row shows the rounding: 1366 / 4 is
    // 341.5 and gives 341.
    const Row rows[] = {
        {-1, 1920, 1080, {480, 270}}, {0, 1920, 1080, {640, 360}}, {1, 1920, 1080, {960, 540}},
        {2, 1920, 1080, {1920, 1080}}, {0, 2340, 1080, {780, 360}}, {-1, 1366, 768, {341, 192}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Settings::PresetResolution(r.preset, r.width, r.height), r.expected) << r.preset << " " << r.width;
}

TEST(SettingsScreen, AFreshProfileGetsTheFirstRunSettingsAndTheirTicks) {
    SettingsScene s;
    Settings& set = s.OpenMenu();
    const ProfileStore& p = *s.profile;
    EXPECT_EQ(p.GetInt(k::Width), 1920);
    EXPECT_EQ(p.GetInt(k::Height), 1080);
    EXPECT_EQ(p.GetInt(k::GFXSetting), 1);
    EXPECT_EQ(p.GetInt(k::RenderDistance), 1);
    EXPECT_EQ(p.GetInt(k::Effects), 1);
    EXPECT_FLOAT_EQ(p.GetFloat(k::Transparency), 1.0f);
    EXPECT_FLOAT_EQ(p.GetFloat(k::SensX), 3.0f);
    EXPECT_FLOAT_EQ(p.GetFloat(k::SensY), 3.0f);
    // The designer's layout is captured once, as both the default and the current layout.
    const std::string layout = p.GetText(k::DefaultHUD1);
    // One entry for each control in the UI list. The layout goes by position, so a different count
    // would pair entries with the wrong controls.
    EXPECT_EQ(ParseHudLayout(layout).size(), set.UI.size());
    EXPECT_EQ(p.GetText(k::HUDLayout1), layout);
    EXPECT_TRUE(set.MidMark->activeSelf());
    EXPECT_FALSE(set.HighMark->activeSelf());
    EXPECT_TRUE(set.Rend_MidMark.get() && set.Rend_MidMark->activeSelf());
    EXPECT_TRUE(set.Effects_Mark.get() && set.Effects_Mark->activeSelf());
    EXPECT_FALSE(set.ShadowMark->activeSelf());
    // Preset 1, the first-run choice, halves the native size.
    EXPECT_EQ(s.Rendered(), (PixelSize{960, 540}));
    EXPECT_FALSE(s.Quality().shadows);
    EXPECT_EQ(set.xSens->text, "3");
}

TEST(SettingsScreen, PresetButtonsSetTheResolutionAndMakeVeryLowCheaperThanHigh) {
    SettingsScene s;
    s.OpenSettingsScreen();
    s.Press("LowGraphics");
    EXPECT_EQ(s.profile->GetInt(k::GFXSetting), 0);
    EXPECT_EQ(s.Rendered(), (PixelSize{640, 360}));
    s.Press("VeryLowGraphics");
    EXPECT_EQ(s.Rendered(), (PixelSize{480, 270}));
    // A copy on purpose: Quality returns a reference to the display's current level, which the
    // High preset below changes.
    const QualityLevel veryLow = s.Quality();
    s.Press("HighGraphics");
    EXPECT_EQ(s.Rendered(), (PixelSize{1920, 1080}));
    const QualityLevel high = s.Quality();
    // Compared with each other and not with fixed numbers, so the presets can be tuned as long as
    // very low stays the cheaper one.
    EXPECT_LT(veryLow.shadowResolution, high.shadowResolution);
    EXPECT_LT(veryLow.maxLights, high.maxLights);
    EXPECT_FALSE(veryLow.postEffects);
    EXPECT_TRUE(high.postEffects);
    s.Press("HighRend");
    EXPECT_EQ(s.profile->GetInt(k::RenderDistance), 2);
    // The first run stored 1 for the effects, so a single press turns them off.
    s.Press("UpdateFX");
    EXPECT_EQ(s.profile->GetInt(k::Effects), 0);
    EXPECT_FALSE(s.tw->FindObjectOfType<Settings>()->Effects_Mark->activeSelf());
}

TEST(SettingsScreen, ShadowsTurnedOnStayOnAfterARestartAndTheNextToggleTurnsThemOff) {
    SettingsScene s;
    // A pointer and not a reference, because the second start below finds its own Settings and the
    // ticks have to be read from that one.
    Settings* set = &s.OpenSettingsScreen();
    s.Press("UpdateShadows");
    EXPECT_EQ(s.profile->GetInt(k::Shadows), 1);
    EXPECT_TRUE(s.Quality().shadows);
    EXPECT_TRUE(set->ShadowMark->activeSelf());

    // The next start shows what the store holds: tick and picture agree.
    set = &s.OpenSettingsScreen();
    EXPECT_TRUE(s.Quality().shadows);
    EXPECT_TRUE(set->ShadowMark->activeSelf());
    s.Press("UpdateShadows");
    EXPECT_EQ(s.profile->GetInt(k::Shadows), 0);
    EXPECT_FALSE(s.Quality().shadows);
    EXPECT_FALSE(set->ShadowMark->activeSelf());

    // A stored value that is neither leaves the toggle alone.
    s.profile->SetInt(k::Shadows, 7);
    // The toggle knows 0 and 1. With 7 stored the press must not turn it into either of them.
    s.Press("UpdateShadows");
    EXPECT_EQ(s.profile->GetInt(k::Shadows), 7);
}

TEST(SettingsScreen, AnUnusableSensitivityIsStoredAsZeroAndTheNextStartStoresThree) {
    const char* typed[] = {"fast", "", "-2", "nan"};
    for (const char* text : typed) {
        SettingsScene s;
        s.OpenSettingsScreen();
        EXPECT_EQ(TypeIntoUiField(s.tw.world(), "SensX", text), "");
        // The other axis gets a good value as a control: mending X at the next start must leave
        // this 4.5 as it is.
        EXPECT_EQ(TypeIntoUiField(s.tw.world(), "SensY", "4.5"), "");
        s.tw.Step(1);
        const float stored = s.profile->GetFloat(k::SensX);
        // Zero or a negative passes. A stored NaN would fail, as every ordered comparison with it
        // is false.
        EXPECT_TRUE(stored <= 0.0f) << text;
        EXPECT_FLOAT_EQ(s.profile->GetFloat(k::SensY), 4.5f);
        // The mend belongs to the start and not to the typing: the unusable value stays in the
        // store until the menu opens again.
        s.OpenMenu();
        EXPECT_FLOAT_EQ(s.profile->GetFloat(k::SensX), 3.0f) << text;
        EXPECT_FLOAT_EQ(s.profile->GetFloat(k::SensY), 4.5f);
    }
}

TEST(SettingsLayout, ADamagedStoredLayoutFallsBackControlByControl) {
    const std::vector<HudControlLayout> design{{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}};
    // Three parts a control, x, y and scale, each closed by an I. The third control's x does not
    // read and there is no fourth control, so for these two the design is the last resort.
    const std::string captured = "10I10I1.5I20I20I1.5IxI30I1.5I";
    struct Row {
        const char* stored;
        std::vector<HudControlLayout> expected;
    };
    const Row rows[] = {
        // Too short: the rest from the captured default, then from the design.
        {"5I6I2I", {{5, 6, 2}, {20, 20, 1.5f}, {3, 3, 1}, {4, 4, 1}}},
        // A part that does not read, and a scale of 0: those controls alone fall back.
        {"5I6I2IoopsI7I2I8I9I0I1I1I1I", {{5, 6, 2}, {20, 20, 1.5f}, {3, 3, 1}, {1, 1, 1}}},
        {"", {{10, 10, 1.5f}, {20, 20, 1.5f}, {3, 3, 1}, {4, 4, 1}}},
    };
    // In the second row "oops", 7, 2 is dropped whole and the captured 20, 20, 1.5 used, without
    // keeping the 7. The third control's scale of 0 is refused and its captured entry does not
    // read, so it takes 3, 3, 1. The fourth is still read from its own place, so a bad part does
    // not shift what follows it.
    for (const Row& r : rows) EXPECT_EQ(Settings::ResolveLayout(r.stored, captured, design), r.expected) << r.stored;
}

TEST(SettingsLayout, ASavedLayoutSurvivesAResetThatIsNotSavedAndADamagedOneNeverVanishes) {
    SettingsScene s;
    Settings* set = &s.OpenSettingsScreen();
    s.Press("ShowLayoutPage");
    RectTransform* attack = set->Attack.get();
    ASSERT_TRUE(attack);
    // Kept before anything moves: both the reset and the fallback to the captured default are
    // measured against it.
    const Vec2 designed = attack->anchoredPosition;
    s.Press("TouchAttack");
    EXPECT_EQ(set->currentObject.get(), attack);
    // Dragging: the pointer axes times MoveSpeed each frame; R grows the control by a tenth.
    s.tw.input().AddAxisDelta("Mouse X", -30.0f); // device counts; the axes read a tenth of them
    s.tw.input().AddAxisDelta("Mouse Y", 20.0f);
    s.tw.Step(1);
    // R is down for one frame only, so the control grows once, from 1 to 1.1. Holding it for a
    // second step would grow it again.
    s.tw.input().SetKey(KeyCode::R, true);
    s.tw.Step(1);
    s.tw.input().SetKey(KeyCode::R, false);
    s.tw.Step(1);
    // The 30 and 20 counts read as 3 and 2 on the axes. They count for one frame, so the move is
    // added once although three frames pass.
    const Vec2 moved = designed + Vec2{-3.0f, 2.0f} * set->MoveSpeed;
    EXPECT_NEAR(attack->anchoredPosition.x, moved.x, 1e-3f);
    EXPECT_NEAR(attack->anchoredPosition.y, moved.y, 1e-3f);
    EXPECT_NEAR(attack->scale.x, 1.1f, 1e-5f);
    s.Press("SaveHUD");
    EXPECT_FALSE(set->currentObject.get());
    // The reset changes the controls on screen but not the stored layout. With no SaveHUD after
    // it, the next start brings the moved control back.
    s.Press("ResetHud");
    EXPECT_EQ(attack->anchoredPosition, designed);

    set = &s.OpenMenu();
    EXPECT_NEAR(set->Attack->anchoredPosition.x, moved.x, 1e-3f);
    EXPECT_NEAR(set->Attack->scale.x, 1.1f, 1e-5f);

    // A text cut after the first control: the others take the captured default, none is scaled to 0.
    s.profile->SetText(k::HUDLayout1, "1I2I0.8I");
    set = &s.OpenMenu();
    // The cut text gives the first control 0.8. The bound of 0.5 lets that pass and catches a
    // control left at a scale of 0.
    for (const Ref<RectTransform>& rt : set->UI) EXPECT_GE(rt->scale.x, 0.5f) << rt->gameObject().name;
    EXPECT_EQ(set->UI[0]->anchoredPosition, (Vec2{1, 2}));
    EXPECT_EQ(set->Attack->anchoredPosition, designed) << "the default captured at the first run";
}

TEST(SettingsLayout, TheGameSceneMovesTheTouchControlsOneFrameAfterItStarts) {
    SettingsScene s;
    s.OpenMenu(); // the first run captures the layout
    // Edits one entry of the captured text and writes the list back, so the other controls keep
    // their places and the count stays right.
    std::vector<HudControlLayout> stored = ParseHudLayout(s.profile->GetText(k::HUDLayout1));
    ASSERT_GE(stored.size(), 2u);
    stored[1] = {-400, 300, 1.5f}; // the second control of the list is Attack
    s.profile->SetText(k::HUDLayout1, FormatHudLayout(stored));
    s.profile->SetFloat(k::Transparency, 0.4f);

    auto loaded = s.tw.LoadScene(std::string("Game"));
    ASSERT_TRUE(loaded.ok()) << loaded.FirstError();
    TouchLayout& touch = s.tw->GetService<UiService>()->touchLayout();
    size_t attack = 0;
    while (attack < touch.size() && touch.name(attack) != "Attack") ++attack;
    // The search ends at size() when no control has the name, so this has to hold before the index
    // is used.
    ASSERT_LT(attack, touch.size());
    s.tw.Step(1);
    EXPECT_NE(touch.placement(attack).anchoredPosition, (Vec2{-400, 300})) << "the controls do not exist yet";
    s.tw.Step(1);
    EXPECT_EQ(touch.placement(attack).anchoredPosition, (Vec2{-400, 300}));
    EXPECT_FLOAT_EQ(s.tw->FindObjectOfType<TouchHud>()->opacity, 0.4f) << "the transparency slider's value";
    EXPECT_FLOAT_EQ(touch.placement(attack).scale, 1.5f);

    // F2 opens the same editor over the mission; saving moves the controls at once.
    Settings* game = nullptr;
    // Picks the Settings of the mission by its Menu flag being off, as that is the one that opens
    // the editor over the game.
    for (Settings* c : s.tw->FindObjectsOfType<Settings>())
        if (!c->Menu) game = c;
    ASSERT_TRUE(game);
    s.tw.input().SetKey(KeyCode::F2, true);
    s.tw.Step(1);
    s.tw.input().SetKey(KeyCode::F2, false);
    ASSERT_TRUE(game->EditorPanel->activeSelf());
    game->PressedAttack();
    s.tw.input().AddAxisDelta("Mouse X", 20.0f);
    s.tw.Step(1);
    game->SaveHUD();
    // 20 counts read as 2 on the axis, so x goes from the stored -400 by twice MoveSpeed.
    EXPECT_NEAR(touch.placement(attack).anchoredPosition.x, -400 + 2 * game->MoveSpeed, 1e-3f);
    // Compared exactly: writing the number into the layout text and reading it back must not
    // change it, or the control would stand elsewhere after the next load.
    EXPECT_EQ(ParseHudLayout(s.profile->GetText(k::HUDLayout1))[1].x, touch.placement(attack).anchoredPosition.x);
}

TEST(SettingsScreen, InvokeNextFrameRunsTheMethodOneFrameLaterOrSaysItDoesNotExist) {
    SettingsScene s;
    Settings& set = s.OpenSettingsScreen();
    set.InvokeNextFrame("ShowDisplayPage");
    EXPECT_TRUE(set.pages[0]->activeSelf()) << "not at once";
    s.tw.Step(2);
    EXPECT_TRUE(set.pages[1]->activeSelf());
    // Starts after the valid call, so the count covers the unknown name alone. No step follows:
    // the message comes with the call itself.
    LogCapture log;
    set.InvokeNextFrame("NoSuchMethod");
    EXPECT_EQ(log.Count("Trying to invoke NoSuchMethod but it doesnt seem to exist"), 1);
}

TEST(SettingsDesktop, VolumesGoToTheMixersGroupsAndLookChoicesToTheDevices) {
    SettingsScene s;
    Settings& set = s.OpenSettingsScreen();
    s.Press("ShowDisplayPage");
    set.MusicSlider->SetValue(0.25f);
    set.EffectsSlider->SetValue(0.5f);
    s.tw.Step(1);
    AudioMixer& mixer = s.tw->GetService<AudioService>()->mixer();
    // The effects slider is checked on the group named "Weapons"; the mixer's groups and the
    // sliders do not share all their names.
    EXPECT_FLOAT_EQ(mixer.GroupVolume(mixer.FindGroup("Music")), 0.25f);
    EXPECT_FLOAT_EQ(mixer.GroupVolume(mixer.FindGroup("Weapons")), 0.5f);
    EXPECT_FLOAT_EQ(s.profile->GetFloat(k::MusicVolume), 0.25f);
    s.Press("ShowControlsPage");
    EXPECT_EQ(TypeIntoUiField(s.tw.world(), "MouseSens", "2.5"), "");
    EXPECT_EQ(TypeIntoUiField(s.tw.world(), "GamepadSens", "zero"), "");
    s.Press("InvertY");
    const LookSettings& look = s.tw->GetService<InputService>()->devices().look;
    EXPECT_FLOAT_EQ(look.mouse, 2.5f);
    // Unlike the touch sensitivity above, which stores zero for such text, this field leaves the
    // setting alone.
    EXPECT_FLOAT_EQ(look.gamepad, 1.0f) << "text that is not a number keeps the value in force";
    EXPECT_TRUE(look.invertY);
    s.Press("ShowDisplayPage");
    s.Press("WindowMode");
    EXPECT_EQ(s.profile->GetInt(k::WindowMode), 1);
    EXPECT_EQ(set.WindowModeText->text, "Borderless");
    s.Press("FrameCap");
    EXPECT_EQ(s.profile->GetInt(k::FrameCap), 120);
    // The choice of 120 is stored all the same, so the profile and the running frame rate differ
    // here.
    EXPECT_EQ(s.tw->time().targetFrameRate(), 60) << "a run without a window keeps its pace";
}

TEST(SettingsDesktop, ChoicesSurviveARestartOfTheGame) {
    // Declared outside the block, so the directory is still there when the second store opens. The
    // block ends the first scene and its store before that, as leaving the game would.
    TempDir dir("kestrel-settings");
    {
        auto opened = ProfileStore::Open({dir.path()});
        ASSERT_TRUE(opened.store);
        SettingsScene s(std::move(opened.store));
        s.OpenSettingsScreen();
        s.Press("HighGraphics");
        s.Press("UpdateShadows");
        s.Press("ShowDisplayPage");
        s.Press("Vsync");
        s.Press("ShowControlsPage");
        s.Press("InvertY");
        // Asked for by hand and checked, so a failed write shows up here and not as a wrong
        // setting after the restart.
        ASSERT_TRUE(s.profile->Save());
    }
    auto opened = ProfileStore::Open({dir.path()});
    ASSERT_TRUE(opened.store);
    SettingsScene s(std::move(opened.store));
    Settings& set = s.OpenMenu();
    EXPECT_EQ(s.Rendered(), (PixelSize{1920, 1080}));
    EXPECT_TRUE(s.Quality().shadows);
    EXPECT_TRUE(set.HighMark->activeSelf());
    // One press of Vsync in the first run led to this, so the label also shows that the choice
    // starts as on.
    EXPECT_EQ(set.VsyncText->text, "Off");
    EXPECT_TRUE(s.tw->GetService<InputService>()->devices().look.invertY);
}

TEST(SettingsBindings, ARebindShowsItsKeyAndAClashAndTheResetGoesBackToTheTable) {
    SettingsScene s;
    s.OpenSettingsScreen();
    s.Press("ShowControlsPage");
    s.Press("JumpKey");
    // The press on JumpKey left the page waiting, so the next key to go down becomes the binding.
    // W is also the key for moving forward, which makes the clash.
    s.tw.input().SetKey(KeyCode::W, true);
    s.tw.Step(1);
    s.tw.input().SetKey(KeyCode::W, false);
    s.tw.Step(1);
    // Finds the button by its object's name on every call and reads the label as it is at that
    // moment, so it can be used before and after a rebind.
    auto label = [&](const char* object) {
        for (KeyBindingButton* b : s.tw->FindObjectsOfType<KeyBindingButton>())
            if (b->gameObject().name == object) return b->label->text;
        return std::string("(none)");
    };
    // Both sides of a clash are coloured, the button just changed and the one that had the key
    // already.
    EXPECT_EQ(label("JumpKey"), "<color=#FF5A4A>W</color>");
    EXPECT_EQ(label("MoveforwardKey"), "<color=#FF5A4A>W</color>");
    const Settings* set = s.tw->FindObjectOfType<Settings>();
    EXPECT_NE(set->bindingPrompt->text.find("W is both"), std::string::npos) << set->bindingPrompt->text;
    s.tw.input().SetKey(KeyCode::Space, true);
    s.tw.Step(1);
    EXPECT_FALSE(s.tw.input().GetButton("Jump")) << "Space no longer jumps";
    s.tw.input().SetKey(KeyCode::Space, false);

    // Esc while waiting keeps the key; the reset brings back the shipped one.
    s.Press("FireKey");
    // While a rebind waits, Esc ends the waiting and is not taken as the new key itself.
    s.tw.input().SetKey(KeyCode::Escape, true);
    s.tw.Step(1);
    s.tw.input().SetKey(KeyCode::Escape, false);
    EXPECT_EQ(label("FireKey"), "Left mouse");
    s.Press("ResetBindings");
    EXPECT_EQ(label("JumpKey"), "Space");
    // With Jump back on Space, W has one use again, so the message about the clash goes too.
    EXPECT_EQ(set->bindingPrompt->text, "");
}
