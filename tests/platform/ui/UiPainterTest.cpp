/*
 * Paints a small UI with PaintUi and checks the returned draw commands, which stand in for the
 * screen. PaintWorld supplies a canvas and places controls on it in canvas units, while the
 * expected rectangles are in pixels, twice as large. The test runs as one sequence on a single
 * world: it paints, changes a control or sends a pointer press through UiEventSystem, then paints
 * again, so later steps depend on the focus and text left by earlier ones.
 */
#include <gtest/gtest.h>

#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiService.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

/// An 800 x 600 layout on a 1600 x 1200 screen: every canvas unit is two pixels.
struct PaintWorld {
    TestWorld tw;
    Canvas* canvas = nullptr;
    PaintWorld() {
        canvas = tw->CreateGameObject("Canvas")->AddComponent<Canvas>();
        canvas->referenceResolution = {800, 600};
        canvas->screenSize = {1600, 1200};
    }
    template <class T> T* Add(const char* name, Vec2 min, Vec2 size) {
        GameObject* go = tw->CreateGameObject(name);
        go->transform().SetParent(&canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        // With anchors and pivot all at zero, `min` is the control's lower-left corner measured
        // from the canvas's own, so {100, 400} lands at pixel {200, 800}.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = min;
        rt->sizeDelta = size;
        return go->AddComponent<T>();
    }
};

} // namespace

TEST(UiPainter, CommandsAreInDrawOrderInPixelsAndShowControlState) {
    PaintWorld w;
    auto* back = w.Add<UiImage>("Back", {0, 0}, {800, 600});
    back->color = {0, 0, 0, 0.5f};
    auto* map = w.Add<Dropdown>("Map", {100, 400}, {200, 40});
    map->options = {"Docks", "Embassy"};
    map->Show();
    // Spans y 300 to 400 in canvas units, so it overlaps the list's second row at 320 to 360 and
    // makes the drawing order matter.
    auto* cover = w.Add<UiImage>("Cover", {100, 300}, {200, 100}); // drawn after the dropdown, under its list
    cover->color = {1, 0, 0, 1};
    auto* sound = w.Add<Toggle>("Sound", {0, 0}, {40, 40});
    sound->isOn = true;
    auto* volume = w.Add<Slider>("Volume", {400, 0}, {200, 20});
    volume->value = 0.25f;
    auto* label = w.Add<UiText>("Title", {0, 500}, {800, 100});
    label->text = "Kestrel";
    label->fontSize = 20;
    auto* code = w.Add<InputField>("Code", {400, 100}, {200, 40});
    code->text = "AB";

    auto cmds = PaintUi(w.tw.world());
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(cmds.front().rect, (UiRect{{0, 0}, {1600, 1200}})) << "the backdrop first, in pixels";
    // The open list comes last, over the image drawn after its dropdown.
    const UiDrawCommand& lastRow = cmds[cmds.size() - 1];
    EXPECT_EQ(lastRow.text, "Embassy");
    // The dropdown's bottom edge is at 400 and a row is 40 high, so the second row starts at 400 -
    // 2 * 40 = 320, which is pixel 640.
    EXPECT_EQ(cmds[cmds.size() - 2].rect, (UiRect{{200, 640}, {400, 80}})) << "second row, two rows below";
    // Searches `cmds` by reference, so it sees the newest paint; pointers it returned earlier must
    // not be used once `cmds` is assigned again.
    auto find = [&](auto pred) {
        for (const auto& c : cmds)
            if (pred(c)) return &c;
        return static_cast<const UiDrawCommand*>(nullptr);
    };
    EXPECT_NE(find([&](const UiDrawCommand& c) { return c.color == cover->color; }), nullptr);
    // The toggle's check sits inside its box; the slider's fill is a quarter of its track.
    EXPECT_NE(find([](const UiDrawCommand& c) { return c.rect == UiRect{{16, 16}, {48, 48}}; }), nullptr);
    // The track is 400 pixels wide, and 0.25 of that is 100. The input field also starts at x 800,
    // so the width is what tells them apart.
    EXPECT_NE(find([](const UiDrawCommand& c) { return c.rect.min.x == 800 && c.rect.size.x == 100; }), nullptr);
    const UiDrawCommand* title = find([](const UiDrawCommand& c) { return c.text == "Kestrel"; });
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->fontSize, 40.0f) << "font sizes scale with the canvas";
    const UiDrawCommand* text = find([](const UiDrawCommand& c) { return c.text == "AB"; });
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->caret);

    // Focused fields show a caret; a disabled object draws nothing.
    UiEventSystem events(w.tw.world());
    map->Hide();
    // The centre of the code field: canvas {500, 120} times two.
    events.PointerDown({1000, 240});
    events.PointerUp({1000, 240});
    ASSERT_TRUE(code->focused());
    cmds = PaintUi(w.tw.world());
    EXPECT_TRUE(find([](const UiDrawCommand& c) { return c.text == "AB"; })->caret);
    label->gameObject().SetActive(false);
    cmds = PaintUi(w.tw.world());
    EXPECT_EQ(find([](const UiDrawCommand& c) { return c.text == "Kestrel"; }), nullptr);

    // An empty field shows its hint until it is being typed into.
    code->placeholder = "Code";
    code->SetText("");
    cmds = PaintUi(w.tw.world());
    EXPECT_NE(find([](const UiDrawCommand& c) { return c.text.empty() && c.caret; }), nullptr) << "focused: no hint";
    // Pixel {5, 5} is outside the code field, so the press takes the focus away and the hint may
    // show.
    events.PointerDown({5, 5});
    events.PointerUp({5, 5});
    cmds = PaintUi(w.tw.world());
    const UiDrawCommand* hint = find([](const UiDrawCommand& c) { return c.text == "Code"; });
    ASSERT_NE(hint, nullptr);
    EXPECT_LT(hint->color.r, 0.9f) << "dimmed";
}
