/*
 * Checks the parts of rendering that need no GL context: PNG files, text layout, display settings
 * and lens distortion. Each test builds its own objects and compares plain numbers, so none
 * depends on another having run. Within a test the order matters, because later checks build on
 * the state that earlier calls left behind.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/render/Display.h"
#include "platform/render/Font.h"
#include "platform/render/Image.h"
#include "platform/render/PostProfile.h"
#include "support/TempDir.h"

using namespace kestrel;

TEST(Png, RoundTripsAndRejectsGarbage) {
    test::TempDir dir;
    Image img;
    img.width = 37;
    img.height = 11;
    img.pixels.resize(37 * 11 * 4);
    // Varied bytes in all four channels, alpha included, so a swapped channel or a shifted row
    // would show. Byte 1 is 7919 >> 3 = 989, which wraps to 221.
    for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = uint8_t((i * 7919) >> 3);
    const std::string path = dir.str() + "/a.png";
    ASSERT_TRUE(WritePng(path, img));
    Image back;
    ASSERT_TRUE(ReadPng(path, back));
    EXPECT_EQ(back.width, 37);
    EXPECT_EQ(back.height, 11);
    EXPECT_EQ(back.pixels, img.pixels);

    std::string error;
    std::ofstream(dir.str() + "/bad.png") << "not an image at all";
    EXPECT_FALSE(ReadPng(dir.str() + "/bad.png", back, &error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos);
    EXPECT_FALSE(ReadPng(dir.str() + "/missing.png", back));
    EXPECT_FALSE(WritePng(dir.str() + "/no/such/dir/x.png", img, &error));
    // The path was writable above, so it is the empty image that is refused.
    EXPECT_FALSE(WritePng(path, Image{}));
}

TEST(Font, LayoutAnchorsLinesAroundTheOrigin) {
    FontAtlas font;
    font.Build(DefaultFontPath(), 32.0f);
    ASSERT_TRUE(font.Built());
    auto extent = [](const std::vector<GlyphQuad>& q) {
        // The corners start inverted and far out, so the first quad replaces both. An empty list
        // would return them as they are, which is why the quad count is asserted before this is
        // used.
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (const GlyphQuad& g : q) {
            lo = {std::min(lo.x, g.min.x), std::min(lo.y, g.min.y)};
            hi = {std::max(hi.x, g.max.x), std::max(hi.y, g.max.y)};
        }
        return std::pair{lo, hi};
    };
    auto centred = font.Layout("EXIT", 0.5f, TextAnchor::MiddleCenter);
    ASSERT_EQ(centred.size(), 4u);
    auto [lo, hi] = extent(centred);
    // The sum is twice the middle, so the text may sit at most 0.025 off the origin.
    EXPECT_NEAR(lo.x + hi.x, 0.0f, 0.05f); // centred across
    EXPECT_LT(hi.y - lo.y, 0.5f);          // caps fit inside one line
    EXPECT_GT(hi.y, 0.0f);
    EXPECT_LT(lo.y, 0.0f);
    // Left anchoring starts at the origin; a second line goes below the first.
    auto left = font.Layout("A\nB", 1.0f, TextAnchor::UpperLeft);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_GE(left[0].min.x, -0.1f);
    EXPECT_LT(left[0].max.y, 0.01f);
    // Both capitals stand on the baseline, so their bottoms differ by exactly one line step, 1.0
    // at this size.
    EXPECT_NEAR(left[0].min.y - left[1].min.y, 1.0f, 0.01f);
    // Spaces take room but draw nothing; malformed UTF-8 neither crashes nor loops.
    EXPECT_EQ(font.Layout("A B", 1.0f, TextAnchor::UpperLeft).size(), 2u);
    font.Layout("\xff\xfe\xc3", 1.0f, TextAnchor::UpperLeft);
}

TEST(Display, ResolutionAndQualityStayInRange) {
    Display d;
    d.SetScreenSize({1920, 1080}, {1920, 1080});
    EXPECT_EQ(d.RenderResolution().width, 1920); // follows the window by default
    d.SetResolution(1920 / 2, 1080 / 2, true);
    EXPECT_EQ(d.RenderResolution().width, 960);
    EXPECT_EQ(d.RenderResolution().height, 540);
    EXPECT_TRUE(d.Fullscreen());
    // Each axis is limited separately: the width drops from 960 to 800, while the height of 540
    // still fits into 600 and stays. The shape of the requested picture is not kept.
    d.SetScreenSize({800, 600}, {1920, 1080}); // the window shrank below the request
    EXPECT_EQ(d.RenderResolution().width, 800);
    EXPECT_EQ(d.RenderResolution().height, 540);

    EXPECT_EQ(d.QualityLevels().size(), 2u);
    EXPECT_TRUE(d.CurrentQuality().shadows);
    d.SetQualityLevel(0);
    EXPECT_FALSE(d.CurrentQuality().shadows);
    // With two levels the valid indices are 0 and 1, so 7 lands on 1 and -3 on 0 instead of being
    // ignored.
    d.SetQualityLevel(7);
    EXPECT_EQ(d.QualityLevelIndex(), 1);
    d.SetQualityLevel(-3);
    EXPECT_EQ(d.QualityLevelIndex(), 0);
    EXPECT_FALSE(d.QuitRequested());
    d.Quit();
    EXPECT_TRUE(d.QuitRequested());
}

TEST(PostProfile, LensDistortionMovesEdgesNotTheCentre) {
    LensDistortionSettings lens;
    lens.enabled = true;
    lens.intensity = 50.0f;
    Vec2 c = DistortUv(lens, {0.5f, 0.5f});
    EXPECT_FLOAT_EQ(c.x, 0.5f);
    EXPECT_FLOAT_EQ(c.y, 0.5f);
    Vec2 edge = DistortUv(lens, {1.0f, 0.5f});
    EXPECT_LT(edge.x, 1.0f); // positive intensity pulls the edge's source inward: a bulge
    // A zero multiplier cancels the shift along x even at full intensity, so the edge samples
    // itself again.
    lens.xMultiplier = 0.0f;
    EXPECT_FLOAT_EQ(DistortUv(lens, {1.0f, 0.5f}).x, 1.0f);
    lens.enabled = false;
    // Checks y because xMultiplier is still zero here and x would stay put even with the lens
    // enabled.
    EXPECT_FLOAT_EQ(DistortUv(lens, {0.9f, 0.1f}).y, 0.1f);
}
