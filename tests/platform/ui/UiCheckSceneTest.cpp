#include <gtest/gtest.h>

#include "platform/anim/AnimationService.h"
#include "platform/anim/RegisterAnimTypes.h"
#include "platform/audio/AudioService.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioTypes.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TouchHud.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

// The repository's UI Check scene: every control on one panel, bound by name to the mixer.
TEST(UiCheckScene, ControlsDriveTheMixerThroughTheirBindings) {
    LogCapture log;
    TestWorld tw(TestWorld::Options{1, true});
    RegisterUiTypes(tw.types());
    RegisterAudioTypes(tw.types());
    RegisterAnimTypes(tw.types());
    tw->AddService<AnimationService>();
    AudioOptions quiet;
    quiet.device = false;
    AudioService& audio = AttachAudio(tw.world(), quiet);
    auto loaded = tw.LoadScene(std::string("UI Check"));
    ASSERT_TRUE(loaded.ok()) << loaded.FirstError();
    UiEventSystem ui(tw.world());
    ui.SetScreenSize({1920, 1080});
    tw.Step();
    auto click = [&](Vec2 p) {
        ui.PointerDown(p);
        ui.PointerUp(p);
    };
    int master = audio.mixer().FindGroup("Master");
    EXPECT_FLOAT_EQ(audio.mixer().GroupVolume(master), 1.0f);

    // Master slider spans x 910..1310 at y 725..755 on the 1920 x 1080 reference.
    click({1110, 740});
    EXPECT_FLOAT_EQ(audio.mixer().GroupVolume(master), 0.5f);
    // On a smaller screen the same spot on the panel is the same control.
    ui.SetScreenSize({1280, 720});
    click(Vec2{1010, 740} * (2.0f / 3.0f));
    EXPECT_NEAR(audio.mixer().GroupVolume(master), 0.25f, 1e-4f);
    ui.SetScreenSize({1920, 1080});

    click({760, 195}); // Test sound
    EXPECT_TRUE(tw->Find("Speaker")->GetComponent<AudioSource>()->isPlaying());

    click({1110, 390}); // Call sign
    ui.Text("Hawk 7!");
    EXPECT_EQ(tw->Find("Canvas/Panel/Call Sign")->GetComponent<InputField>()->text, "Hawk7");

    // The layout editor's buttons reach the touch controls' switch.
    auto* hud = tw->Find("Touch HUD")->GetComponent<TouchHud>();
    click({670, 260}); // Edit layout
    EXPECT_TRUE(hud->editing);
    click({960, 260}); // Save layout
    EXPECT_FALSE(hud->editing);
    EXPECT_TRUE(hud->TakeSaveRequest());

    bool title = false;
    for (const UiDrawCommand& c : PaintUi(tw.world())) title |= c.text == "Sound and controls";
    EXPECT_TRUE(title);
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
}
