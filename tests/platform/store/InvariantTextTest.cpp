/*
 * Pins down number text that does not depend on the process locale: floats print in their shortest
 * form that reads back exactly, and parsing takes one whole number or yields nullopt. Most tests
 * walk a table of text and expected value, and the last repeats a few checks under a decimal-comma
 * locale.
 */
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "platform/store/InvariantText.h"

namespace kestrel {
namespace {

TEST(InvariantTextTest, FloatsWriteShortestRoundTripForm) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {3.0f, "3"},    {0.5f, "0.5"},     {2.25f, "2.25"}, {-1.5f, "-1.5"},    {0.1f, "0.1"},
        {-0.0f, "-0"},  {1e20f, "1e+20"},  {100.0f, "100"}, {123456.7f, "123456.7"},
        {std::numeric_limits<float>::infinity(), "inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatInvariantFloat(c.value), c.text) << c.text;

    // Every float comes back bit for bit.
    for (float f : {1.0f / 3.0f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
                    -7.006492e-45f, 16777217.0f})
        EXPECT_EQ(ParseInvariantFloat(FormatInvariantFloat(f)), f);
}

TEST(InvariantTextTest, ParsingAcceptsOneNumberAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    const Case cases[] = {
        {"2.25", 2.25f}, {" 3 ", 3.0f}, {"+0.5", 0.5f}, {"-1e3", -1000.0f}, {".5", 0.5f}, {"5.", 5.0f},
        {"", std::nullopt}, {"  ", std::nullopt}, {"abc", std::nullopt}, {"1,5", std::nullopt},
        {"1.5x", std::nullopt}, {"0x10", std::nullopt}, {"1e40", std::nullopt}, {"+-1", std::nullopt},
        {"--1", std::nullopt}, {"+", std::nullopt},
    };
    // Comparing optionals checks refusal and value at once: "1,5" and the overflowing "1e40" must
    // both equal nullopt.
    for (const Case& c : cases) EXPECT_EQ(ParseInvariantFloat(c.text), c.value) << '"' << c.text << '"';
    // NaN is unequal to itself, so it cannot sit in the table above.
    EXPECT_TRUE(std::isnan(*ParseInvariantFloat("nan")));
}

TEST(InvariantTextTest, IntegersMustFitIn32Bits) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
    };
    // The limits are tested from both sides: 2147483647 fits, and one more is refused rather than
    // wrapped or clamped.
    const Case cases[] = {
        {"135", 135}, {"-2", -2}, {"+7", 7}, {" 4 ", 4}, {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<int32_t>::min()}, {"2147483648", std::nullopt},
        {"1.0", std::nullopt}, {"", std::nullopt}, {"12abc", std::nullopt}, {"0x1", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseInvariantInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(InvariantTextTest, LocaleWithDecimalCommaChangesNothing) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string that previous points to.
    std::string saved = previous ? previous : "C";
    bool found = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            found = true;
            break;
        }
    if (!found) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(FormatInvariantFloat(2.25f), "2.25");
    EXPECT_EQ(ParseInvariantFloat("0.5"), 0.5f);
    EXPECT_EQ(ParseInvariantFloat("0,5"), std::nullopt);
    // The locale is process-wide, so leaving it changed would leak into later tests.
    std::setlocale(LC_ALL, saved.c_str());
}

} // namespace
} // namespace kestrel
