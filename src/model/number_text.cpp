/*
 * Turns integers, Float32 and doubles into text with std::to_chars in a caller's buffer; the
 * string forms wrap a stack buffer. Non-finite values and zero are written by hand before to_chars
 * is reached, and the exponent's "e" is raised to "E".
 */
#include "model/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace qmc {
namespace {

char* writeSpecial(char* p, double value) {
    const char* text = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    const std::size_t n = std::strlen(text);
    std::memcpy(p, text, n);
    return p + n;
}

template <class T>
char* writeGeneral(char* p, T value, int digits) {
    if (!std::isfinite(value)) return writeSpecial(p, static_cast<double>(value));
    if (value == 0) {  // also folds negative zero into "0"
        *p = '0';
        return p + 1;
    }
    // General format with 7 or 15 digits drops trailing zeros and switches to exponent form the
    // way %G does: 1e7f with 7 digits gives "1e+07", which the loop below turns into "1E+07".
    char* end = std::to_chars(p, p + kMaxNumberText, value, std::chars_format::general, digits).ptr;
    for (char* q = p; q != end; ++q)
        if (*q == 'e') *q = 'E';
    return end;
}

}  // namespace

char* writeInt(char* p, int64_t value) { return std::to_chars(p, p + kMaxNumberText, value).ptr; }
char* writeFloat(char* p, float value) { return writeGeneral(p, value, 7); }
char* writeDouble(char* p, double value) { return writeGeneral(p, value, 15); }

std::string intText(int64_t value) {
    char buf[kMaxNumberText];
    return std::string(buf, writeInt(buf, value));
}

std::string floatText(float value) {
    char buf[kMaxNumberText];
    return std::string(buf, writeFloat(buf, value));
}

std::string doubleText(double value) {
    char buf[kMaxNumberText];
    return std::string(buf, writeDouble(buf, value));
}

}  // namespace qmc
