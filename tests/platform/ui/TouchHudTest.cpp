// A scene's touch HUD hides the desktop pieces the touch controls replace, and a hidden ability slot
// still dresses its touch button.
#include <gtest/gtest.h>

#include "platform/input/TouchControls.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/TouchButtonAnimator.h"
#include "platform/ui/TouchHud.h"
#include "platform/ui/TouchPainter.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

// Hiding works by deactivating the objects, while the painter still has to find the
// TouchButtonAnimator on an inactive one.
TEST(TouchHud, ShownControlsHideTheDesktopSlotsWhichStillDressTheirButtons) {
    TestWorld tw;
    GameObject* slot = tw->CreateGameObject("Ability 1");
    auto* dress = slot->AddComponent<TouchButtonAnimator>();
    dress->control = "Ability1";
    dress->neutralSprite = "Gadgets/Icons/Grenade";
    GameObject* pause = tw->CreateGameObject("Pause Button");
    auto* hud = tw->CreateGameObject("Touch HUD")->AddComponent<TouchHud>();
    // The last reference is empty on purpose: showing and hiding must both step over it.
    hud->hiddenWhileShown = {Ref<GameObject>(slot), Ref<GameObject>(pause), Ref<GameObject>()};
    tw.Step();

    hud->SetShown(true);
    EXPECT_FALSE(slot->activeSelf());
    EXPECT_FALSE(pause->activeSelf());

    IconSet icons;
    // The image can stay empty, since the test needs only a place in the atlas under this name.
    icons["Gadgets/Icons/Grenade"] = {};
    IconAtlas atlas(icons, 16);
    TouchPaintOptions options;
    options.icons = &atlas;
    int grenades = 0;
    // An image command carries no sprite name, so the icon is recognised by its atlas rectangle.
    // Exactly one match means it was drawn, and drawn once.
    for (const auto& c : PaintTouchControls(&tw.world(), TouchControls::Default(1280, 720), {1280, 720}, options))
        grenades += c.kind == UiDrawCommand::Kind::Image && c.uv == atlas.Uv("Gadgets/Icons/Grenade");
    EXPECT_EQ(grenades, 1) << "the hidden slot's gadget is still on its touch button";
    // Set while the slot is inactive: the next paint must read the component afresh, not rely on
    // an update of the hidden object.
    dress->badge = "2";
    int counts = 0;
    for (const auto& c : PaintTouchControls(&tw.world(), TouchControls::Default(1280, 720), {1280, 720}, options))
        counts += c.kind == UiDrawCommand::Kind::Text && c.text == "2";
    EXPECT_EQ(counts, 1) << "and so is the count of what is left";

    // Hiding the controls gives both desktop pieces back.
    hud->SetShown(false);
    EXPECT_TRUE(slot->activeSelf());
    EXPECT_TRUE(pause->activeSelf());
}
