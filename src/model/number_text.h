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

std::string intText(int64_t value);
std::string floatText(float value);
std::string doubleText(double value);

}  // namespace qmc
