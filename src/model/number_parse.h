// Number parsing: how every number is read from text, whatever the locale.
//
// The number at the start of the text is taken: blanks, tabs and line feeds
// anywhere are ignored; an optional sign, digits, one ".", an optional
// exponent ("E", "e", "D" or "d", sign, digits); reading stops at the first
// character that cannot continue the number. "&H" and "&O" introduce
// hexadecimal and octal digits. No number at all reads as 0.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

#include "runtime/ascii.h"

namespace qmc {

// The value as a double; +-infinity when beyond the double range.
double parseNumber(std::string_view text);

// Correctly rounded to the nearest Float32 (tiny values go to zero);
// nullopt when the magnitude is beyond the Float32 range.
std::optional<float> parseFloat32(std::string_view text);

// Whether the rule above reads the whole text as one number, blanks aside:
// false for text without a number ("abc", "", "&H") and for text with
// anything left after its number ("12abc", "12.5p", "1e"). Such text still
// reads as the number it starts with (or 0); this only tells that it did not
// say that number alone.
bool readsWhole(std::string_view text);

// Rounded half to even; nullopt when the result is outside the Int32 range.
std::optional<int32_t> parseInt32Text(std::string_view text);

// The same. Up to nine plain digits, the element numbers that fill the
// text files, are read here without a call.
inline std::optional<int32_t> parseInt32(std::string_view text) {
    if (const int32_t n = plainDigits(text); n >= 0) return n;
    return parseInt32Text(text);
}

// The plain decimal number at p, in the form the writers write and most
// files hold: an optional "-", digits, optionally "." and digits, optionally
// "E" or "e", a sign and up to four digits. On success p is moved past it
// and value is what parseFloat32 gives for it; false (p left as it was) for
// text of any other form and for magnitudes beyond Float32, which the rules
// above then settle. A short value (at most 2^24 as a whole number, a power
// of ten within 10 either way) is one exact Float32 multiplication or
// division of two exact Float32 values, so correctly rounded, as
// std::from_chars rounds; a longer one is std::from_chars itself. Inline:
// the readers call it for every coordinate.
inline bool takePlainFloat32(const char*& p, const char* end, float& value) {
    const char* q = p;
    const bool negative = q != end && *q == '-';
    if (negative) ++q;
    uint64_t mantissa = 0;
    const char* digits = q;
    for (; q != end && isAsciiDigit(*q); ++q) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
    if (q == digits) return false;
    int fraction = 0;
    if (q != end && *q == '.') {
        const char* after = ++q;
        for (; q != end && isAsciiDigit(*q); ++q) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
        if (q == after) return false;
        fraction = static_cast<int>(q - after);
    }
    const auto significant = q - digits - (fraction > 0 ? 1 : 0);
    int exponent = 0;
    if (q != end && (*q == 'E' || *q == 'e')) {
        ++q;
        const bool down = q != end && *q == '-';
        if (q != end && (*q == '-' || *q == '+')) ++q;
        const char* from = q;
        for (; q != end && isAsciiDigit(*q); ++q) {
            if (q - from == 4) return false;
            exponent = exponent * 10 + (*q - '0');
        }
        if (q == from) return false;
        if (down) exponent = -exponent;
    }
    const int power = exponent - fraction;
    if (significant <= 18 && mantissa <= (uint64_t{1} << 24) && power >= -10 && power <= 10) {
        // 10^10 = 2^10 * 5^10 and 5^10 < 2^24: every power here is exact in a Float32.
        static constexpr std::array<float, 11> kTens{1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
        const auto m = static_cast<float>(mantissa);
        const float v =
            power < 0 ? m / kTens[static_cast<std::size_t>(-power)] : m * kTens[static_cast<std::size_t>(power)];
        value = negative ? -v : v;
    } else {
        const auto result = std::from_chars(p, q, value);
        if (result.ec != std::errc() || result.ptr != q) return false;
    }
    p = q;
    return true;
}

}  // namespace qmc
