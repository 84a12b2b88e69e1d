// The avatar's command marker, on the operator prefab in one world.
#include <gtest/gtest.h>

#include "OperatorFixture.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiText.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

// Loads a canvas holding a 100 x 60 marker with a text label, and hands both to the avatar. The
// accessors dereference those references, so they are usable only after SetUp.
struct Marker : OperatorWorld {
    void SetUp() override {
        json canvas = {{"name", "Screen"},
                       {"components", {{{"type", "Canvas"}}}},
                       {"children",
                        {{{"name", "Marker"},
                          {"components", {{{"type", "RectTransform"}, {"sizeDelta", {100, 60}}}}},
                          {"children", {{{"name", "Label"}, {"components", {{{"type", "RectTransform"}}, {{"type", "UiText"}}}}}}}}}}};
        // The scene has to be loaded first, as the marker and the avatar are looked up in it.
        Arena({canvas});
        GameObject* marker = tw->Find("Screen/Marker");
        avatar().NotificationUI = marker->GetComponent<RectTransform>();
        avatar().NotificationUIText = marker->transform().Find("Label")->gameObject().GetComponent<UiText>();
    }
    RectTransform& marker() { return *avatar().NotificationUI; }
    std::string label() { return avatar().NotificationUIText->text; }
    Camera& camera() { return *player().cam; }
};

TEST_F(Marker, LabelsByIndexAndAnUnknownIndexKeepsTheLast) {
    // The teammate's two gadgets label commands 3 and 4.
    UiText& g1 = *tw->Find("Screen")->AddComponent<UiText>();
    g1.text = "Flashbang";
    manager().Gadget1 = &g1;
    // No second gadget: command 4 keeps the last label.
    const char* labels[] = {"Move", "Watch", "Follow", "Flashbang", "Flashbang", "Stop"};
    // The order of the calls matters: index 4 proves that the label is kept only because index 3
    // has just written "Flashbang".
    for (int i = 0; i < 6; ++i) {
        avatar().OpenNotificationUIRPC({0, 1, 5}, i);
        EXPECT_EQ(label(), labels[i]) << i;
    }
    avatar().OpenNotificationUIRPC({0, 1, 5}, 9);
    EXPECT_EQ(label(), "Stop");
}

TEST_F(Marker, ShownInFrontClampedAtTheEdgeHiddenBehindAndGoneAfterThreeSeconds) {
    // The test points are built from the camera's own axes, so they do not depend on where the
    // operator stands or looks.
    const Vec3 eye = camera().transform().position();
    const Vec3 forward = camera().transform().forward();
    const Vec3 right = camera().transform().right();
    const float w = static_cast<float>(camera().pixelWidth()), h = static_cast<float>(camera().pixelHeight());

    avatar().OpenNotificationUIRPC(eye + forward * 5.0f, 0);
    // The call only records the ping; a frame has to run before the marker's visibility and
    // position are checked.
    tw.Step();
    ASSERT_TRUE(marker().gameObject().activeSelf());
    EXPECT_NEAR(avatar().markerScreen.x, w * 0.5f, 2.0f);

    // Far off to the side, still in front: pinned so the whole marker stays on screen.
    avatar().OpenNotificationUIRPC(eye + forward * 1.0f + right * 50.0f, 0);
    tw.Step();
    ASSERT_TRUE(marker().gameObject().activeSelf());
    const UiRect size = marker().ScreenRect();
    // markerScreen is the marker's centre, so the limit is half its width from the edge: a marker
    // 100 pixels wide would stop 50 pixels short of the right side.
    EXPECT_NEAR(avatar().markerScreen.x, w - size.size.x * 0.5f, 0.5f);
    EXPECT_GE(avatar().markerScreen.y, size.size.y * 0.5f);
    EXPECT_LE(avatar().markerScreen.y, h - size.size.y * 0.5f);

    avatar().OpenNotificationUIRPC(eye - forward * 5.0f, 0); // behind the camera
    tw.Step();
    // A point behind the camera can still project to mirrored screen coordinates, so it has to be
    // hidden, not clamped.
    EXPECT_FALSE(marker().gameObject().activeSelf());

    // A fresh ping starts its own three seconds, whatever the earlier ones had used: it is still
    // there after 2.9 s and gone by 3.1 s.
    avatar().OpenNotificationUIRPC(eye + forward * 5.0f, 0);
    tw.RunFor(2.9f);
    EXPECT_TRUE(avatar().HasPing);
    tw.RunFor(0.2f);
    EXPECT_FALSE(avatar().HasPing);
    EXPECT_FALSE(marker().gameObject().activeSelf());
}

} // namespace
