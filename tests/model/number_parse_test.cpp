/*
 * Tests the number readers. parseNumber reads a double from the front of a text and keeps whatever
 * prefix it could read, and readsWhole tells whether that prefix was all of the text. parseFloat32
 * and parseInt32 return an empty optional when the value is out of range. takePlainFloat32 moves a
 * pointer past the digits it takes. The checks cover a table of odd inputs, independence from the
 * locale, float rounding compared bit for bit with std::from_chars, integer rounding, and very
 * long digit runs.
 */
#include "model/number_parse.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "support/comma_locale.h"

namespace qmc {
namespace {

// One row of the table: the input, the exact double parseNumber must give, and what readsWhole
// must answer.
struct ParseCase {
    std::string text;
    double value;
    // Whether the number is the whole text (blanks aside), which the panel's
    // boxes mark when it is not.
    bool whole;
};

// The rows pin the rules down. Blanks anywhere inside a number are dropped ("1 2 3" gives 123).
// Reading stops at the first byte that cannot continue the number and keeps the value so far
// ("1.2.3" gives 1.2, "1e+" gives 1). D works like E as the exponent mark. &H and &O read hex and
// octal, with "&HFFFF" and "&HFFFFFFFF" both giving -1. "0x10", "-inf" and "nan" read as 0.
TEST(ParseNumber, TableOfCases) {
    const ParseCase cases[] = {
        {"", 0, false},           {"abc", 0, false},         {"1.5", 1.5, true},    {"-2.25", -2.25, true},
        {"+7", 7, true},          {".5", 0.5, true},         {"-.5", -0.5, true},   {"5.", 5, true},
        {"1 2 3", 123, true},     {" \t-\n1.5", -1.5, true}, {" 12 ", 12, true},    {"1,5", 1, false},
        {"1.2.3", 1.2, false},    {"1e3", 1000, true},       {"1E-2", 0.01, true},  {"2.5D2", 250, true},
        {"2.5d+1", 25, true},     {"1e", 1, false},          {"1e+", 1, false},     {"1ex", 1, false},
        {"1e5 ", 1e5, true},      {"--5", 0, false},         {"+-5", 0, false},     {"-+5", 0, false},
        {"-", 0, false},          {".", 0, false},           {"-.25", -0.25, true}, {"1D2", 100, true},
        {"7 5", 75, true},        {"0x10", 0, false},        {"-inf", 0, false},    {"nan", 0, false},
        {"0=1.5", 0, false},      {"&H10", 16, true},        {"&hff", 255, true},   {"&HFFFF", -1, true},
        {"&HFFFFFFFF", -1, true}, {"&O17", 15, true},        {"&o777", 511, true},  {"&X1", 0, false},
        {"&H", 0, false},         {"&H1G", 1, false},        {"&O8", 0, false},     {"12abc", 12, false},
        {"12.5p", 12.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        // EXPECT_EQ compares doubles exactly, so "1E-2" must land on the same double as the
        // literal 0.01.
        EXPECT_EQ(parseNumber(c.text), c.value);
        EXPECT_EQ(readsWhole(c.text), c.whole);
    }
}

TEST(ParseNumber, IgnoresTheLocale) {
    // While the comma locale object lives, "." must still be the decimal mark and "," must still
    // end the number.
    test::CommaLocale comma;
    EXPECT_EQ(parseNumber("1.5"), 1.5);
    EXPECT_EQ(parseNumber("1,5"), 1);
    EXPECT_EQ(*parseFloat32("0.5"), 0.5f);
}

TEST(ParseFloat32, RoundsCorrectlyAndFailsOnlyBeyondTheRange) {
    EXPECT_EQ(*parseFloat32("0.1"), 0.1f);
    EXPECT_EQ(*parseFloat32("0.3333333"), 0.3333333f);
    // Nearest float to a value halfway-ish between floats: straight from the decimal.
    EXPECT_EQ(*parseFloat32("16777217"), 16777216.0f);
    EXPECT_EQ(*parseFloat32("3.4028234e38"), 3.4028234e38f);
    // 3.4028234e38 is the largest finite float and still reads. 1e39 lies beyond it, so the
    // optional is empty for either sign.
    EXPECT_FALSE(parseFloat32("1e39").has_value());
    EXPECT_FALSE(parseFloat32("-1e39").has_value());
    // Values too small to represent become 0 rather than failing. Only the large side fails, even
    // with an eleven-digit exponent.
    EXPECT_EQ(*parseFloat32("1e-50"), 0.0f);
    EXPECT_EQ(*parseFloat32("1e-99999999999"), 0.0f);
    EXPECT_FALSE(parseFloat32("1e99999999999").has_value());
    // The sign of zero is kept: "-0" gives negative zero.
    EXPECT_TRUE(std::signbit(*parseFloat32("-0")));
}

// The exact short path for plain numbers must round as std::from_chars
// does, to the bit: random decimals around its limits (2^24 as a whole
// number, powers of ten within 10 either way), with and without exponents.
TEST(ParseFloat32, PlainNumbersRoundAsFromChars) {
    // The fixed seed makes every run test the same 200000 texts.
    std::mt19937 random(11);
    const auto digits = [&](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += static_cast<char>('0' + random() % 10);
        return text;
    };
    // Each text has an optional "-", 1 to 9 digits, a fraction two times in three, and an exponent
    // of 0 to 13 one time in four, e.g. "-42.07e+9".
    for (int i = 0; i < 200000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        text += digits(1 + static_cast<int>(random() % 9));
        // Built in steps: one expression trips a false -Wrestrict of g++ 12.
        if (random() % 3) {
            text += '.';
            text += digits(1 + static_cast<int>(random() % 9));
        }
        if (random() % 4 == 0) {
            text += random() % 2 ? 'E' : 'e';
            text += random() % 2 ? '-' : '+';
            text += std::to_string(random() % 14);
        }
        float expected;
        // std::from_chars is the reference, so it must accept every generated text first.
        const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_EQ(r.ec, std::errc()) << text;
        const char* p = text.data();
        float taken;
        // takePlainFloat32 must accept every such text and leave p at its end.
        ASSERT_TRUE(takePlainFloat32(p, text.data() + text.size(), taken)) << text;
        EXPECT_EQ(p, text.data() + text.size()) << text;
        const float parsed = parseFloat32(text).value();
        // memcmp compares bits, so a sign or last-bit difference that EXPECT_EQ on floats would
        // hide still fails here.
        EXPECT_EQ(std::memcmp(&taken, &expected, sizeof expected), 0) << text;
        EXPECT_EQ(std::memcmp(&parsed, &expected, sizeof expected), 0) << text;
    }
}

TEST(ParseInt32, RoundsHalfToEvenAndChecksTheRange) {
    // Halves round to the even neighbour in both directions. "2147483647.4" rounds down into
    // range. Empty and unreadable text give 0, not an empty optional.
    const std::pair<const char*, int32_t> cases[] = {
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"-3.5", -4},
        {"2.4999", 2},
        {"7", 7},
        {"", 0},
        {"x", 0},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483647.4", 2147483647},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(parseInt32(text).has_value());
        EXPECT_EQ(*parseInt32(text), value);
    }
    // "2147483647.5" rounds up to 2^31, which is past the range, as is "1e10".
    for (const char* text : {"2147483648", "-2147483649", "1e10", "2147483647.5"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseInt32(text).has_value());
    }
}

TEST(ParseNumber, VeryLongDigitRunsStayLinearAndCorrect) {
    // The final 1 sits 200001 places after the point, far below double precision, so the value
    // stays exactly 1.0.
    const std::string digits = "1." + std::string(200000, '0') + "1";
    EXPECT_EQ(parseNumber(digits), 1.0);
    // Five after 100000 zeros underflows the float to 0, as a tiny value does.
    EXPECT_EQ(*parseFloat32("0." + std::string(100000, '0') + "5"), 0.0f);
}

}  // namespace
}  // namespace qmc
