// The greybox block of a scene: how walls split around openings, how stairs rise, and that a bad
// entry is reported where it is written and stops the whole scene.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "platform/core/GreyboxMap.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;
using nlohmann::json;

namespace {
// A generated piece cut down to what the tests compare. The position is the centre of the box and
// the size its full extent, so a wall 3 high standing on the ground has its centre at y 1.5.
struct Piece {
    std::string name;
    std::vector<double> position, size;
    bool collider;
};

// Runs the expansion on a JSON text and flattens each spec. Problems go to ctx and not to the
// return value, so callers look at ctx.ok() before the pieces. The size is taken from the first
// component, and a piece with exactly two components counts as one with a collider.
std::vector<Piece> Expand(const char* block, LoadContext& ctx) {
    std::vector<Piece> out;
    for (const GreyboxPiece& p : ExpandGreybox(json::parse(block), ctx, "/greybox")) {
        const json& comps = p.spec["components"];
        out.push_back({p.spec["name"], p.spec["transform"]["position"].get<std::vector<double>>(),
                       comps[0]["size"].get<std::vector<double>>(), comps.size() == 2});
    }
    return out;
}

// Compares with a tolerance because sums of values like 0.1 and 2.2 are not exact in binary. The
// name goes into every message, as many pieces are checked in a row.
void ExpectPiece(const Piece& p, const std::string& name, std::vector<double> position, std::vector<double> size,
                 bool collider) {
    EXPECT_EQ(p.name, name);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p.position[i], position[i], 1e-4) << name << " position " << i;
        EXPECT_NEAR(p.size[i], size[i], 1e-4) << name << " size " << i;
    }
    EXPECT_EQ(p.collider, collider) << name;
}
} // namespace

TEST(GreyboxMap, WallsSplitAroundDoorsAndWindows) {
    LoadContext ctx;
    // A 10 m wall along +x with a framed door 2 m in and a window 6 m in (listed out of order).
    auto pieces = Expand(R"({"walls": [{"name": "W", "from": [0, 5], "to": [10, 5], "height": 3, "thickness": 0.2,
        "openings": [{"type": "window", "offset": 6, "width": 2, "sill": 1, "height": 1.2},
                     {"type": "door", "name": "D", "offset": 2, "width": 1, "height": 2.2, "frame": true}]}]})", ctx);
    // The message is evaluated only when the assertion fails, so errors[0] is not touched while
    // the list is empty.
    ASSERT_TRUE(ctx.ok()) << ctx.errors[0].ToString();
    // Asserted before the indexing below. The pieces must come out in order along the wall,
    // although the window is listed before the door.
    ASSERT_EQ(pieces.size(), 9u);
    // An offset points to the middle of an opening. The door at 2 with width 1 covers 1.5 to 2.5,
    // so the first stretch runs from 0 to 1.5 and has its centre at 0.75.
    ExpectPiece(pieces[0], "W", {0.75, 1.5, 5}, {1.5, 3, 0.2}, true);
    // Fills the space from the door's top at 2.2 to the wall's top at 3: 0.8 high with its centre
    // at 2.6.
    ExpectPiece(pieces[1], "W Lintel", {2, 2.6, 5}, {1, 0.8, 0.2}, true);
    // The posts are 0.1 wide and stand outside the opening, so the left centre is 1.5 - 0.05 =
    // 1.45. The top bar covers both posts, 1 + 2 * 0.1 = 1.2. The frame is 0.06 deeper than the
    // wall and has no collider, so it takes nothing from the passage.
    ExpectPiece(pieces[2], "D Frame", {1.45, 1.1, 5}, {0.1, 2.2, 0.26}, false);
    ExpectPiece(pieces[3], "D Frame", {2.55, 1.1, 5}, {0.1, 2.2, 0.26}, false);
    ExpectPiece(pieces[4], "D Frame", {2, 2.25, 5}, {1.2, 0.1, 0.26}, false);
    // From the door's right edge at 2.5 to the window's left edge at 6 - 1 = 5.
    ExpectPiece(pieces[5], "W", {3.75, 1.5, 5}, {2.5, 3, 0.2}, true);
    // The window's top is sill plus height, 1 + 1.2 = 2.2, so its lintel is as high as the door's.
    // The sill piece fills the wall below it from 0 to 1.
    ExpectPiece(pieces[6], "W Lintel", {6, 2.6, 5}, {2, 0.8, 0.2}, true);
    ExpectPiece(pieces[7], "W Sill", {6, 0.5, 5}, {2, 1, 0.2}, true);
    ExpectPiece(pieces[8], "W", {8.5, 1.5, 5}, {3, 3, 0.2}, true);

    // Along z the thickness goes on x; a door as tall as the wall leaves no lintel; a room's open side
    // has no wall at all.
    pieces = Expand(R"({"walls": [{"name": "Z", "from": [4, 0], "to": [4, 6], "height": 2,
        "openings": [{"type": "door", "offset": 3, "width": 2, "height": 2}]}],
        "rooms": [{"name": "R", "min": [0, 0], "max": [4, 2], "height": 2, "ceiling": true, "walls": {"north": false, "east": false, "west": false}}]})", ctx);
    ASSERT_TRUE(ctx.ok()) << ctx.errors[0].ToString();
    // The room's pieces come before the wall's, although the block lists the walls first. The
    // south side is not mentioned and is therefore built.
    ASSERT_EQ(pieces.size(), 4u);
    ExpectPiece(pieces[0], "R South Wall", {2, 1, 0}, {4, 2, 0.3}, true);
    // The ceiling lies on top of the walls: 2 + 0.2 / 2 = 2.1. It is 0.3, the default wall
    // thickness, longer than the room both ways and so reaches the walls' outer faces.
    ExpectPiece(pieces[1], "R Ceiling", {2, 2.1, 1}, {4.3, 0.2, 2.3}, true);
    // The door covers 2 to 4 along z, which leaves 0 to 2 and 4 to 6 with centres at 1 and 5.
    ExpectPiece(pieces[2], "Z", {4, 1, 1}, {0.3, 2, 2}, true);
    ExpectPiece(pieces[3], "Z", {4, 1, 5}, {0.3, 2, 2}, true);
}

