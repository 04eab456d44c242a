/*
 * Tests the text forms of numbers. A float is shown with 7 significant digits, a double with 15,
 * and an int in full. Trailing zeros are dropped, negative zero shows as "0", and infinities and
 * NaN are spelled INF, -INF and NAN. The output must not change while a comma locale is in force.
 */
#include "model/number_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "support/comma_locale.h"

namespace qmc {
namespace {

struct FloatCase {
    float value;
    const char* text;
};

// The exponent form begins once the exponent reaches 7 or drops below -4. For example, 12345678
// rounds to 7 digits as "1.234568E+07", and 0.00001 shows as "1E-05", with at least two exponent
// digits.
const FloatCase kFloatCases[] = {
    {0.1f, "0.1"},
    {1.0f / 3.0f, "0.3333333"},
    {-2.25f, "-2.25"},
    {1e7f, "1E+07"},
    {-0.0f, "0"},
    {0.0f, "0"},
    {1.0f, "1"},
    {0.5f, "0.5"},
    {0.12345678f, "0.1234568"},
    {1234567.0f, "1234567"},
    {12345678.0f, "1.234568E+07"},
    {1.5e7f, "1.5E+07"},
    {0.0001f, "0.0001"},
    {0.00001f, "1E-05"},
    {-123.456f, "-123.456"},
    {std::numeric_limits<float>::infinity(), "INF"},
    {-std::numeric_limits<float>::infinity(), "-INF"},
    {std::numeric_limits<float>::quiet_NaN(), "NAN"},
};

TEST(NumberText, Float32LikeSevenDigitG) {
    for (const auto& c : kFloatCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(floatText(c.value), c.text);
    }
}

TEST(NumberText, SameTextWhileACommaLocaleIsInForce) {
    test::CommaLocale comma;
    for (const auto& c : kFloatCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(floatText(c.value), c.text);
    }
    EXPECT_EQ(doubleText(1.5), "1.5");
    EXPECT_EQ(intText(-1234567), "-1234567");
}

TEST(NumberText, DoubleUsesFifteenDigits) {
    EXPECT_EQ(doubleText(0.1), "0.1");
    // At 15 digits, the float 0.1 widened to double shows its stored error.
    EXPECT_EQ(doubleText(static_cast<double>(0.1f)), "0.100000001490116");
    EXPECT_EQ(doubleText(15000000.0), "15000000");
    EXPECT_EQ(doubleText(1e15), "1E+15");
    EXPECT_EQ(doubleText(-0.0), "0");
}

TEST(NumberText, Integers) {
    EXPECT_EQ(intText(0), "0");
    EXPECT_EQ(intText(-1), "-1");
    EXPECT_EQ(intText(2147483647), "2147483647");
    // -2147483648LL keeps the literal from being negating an unsigned or overflowing value before
    // intText sees it.
    EXPECT_EQ(intText(-2147483648LL), "-2147483648");
}

}  // namespace
}  // namespace qmc
