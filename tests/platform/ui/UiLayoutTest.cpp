/*
 * Checks how anchors, pivot, position, size delta and scale turn into rectangles, in canvas units
 * and in screen pixels. The fixture builds one canvas whose reference and screen are both 800 x
 * 600, so units and pixels agree until a test changes the screen. The tests write fields straight
 * onto rect transforms and read the rectangle back without stepping the world, so a rectangle has
 * to reflect the values current at the call.
 */
#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

void ExpectRect(const UiRect& r, Vec2 min, Vec2 size, const char* what) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f) << what;
    EXPECT_NEAR(r.min.y, min.y, 1e-3f) << what;
    EXPECT_NEAR(r.size.x, size.x, 1e-3f) << what;
    EXPECT_NEAR(r.size.y, size.y, 1e-3f) << what;
}

struct UiFixture {
    TestWorld tw;
    Canvas* canvas = nullptr;
    UiFixture() {
        RegisterUiTypes(tw.types());
        GameObject* root = tw->CreateGameObject("Canvas");
        canvas = root->AddComponent<Canvas>();
        canvas->referenceResolution = {800, 600};
        canvas->screenSize = {800, 600};
    }
    // Without a parent the element hangs directly under the canvas. Fields a test leaves alone
    // keep their defaults, and several expectations depend on those being a centred anchor and
    // pivot.
    RectTransform* Add(const char* name, Transform* parent = nullptr) {
        GameObject* go = tw->CreateGameObject(name);
        go->transform().SetParent(parent ? parent : &canvas->transform());
        return go->AddComponent<RectTransform>();
    }
};

} // namespace

TEST(UiLayout, CanvasScaleBlendsWidthAndHeightFits) {
    struct Case {
        Vec2 screen;
        float match, scale;
    };
    // Match 0 takes the width ratio and 1 the height ratio. Between them the blend is geometric:
    // 3840 x 1080 has ratios 2 and 1, and halfway gives the square root of 2, not 1.5.
    for (Case c : {Case{{1920, 1080}, 0.5f, 1.0f}, {{3840, 2160}, 0.5f, 2.0f}, {{1920, 540}, 0.0f, 1.0f},
                   {{1920, 540}, 1.0f, 0.5f}, {{3840, 1080}, 0.5f, 1.41421356f}, {{960, 1080}, 0.0f, 0.5f}}) {
        Canvas canvas;
        canvas.screenSize = c.screen;
        canvas.matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas.scaleFactor(), c.scale, 1e-5f) << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
    Canvas odd;
    odd.screenSize = {3840, 1080};
    odd.matchWidthOrHeight = 1.0f;
    ExpectRect(odd.rootRect(), {0, 0}, {3840, 1080}, "a wide screen fitted by height gets extra width");
}

TEST(UiLayout, AnchorsPivotPositionAndSize) {
    UiFixture ui;
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Vec2 min, size;
    };
    // Size is the anchor span times the parent size plus sizeDelta, and the pivot point sits at
    // the anchors plus the position. The inset corner: x = 800 - 10 - 100 = 690, y = 600 - 10 - 50
    // = 540.
    for (Case c : {Case{"centred, fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {350, 250}, {100, 100}},
                   {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {10, 20}, {780, 560}},
                   {"stretched, offset", {0, 0}, {1, 1}, {.5f, .5f}, {5, -5}, {0, 0}, {5, -5}, {800, 600}},
                   {"top-right corner, inset", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {690, 540}, {100, 50}},
                   {"bottom bar", {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 80}, {0, 0}, {800, 80}},
                   {"pivot bottom-left", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {50, 50}, {20, 30}, {50, 50}},
                   {"left column, pivot right", {0, 0}, {.25f, 1}, {1, .5f}, {0, 0}, {0, 0}, {0, 0}, {200, 600}}}) {
        RectTransform* rt = ui.Add(c.what);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.position;
        rt->sizeDelta = c.sizeDelta;
        ExpectRect(rt->CanvasRect(), c.min, c.size, c.what);
    }
}

TEST(UiLayout, ChildrenFollowTheirParentsRectAndScale) {
    UiFixture ui;
    RectTransform* panel = ui.Add("Panel");
    panel->sizeDelta = {100, 100};
    panel->scale = {2, 2}; // about its centre (400, 300)
    ExpectRect(panel->CanvasRect(), {300, 200}, {200, 200}, "scaled parent");

    RectTransform* fill = ui.Add("Fill", &panel->transform());
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    fill->sizeDelta = {-20, -20};
    // In the panel's own units the fill is 100 - 20 = 80 wide with a margin of 10. The panel's
    // scale of 2 makes that 160 and 20, so it starts at 300 + 20 = 320.
    ExpectRect(fill->CanvasRect(), {320, 220}, {160, 160}, "margins scale with the parent");

    RectTransform* half = ui.Add("Half", &panel->transform());
    half->scale = {0.5f, 0.5f};
    ExpectRect(half->CanvasRect(), {350, 250}, {100, 100}, "own and parent scales multiply");

    RectTransform* corner = ui.Add("Corner", &fill->transform());
    corner->anchorMin = corner->anchorMax = {1, 1};
    corner->pivot = {1, 1};
    corner->sizeDelta = {10, 10};
    // The fill's top-right corner is (480, 380). The 10 unit size doubles through the panel's
    // scale, giving 480 - 20 = 460 and 380 - 20 = 360.
    ExpectRect(corner->CanvasRect(), {460, 360}, {20, 20}, "grandchild in the scaled frame");

    // On a screen twice the reference the canvas rect stays, the pixels double.
    ui.canvas->screenSize = {1600, 1200};
    ExpectRect(fill->CanvasRect(), {320, 220}, {160, 160}, "canvas units do not change");
    ExpectRect(fill->ScreenRect(), {640, 440}, {320, 320}, "pixels do");
    // A wider screen fitted by height stretches stretched elements, not fixed ones.
    ui.canvas->screenSize = {1600, 600};
    ui.canvas->matchWidthOrHeight = 1.0f;
    RectTransform* bar = ui.Add("Bar");
    bar->anchorMin = {0, 0};
    bar->anchorMax = {1, 0};
    bar->pivot = {0.5f, 0};
    bar->sizeDelta = {0, 80};
    ExpectRect(bar->CanvasRect(), {0, 0}, {1600, 80}, "stretched bar fills the width");
    // Fitted by height the scale is 600 / 600 = 1, so the canvas is 1600 wide with its centre at x
    // = 800. The 200 wide panel therefore starts at 700.
    ExpectRect(panel->CanvasRect(), {700, 200}, {200, 200}, "fixed panel stays centred at its size");
}