TEST(GreyboxMap, StairsRiseStepByStepAndTablesBringBenches) {
    LoadContext ctx;
    auto pieces = Expand(R"({"stairs": [{"name": "S", "from": [1, 0.5, 2], "toward": "east", "count": 4, "rise": 0.2, "run": 0.3, "width": 1.5}],
        "props": [{"kind": "table", "name": "T", "at": [0, 0]}]})", ctx);
    ASSERT_TRUE(ctx.ok()) << ctx.errors[0].ToString();
    ASSERT_EQ(pieces.size(), 7u);
    for (int s = 0; s < 4; ++s) {
        // For s = 2 the top is 0.6, so the box has its centre at y 0.5 + 0.3 = 0.8 and x 1 + 0.3 *
        // 2.5 = 1.75. East is +x, so the run goes on x and the width on z.
        double top = 0.2 * (s + 1);
        // Solid from the foot of the flight to the step's tread.
        ExpectPiece(pieces[s], "S Step " + std::to_string(s), {1 + 0.3 * (s + 0.5), 0.5 + top / 2, 2}, {0.3, top, 1.5}, true);
    }
    // No size is given, so the defaults apply. The height in "at" is the floor, which puts the
    // centre at 0.75 / 2 = 0.375. The benches stand at half the table's depth, a gap of 0.25 and
    // half a bench: 0.5 + 0.25 + 0.2 = 0.95.
    ExpectPiece(pieces[4], "T", {0, 0.375, 0}, {1.6, 0.75, 1}, true);
    ExpectPiece(pieces[5], "T Bench", {0, 0.225, -0.95}, {1.6, 0.45, 0.4}, true);
    ExpectPiece(pieces[6], "T Bench", {0, 0.225, 0.95}, {1.6, 0.45, 0.4}, true);
}

