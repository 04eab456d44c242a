// Number text: how every number is written to files, the debug output and
// messages. Locale-independent, always "." as the decimal point.
//
//   Int32   decimal digits, "-" when negative
//   Float32 at most 7 significant digits, like C's %.7G
//   double  at most 15 significant digits, like C's %.15G
// No trailing zeros, no point when whole, exponent form ("1E+07", "1E-05")
// when the decimal exponent is below -4 or reaches the digit count.
// Negative zero is written "0"; NaN and infinities "NAN", "INF", "-INF".
#pragma once

#include <cstdint>
#include <string>

namespace qmc {

// Longest text any of the writers below produce, with room to spare.
inline constexpr int kMaxNumberText = 32;

// Each writes into p (at least kMaxNumberText bytes) and returns the end.
char* writeInt(char* p, int64_t value);
char* writeFloat(char* p, float value);
char* writeDouble(char* p, double value);

// writeInt inline for the writers' loops, where most numbers are below 100
// (entry numbers, bone numbers) and a call per number costs more than the
// digits.
inline char* writeSmallFirst(char* p, int64_t value) {
    if (static_cast<uint64_t>(value) >= 100) return writeInt(p, value);
    if (value < 10) {
        *p = static_cast<char>('0' + value);
        return p + 1;
    }
    p[0] = static_cast<char>('0' + value / 10);
    p[1] = static_cast<char>('0' + value % 10);
    return p + 2;
}

std::string intText(int64_t value);
std::string floatText(float value);
std::string doubleText(double value);

}  // namespace qmc
