// Walking text line by line, the way every text reader takes its lines:
// CR LF, LF alone and CR alone all end a line, mixed in one text.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qmc {

// The first CR or LF in [p, end), or end. Eight bytes a step: lines of text
// meshes are short, and one pass for both bytes beats a search for each.
inline const char* findLineEnd(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101u, kLow7 = 0x7F7F7F7F7F7F7F7Fu;
        // The high bit of each byte of x that is zero, and of no other.
        auto zeroBytes = [](uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); };
        while (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            const uint64_t hits = zeroBytes(word ^ (kOnes * '\n')) | zeroBytes(word ^ (kOnes * '\r'));
            if (hits != 0) return p + (std::countr_zero(hits) >> 3);
            p += 8;
        }
    }
    while (p != end && *p != '\n' && *p != '\r') ++p;
    return p;
}

// Past the line end at stop (CR LF, LF or CR), or end when stop is end.
inline const char* pastLineEnd(const char* stop, const char* end) {
    if (stop == end) return end;
    if (*stop == '\r' && stop + 1 != end && stop[1] == '\n') return stop + 2;
    return stop + 1;
}

// The start of the line after the one that holds position at (text's size
// when that line is the last).
inline std::size_t lineStartAfter(std::string_view text, std::size_t at) {
    const char* end = text.data() + text.size();
    return static_cast<std::size_t>(pastLineEnd(findLineEnd(text.data() + at, end), end) - text.data());
}

// Walks text line by line. CR LF, LF alone and CR alone all end a line,
// mixed in one text; a last line without an end is still a line.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : end_(text.data() + text.size()), p_(text.data()) {}

    bool next(std::string_view& line) {
        if (p_ == end_) return false;
        const char* stop = findLineEnd(p_, end_);
        line = std::string_view(p_, static_cast<std::size_t>(stop - p_));
        p_ = pastLineEnd(stop, end_);
        ++lineNumber_;
        return true;
    }

    // 1-based number of the line last returned.
    std::size_t lineNumber() const { return lineNumber_; }

private:
    const char* end_;
    const char* p_;
    std::size_t lineNumber_ = 0;
};

}  // namespace qmc