TEST(GreyboxMap, ABadEntryNamesFileAndPointerAndNothingOfTheSceneIsBuilt) {
    TestWorld tw;
    RegisterTestTypes(tw.types());
    // The pointer must match exactly, the message only in part. In the first row the door ends at
    // 3.5 + 0.6 = 4.1 on a wall 4 long. In the second the doors cover 1 to 3 and 2 to 4, and the
    // later one is blamed. In the third the window ends at 2 + 1.5 = 3.5 under a wall 3 high.
    struct Case {
        const char* greybox;
        const char* pointer;
        const char* message;
    } cases[] = {
        {R"({"walls": [{"from": [0, 0], "to": [4, 0], "openings": [{"type": "door", "offset": 3.5, "width": 1.2, "height": 2}]}]})",
         "/greybox/walls/0/openings/0/offset", "past the wall's ends"},
        {R"({"walls": [{"from": [0, 0], "to": [9, 0], "openings": [{"type": "door", "offset": 2, "width": 2, "height": 2},
                                                                   {"type": "door", "offset": 3, "width": 2, "height": 2}]}]})",
         "/greybox/walls/0/openings/1", "overlaps"},
        {R"({"walls": [{"from": [0, 0], "to": [4, 0], "height": 3, "openings": [{"type": "window", "offset": 2, "width": 1, "sill": 2, "height": 1.5}]}]})",
         "/greybox/walls/0/openings/0/height", "taller than the wall"},
        {R"({"walls": [{"from": [0, 0], "to": [4, 0], "openings": [{"type": "window", "offset": 2, "width": 1, "height": 1}]}]})",
         "/greybox/walls/0/openings/0", "missing \"sill\""},
        {R"({"walls": [{"from": [0, 0], "to": [4, 0], "openings": [{"type": "door", "offset": 2, "width": -1, "height": 2}]}]})",
         "/greybox/walls/0/openings/0/width", "greater than 0"},
        {R"({"walls": [{"from": [0, 0], "to": [4, 0], "hieght": 3}]})", "/greybox/walls/0/hieght", "unknown key"},
        {R"({"walls": [{"from": [2, 2], "to": [2, 2]}]})", "/greybox/walls/0", "same point"},
        {R"({"rooms": [{"min": [0, 0], "max": [4, 4], "walls": {"up": false}}]})", "/greybox/rooms/0/walls/up", "unknown key"},
        {R"({"rooms": [{"min": [4, 0], "max": [0, 4]}]})", "/greybox/rooms/0/max", "east and north"},
        {R"({"stairs": [{"from": [0, 0], "toward": "up", "count": 3}]})", "/greybox/stairs/0/toward", "north, south"},
        {R"({"stairs": [{"from": [0, 0], "count": 2.5}]})", "/greybox/stairs/0/count", "whole number"},
        {R"({"props": [{"kind": "sofa", "at": [0, 0]}]})", "/greybox/props/0/kind", "one of box, table"},
        {R"({"props": [{"kind": "box", "at": [0, 0]}]})", "/greybox/props/0", "missing \"size\""},
        {R"({"props": [{"kind": "crate", "at": [0]}]})", "/greybox/props/0/at", "[x, z] or [x, y, z]"},
        {R"({"floors": [{"min": [0, 0], "max": [4, 4]}], "roofs": []})", "/greybox/roofs", "unknown key"},
    };
    for (const auto& c : cases) {
        // The good wall and the ordinary object beside the bad entry are not built either.
        json scene = {{"greybox", json::parse(c.greybox)}, {"objects", json::array({{{"name", "Alpha"}}})}};
        // Indexing creates "walls" where the case has none, and push_back turns the null into an
        // array. The good wall goes to the end, so a bad wall keeps index 0 and the expected
        // pointers hold.
        scene["greybox"]["walls"].push_back({{"from", {0, 9}}, {"to", {4, 9}}});
        auto r = tw.LoadScene(scene, "Bad");
        ASSERT_FALSE(r.ok()) << c.greybox;
        bool found = false;
        // Looks through all errors, so the test does not depend on the order in which they are
        // reported.
        for (const auto& e : r.errors)
            found = found || (e.pointer == c.pointer && e.message.find(c.message) != std::string::npos && !e.file.empty());
        EXPECT_TRUE(found) << c.greybox << " -> " << r.FirstError();
        size_t objects = 0;
        // The same world serves every case, so objects left by any earlier load would show up here
        // as well.
        tw->VisitObjects([&](GameObject&) { ++objects; });
        EXPECT_EQ(objects, 0u) << c.greybox;
    }
}
