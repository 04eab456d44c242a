// ASCII rules every text reader shares. Text is the game's single-byte code
// page; bytes above 0x7F are never letters or digits here, so a name's
// accented letters compare exactly, whatever the system's locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace qmc {

inline bool isAsciiDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// a and b equal but for the letter case of A–Z.
inline bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

// The value of one to nine plain decimal digits, or -1 when text is empty,
// longer, or holds anything else. Element numbers and whole numbers fill
// the big text files: this reads them without the number parser (nine
// digits always fit an Int32); everything else goes through it.
inline int32_t plainDigits(std::string_view text) {
    if (text.empty() || text.size() > 9) return -1;
    int32_t n = 0;
    for (const char c : text) {
        if (!isAsciiDigit(c)) return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace qmc
