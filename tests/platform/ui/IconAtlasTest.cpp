/*
 * Follows icons from JSON to draw commands: ParseIcons or LoadIconFile turns lists of shapes into
 * an IconSet, IconAtlas rasterises the set into one picture, and PaintUi and PaintTouchControls
 * emit commands that carry the atlas's UV rectangles. The tests look at texels, rectangles,
 * commands and errors, so nothing needs a screen. Bad data comes back as errors with a file and
 * pointer, while unknown sprite names are logged, so a LogCapture has to exist before the lookup
 * it counts. The last test runs on the repository's own data and fails when a sprite it finds
 * there has no icon.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "platform/input/TouchControls.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/IconAtlas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TouchButtonAnimator.h"
#include "platform/ui/TouchPainter.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiPainter.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {

// For icon text that is meant to be valid. A parse error fails the test with the first message,
// and the empty set returned then lets the test go on without reading an empty optional.
IconSet Parse(const char* text) {
    LoadContext ctx;
    ctx.file = "icons.json";
    auto set = ParseIcons(json::parse(text), ctx);
    EXPECT_TRUE(set) << (ctx.errors.empty() ? "" : ctx.errors.front().ToString());
    return set ? *set : IconSet{};
}

// Positions and radii are fractions of the icon's cell. Shapes apply in list order, so Donut's
// erasing circle has to follow the red one it cuts.
const char* kIcons = R"({"icons": {
    "Dot": [{"shape": "circle", "center": [0.5, 0.5], "radius": 0.4}],
    "Donut": [{"shape": "circle", "center": [0.5, 0.5], "radius": 0.45, "color": [1, 0, 0]},
              {"shape": "circle", "center": [0.5, 0.5], "radius": 0.2, "erase": true}]}})";

// u and v run from 0 to 1 across the icon's own cell, not the atlas: in a 32-texel cell u = 0.5 is
// 16 texels from its left edge. Keep them below 1, since 1 lands on the first texel past the cell.
int Alpha(const IconAtlas& a, const UiRect& uv, float u, float v) {
    int x = static_cast<int>((uv.min.x + uv.size.x * u) * static_cast<float>(a.width()));
    int y = static_cast<int>((uv.min.y + uv.size.y * v) * static_cast<float>(a.height()));
    return a.Pixel(x, y)[3];
}

} // namespace

TEST(IconAtlas, RasterisesEachIconIntoItsOwnAntiAliasedCell) {
    IconAtlas atlas(Parse(kIcons), 32);
    UiRect dot = atlas.Uv("Dot"), donut = atlas.Uv("Donut"), none = atlas.PlaceholderUv();
    // Three cells (placeholder, Donut, Dot), none overlapping, all inside the picture.
    const UiRect cells[] = {dot, donut, none};
    for (size_t i = 0; i < 3; ++i) {
        const UiRect& a = cells[i];
        // UVs are fractions of the whole picture, so scaling by its width must give back the 32
        // texels asked for.
        EXPECT_NEAR(a.size.x * static_cast<float>(atlas.width()), 32.0f, 1e-3f);
        EXPECT_GE(a.min.x, 0.0f);
        EXPECT_LE(a.max().y, 1.0f);
        for (size_t j = i + 1; j < 3; ++j) {
            const UiRect& b = cells[j];
            // Two rectangles are apart when one ends before the other begins on either axis;
            // shared edges are allowed.
            EXPECT_TRUE(a.max().x <= b.min.x || b.max().x <= a.min.x || a.max().y <= b.min.y ||
                        b.max().y <= a.min.y);
        }
    }
    EXPECT_EQ(Alpha(atlas, dot, 0.5f, 0.5f), 255) << "centre of the circle";
    EXPECT_EQ(Alpha(atlas, dot, 0.02f, 0.02f), 0) << "corner of the cell";
    // The rim is anti-aliased: some texel along the middle row is neither clear nor solid.
    bool partial = false;
    // Samples texel centres. The circle's left edge is at 0.5 - 0.4 = 0.1 of the cell, or 3.2
    // texels, so it cuts through texel 3, which should be partly covered.
    for (int i = 0; i < 32; ++i) {
        int a = Alpha(atlas, dot, (static_cast<float>(i) + 0.5f) / 32.0f, 0.5f);
        partial |= a > 0 && a < 255;
    }
    EXPECT_TRUE(partial);
    // Colours and cut-outs: a red ring with a clear hole.
    EXPECT_EQ(Alpha(atlas, donut, 0.5f, 0.5f), 0);
    // At 0.2 across, the point is 0.3 from the centre, between the hole's radius of 0.2 and the
    // outer 0.45, so it must be solid red.
    int x = static_cast<int>((donut.min.x + donut.size.x * 0.2f) * static_cast<float>(atlas.width()));
    int y = static_cast<int>((donut.min.y + donut.size.y * 0.5f) * static_cast<float>(atlas.height()));
    const uint8_t* red = atlas.Pixel(x, y);
    EXPECT_EQ(red[0], 255);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[3], 255);
}

TEST(IconAtlas, UnknownSpriteGetsThePlaceholderAndOneWarningPerName) {
    IconAtlas atlas(Parse(kIcons), 16);
    LogCapture log;
    EXPECT_EQ(atlas.Uv("Gadgets/Icons/Nope"), atlas.PlaceholderUv());
    // The same name again: it still gets the placeholder, but must not add a second warning.
    EXPECT_EQ(atlas.Uv("Gadgets/Icons/Nope"), atlas.PlaceholderUv());
    atlas.Uv("Other");
    EXPECT_EQ(log.Count("Gadgets/Icons/Nope"), 1);
    EXPECT_EQ(log.Count("Other"), 1);
    EXPECT_FALSE(atlas.Uv("Dot") == atlas.PlaceholderUv());
    // One message for each of the two unknown names; looking up Dot added none.
    EXPECT_EQ(log.messages().size(), 2u);
}

TEST(IconAtlas, PaintersDrawSpritesFromTheAtlasTintedAndLabelsWithout) {
    IconAtlas atlas(Parse(kIcons), 16);
    TestWorld tw;
    auto* canvas = tw->CreateGameObject("Canvas")->AddComponent<Canvas>();
    // Equal sizes keep the canvas scale at 1, so the rectangles below can be compared with the
    // numbers set here.
    canvas->referenceResolution = canvas->screenSize = {800, 600};
    auto add = [&](const char* name, Vec2 at) {
        GameObject* go = tw->CreateGameObject(name);
        go->transform().SetParent(&canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        // With anchors and pivot all at zero, anchoredPosition is the rectangle's minimum corner:
        // {100, 200} with size {50, 50}.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = at;
        rt->sizeDelta = {50, 50};
        return go->AddComponent<UiImage>();
    };
    UiImage* icon = add("Icon", {100, 200});
    icon->sprite = "Dot";
    icon->color = {0.2f, 0.4f, 0.6f, 0.8f};
    add("Plain", {0, 0});
    auto cmds = PaintUi(tw.world(), nullptr, &atlas);
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].kind, UiDrawCommand::Kind::Image);
    EXPECT_EQ(cmds[0].rect, (UiRect{{100, 200}, {50, 50}}));
    EXPECT_EQ(cmds[0].color, icon->color);
    EXPECT_EQ(cmds[0].uv, atlas.Uv("Dot"));
    EXPECT_EQ(cmds[1].kind, UiDrawCommand::Kind::Rect) << "an image without a sprite stays a plain colour";

    // Touch buttons: a dressed one shows its gadget, the default ones their own icons, one without an
    // icon its label.
    TouchControls touch = TouchControls::Default(1280, 720);
    auto* dress = tw->CreateGameObject("Slot")->AddComponent<TouchButtonAnimator>();
    // The name ties this animator to one touch button. Ability2 gets no animator, which makes it
    // the case that falls back to a label.
    dress->control = "Ability1";
    dress->neutralSprite = "Donut";
    dress->Advance(0);
    TouchPaintOptions options;
    options.icons = &atlas;
    auto touchCmds = PaintTouchControls(&tw.world(), touch, {1280, 720}, options);
    int images = 0, donuts = 0;
    bool abilityLabel = false;
    for (const auto& c : touchCmds) {
        images += c.kind == UiDrawCommand::Kind::Image;
        // Comparisons add 0 or 1. Matching the UV as well as the kind picks out the one button
        // that shows Donut.
        donuts += c.kind == UiDrawCommand::Kind::Image && c.uv == atlas.Uv("Donut");
        abilityLabel |= c.text == "Ability2";
    }
    EXPECT_EQ(donuts, 1);
    // Ability1 is counted through its Donut, so the one button missing from the images is
    // Ability2.
    EXPECT_EQ(images, static_cast<int>(touch.buttons.size()) - 1) << "all but the undressed ability slot";
    EXPECT_TRUE(abilityLabel);
}

TEST(IconAtlas, MalformedIconDataNamesTheFileAndField) {
    // The pointer must match exactly, while the message only has to contain the given fragment, so
    // its wording can grow around that.
    struct Case {
        const char* json;
        const char* pointer;
        const char* message;
    };
    // Pointers follow JSON Pointer, where a slash inside a key is written ~1: the icon "Gadgets/X"
    // appears as Gadgets~1X. Array positions count from 0, so /icons/Bad/1/size is the second
    // shape of Bad.
    const Case cases[] = {
        {R"([])", "/icons", "expected an object"},
        {R"({"icons": {}, "extra": 1})", "/extra", "unknown field"},
        {R"({"icons": {"A": []}})", "/icons/A", "list of shapes"},
        {R"({"icons": {"Gadgets/X": [{"shape": "star"}]}})", "/icons/Gadgets~1X/0/shape", "unknown shape"},
        {R"({"icons": {"A": [{"shape": "circle", "center": [0.5, 0.5]}]}})", "/icons/A/0/radius", "missing"},
        {R"({"icons": {"A": [{"shape": "line", "from": [0, 0], "to": [1, 1], "width": -1}]}})",
         "/icons/A/0/width", "above 0"},
        {R"({"icons": {"A": [{"shape": "rect", "min": [0, 0], "size": [1, "1"]}]}})", "/icons/A/0/size",
         "two numbers"},
        {R"({"icons": {"A": [{"shape": "rect", "min": [0, 90], "size": [1, 1]}]}})", "/icons/A/0/min",
         "outside"},
        {R"({"icons": {"A": [{"shape": "circle", "center": [0, 0], "radius": 1, "colour": [1, 1, 1]}]}})",
         "/icons/A/0/colour", "unknown field"},
        {R"({"icons": {"A": [{"shape": "circle", "center": [0, 0], "radius": 1, "color": [1, 2, 1]}]}})",
         "/icons/A/0/color/1", "0..1"},
        {R"({"icons": {"A": [{"shape": "polygon", "points": [[0, 0], [1, 1]]}]}})", "/icons/A/0/points",
         "three points"},
        {R"({"icons": {"A": [{"shape": "ring", "center": [0, 0], "radius": 1, "width": 1, "arc": [90, 10]}]}})",
         "/icons/A/0/arc", "end angle"},
        // One bad shape among good icons: nothing of the file is taken.
        {R"({"icons": {"Good": [{"shape": "circle", "center": [0, 0], "radius": 1}],
                       "Bad": [{"shape": "circle", "center": [0, 0], "radius": 1}, {"shape": "rect", "min": [0, 0]}]}})",
         "/icons/Bad/1/size", "missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        LoadContext ctx;
        ctx.file = "data/ui/icons.json";
        EXPECT_FALSE(ParseIcons(json::parse(c.json), ctx));
        // An assertion that stops the test, because front() on an empty list is undefined. Only
        // the first error is checked; a case may yield more.
        ASSERT_FALSE(ctx.errors.empty());
        EXPECT_EQ(ctx.errors.front().file, "data/ui/icons.json");
        EXPECT_EQ(ctx.errors.front().pointer, c.pointer);
        EXPECT_NE(ctx.errors.front().message.find(c.message), std::string::npos)
            << ctx.errors.front().message;
    }

    // A file that is not JSON at all names the file; the atlas still builds, without icons.
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "ui");
    // The temporary stream closes at the end of this statement, so the cut-off JSON is on disk
    // before it is loaded. The directory has to exist first, as a stream does not create one.
    std::ofstream(IconFileOf(dir.path())) << "{\"icons\": ";
    std::vector<DataError> errors;
    EXPECT_FALSE(LoadIconFile(IconFileOf(dir.path()), errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, IconFileOf(dir.path()).string());
    EXPECT_NE(errors[0].message.find("malformed JSON"), std::string::npos);
    LogCapture log(log::Level::Error);
    // The same broken file, now through the call that returns an atlas in any case: the failure
    // shows up as one log entry instead of an error list.
    IconAtlas empty = LoadIconAtlas(dir.path(), 8);
    EXPECT_EQ(log.Count("icons.json"), 1);
    EXPECT_FALSE(empty.Has("Dot"));
}

TEST(IconAtlas, EverySpriteTheGameNamesHasAnIcon) {
    std::vector<DataError> errors;
    auto icons = LoadIconFile(IconFileOf(RepoDataDir()), errors);
    ASSERT_TRUE(icons) << (errors.empty() ? "" : errors.front().ToString());
    // Sprite names sit in scene and table data as plain strings under known fields.
    std::vector<std::string> wanted;
    // Works on raw text, so a field is found at any depth. The value needs at least one character,
    // which skips empty sprite names, and the colon must directly follow the field's closing
    // quote.
    const std::regex field(
        R"re("(?:Grenade|Flashbang|EMP|Drone|Minicam|BreachCharge|WallBreachCharge|Noisemaker|AdrenalineHealth|RiotShield|ThermalVision|AmmoBag|neutralSprite|pressedSprite|sprite|GunImage)":\s*"([^"]+)")re");
    for (const char* file :
         {"scenes/Game.json", "scenes/UI Check.json", "scenes/Menu.json", "tables/guns.json"}) {
        std::ifstream in(RepoDataDir() / file);
        std::stringstream text;
        text << in.rdbuf();
        // The regex iterators point into this string, so it needs a name that outlives the loop;
        // iterating over a temporary would leave them dangling.
        const std::string s = text.str();
        for (auto it = std::sregex_iterator(s.begin(), s.end(), field); it != std::sregex_iterator(); ++it)
            wanted.push_back((*it)[1]);
    }
    // These icons are named in code and not in the data files. A button without an icon is
    // skipped, as it has nothing to look up.
    for (const TouchButton& b : TouchControls::Default(1280, 720).buttons)
        if (!b.icon.empty()) wanted.push_back(b.icon);
    // Guards the check itself: if a file failed to open or a field were renamed, the list would
    // shrink and the loop below could pass on next to nothing. At least 36 names must be found,
    // repeats included.
    EXPECT_GE(wanted.size(), 12u + 16u + 8u);
    for (const std::string& name : wanted)
        EXPECT_TRUE(icons->count(name)) << name;
}
