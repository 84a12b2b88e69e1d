// Price texts as the shop reads them, and the coloured spans the menu's labels draw.
#include <gtest/gtest.h>

#include "frontend/MenuText.h"
#include "platform/ui/RichText.h"

using namespace kestrel;

// Amount and currency are checked apart, because a text without a usable number can still name its
// currency: 99999999999 does not fit an int32_t, so the amount is 0 while the "M" still gives
// Money.
TEST(MenuPrice, TheAmountIsTheNumberBeforeTheCurrencyLetter) {
    struct Case {
        const char* text;
        int32_t amount;
        PriceCurrency currency;
    } cases[] = {
        {"500M", 500, PriceCurrency::Money},
        {"60G", 60, PriceCurrency::Gold},
        {"0M", 0, PriceCurrency::Money},
        {"12GM", 0, PriceCurrency::Money}, // "M" wins wherever it is; nothing stands right before it
        {"99999999999M", 0, PriceCurrency::Money},
        {"free", 0, PriceCurrency::None},
        {"", 0, PriceCurrency::None},
    };
    for (const Case& c : cases) {
        Price p = ParsePrice(c.text);
        EXPECT_EQ(p.amount, c.amount) << c.text;
        EXPECT_EQ(p.currency, c.currency) << c.text;
    }
}

TEST(RichText, ColourTagsSplitTheTextAndAnythingElseStaysAsWritten) {
    const Color white{1, 1, 1, 1};
    // The bytes of FFE92E over 255: E9 is 233 and 2E is 46.
    const Color gold{1.0f, 233 / 255.0f, 46 / 255.0f, 1};
    std::vector<TextRun> runs;
    ParseRichText("Kit #4  <color=#FFE92E>60G</color> left", white, runs);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "Kit #4  ");
    EXPECT_EQ(runs[1].text, "60G");
    EXPECT_NEAR(runs[1].color.g, gold.g, 1e-6f);
    EXPECT_EQ(runs[1].color.b, gold.b);
    EXPECT_EQ(runs[2].text, " left");
    EXPECT_EQ(runs[2].color.g, 1.0f);

    // Colours nest: "a" is red with alpha 80 hex, 128 of 255, "b" is green, "c" is red again and
    // "d" has the base colour.
    ParseRichText("<color=#ff000080>a<color=#00FF00>b</color>c</color>d", white, runs);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_NEAR(runs[0].color.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(runs[1].color.g, 1.0f);
    EXPECT_EQ(runs[2].color.r, 1.0f) << "a close returns to the colour outside it";
    EXPECT_EQ(runs[3].color.g, 1.0f);

    struct Plain {
        const char* text;
        const char* shown;
    } plain[] = {
        {"a < b", "a < b"},
        {"<color=red>x</color>", "<color=red>x</color>"},
        {"<color=#12345>x", "<color=#12345>x"},
        {"x</color>", "x</color>"},
        {"<color=#03EC00>500M", "500M"},
    };
    // A tag that is never closed still colours to the end and is taken out. A colour name, five
    // digits or a close without an opening are left in the text.
    for (const Plain& p : plain) EXPECT_EQ(StripRichText(p.text), p.shown) << p.text;
}
