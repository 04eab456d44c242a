// Number parsing: how every number is read from text, whatever the locale.
//
// The number at the start of the text is taken: blanks, tabs and line feeds
// anywhere are ignored; an optional sign, digits, one ".", an optional
// exponent ("E", "e", "D" or "d", sign, digits); reading stops at the first
// character that cannot continue the number. "&H" and "&O" introduce
// hexadecimal and octal digits. No number at all reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/ascii.h"

namespace qmc {

// The value as a double; +-infinity when beyond the double range.
double parseNumber(std::string_view text);

// Correctly rounded to the nearest Float32 (tiny values go to zero);
// nullopt when the magnitude is beyond the Float32 range.
std::optional<float> parseFloat32(std::string_view text);

// Rounded half to even; nullopt when the result is outside the Int32 range.
std::optional<int32_t> parseInt32Text(std::string_view text);

// The same. Up to nine plain digits, the element numbers that fill the
// text files, are read here without a call.
inline std::optional<int32_t> parseInt32(std::string_view text) {
    if (const int32_t n = plainDigits(text); n >= 0) return n;
    return parseInt32Text(text);
}

}  // namespace qmc
