// The lines that fill a big game mesh text file, read straight from the
// bytes instead of word by word (takeShapedLine in ams_lines.h): vertices,
// UV entries, weights ("N = 1 2 3") and a triangle's keys
// ("positionVertexNr = 1 2 3"), in the exact shape the writer and the game
// write them: one blank either side of the "=", one blank between numbers,
// nothing after the last, numbers plain ("-12", "0.25", "1.5E+07"). A line
// of any other shape, however close, goes the general way (applyLine),
// which also makes every failure's message; so a line means the same either
// way. Float32 values are those of number parsing: correctly rounded, bit
// for bit, whichever way they were read.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

#include "model/mesh_record.h"
#include "runtime/ascii.h"

namespace qmc::ams {

// A cursor over the line that starts at p (its leading blanks and tabs
// skipped) in text that ends at end. It takes the line's parts in turn,
// each step saying whether the text there has the expected shape; none
// reads past the line's end, so the line need not be found first.
class ShapedLine {
public:
    ShapedLine(const char* p, const char* end) : p_(p), end_(end) {}

    bool atEnd() const { return p_ == end_ || *p_ == '\n' || *p_ == '\r'; }
    char first() const { return p_ == end_ ? '\0' : *p_; }
    // Where the line ends once it has been taken.
    const char* position() const { return p_; }

    bool literal(std::string_view text) {
        if (static_cast<std::size_t>(end_ - p_) < text.size() || std::memcmp(p_, text.data(), text.size()) != 0)
            return false;
        p_ += text.size();
        return true;
    }

    bool blank() {
        if (p_ == end_ || *p_ != ' ') return false;
        ++p_;
        return true;
    }

    // "N = ": an entry's own number, which the reader does not use.
    bool entryHead() {
        const char* q = p_;
        while (q != end_ && isAsciiDigit(*q)) ++q;
        if (q == p_) return false;
        p_ = q;
        return literal(" = ");
    }

    // An optional "-" and one to nine digits: what plainDigits reads.
    bool integer(int32_t& out) {
        const bool negative = p_ != end_ && *p_ == '-';
        const char* q = p_ + (negative ? 1 : 0);
        const char* digits = q;
        int32_t n = 0;
        for (; q != end_ && isAsciiDigit(*q); ++q) {
            if (q - digits == 9) return false;
            n = n * 10 + (*q - '0');
        }
        if (q == digits) return false;
        out = negative ? -n : n;
        p_ = q;
        return true;
    }

    // An optional "-", digits, optionally "." and digits, optionally "E" or
    // "e", a sign and digits. A short value is one exact Float32 division or
    // multiplication of two exact Float32 values, so correctly rounded, as
    // std::from_chars rounds; anything longer is std::from_chars itself.
    bool real(float& out) {
        const char* begin = p_;
        const char* q = p_;
        const bool negative = q != end_ && *q == '-';
        if (negative) ++q;
        uint64_t mantissa = 0;
        const char* digits = q;
        for (; q != end_ && isAsciiDigit(*q); ++q) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
        if (q == digits) return false;
        int fraction = 0;
        if (q != end_ && *q == '.') {
            const char* after = ++q;
            for (; q != end_ && isAsciiDigit(*q); ++q) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
            if (q == after) return false;
            fraction = static_cast<int>(q - after);
        }
        const auto significant = q - digits - (fraction > 0 ? 1 : 0);
        int exponent = 0;
        if (q != end_ && (*q == 'E' || *q == 'e')) {
            ++q;
            const bool down = q != end_ && *q == '-';
            if (q != end_ && (*q == '-' || *q == '+')) ++q;
            const char* from = q;
            for (; q != end_ && isAsciiDigit(*q); ++q) {
                if (q - from == 4) return false;
                exponent = exponent * 10 + (*q - '0');
            }
            if (q == from) return false;
            if (down) exponent = -exponent;
        }
        const int power = exponent - fraction;
        if (significant <= 18 && mantissa <= (uint64_t{1} << 24) && power >= -10 && power <= 10) {
            // 10^10 < 2^24 * 2^10: every power here is exact in a Float32.
            static constexpr std::array<float, 11> kTens{1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                         1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
            const auto m = static_cast<float>(mantissa);
            const float v =
                power < 0 ? m / kTens[static_cast<std::size_t>(-power)] : m * kTens[static_cast<std::size_t>(power)];
            out = negative ? -v : v;
        } else {
            const auto result = std::from_chars(begin, q, out);
            if (result.ec != std::errc() || result.ptr != q) return false;
        }
        p_ = q;
        return true;
    }

    bool triple(std::array<int32_t, 3>& out) {
        return integer(out[0]) && blank() && integer(out[1]) && blank() && integer(out[2]);
    }

    bool vector(Vector3& out) { return real(out.x) && blank() && real(out.y) && blank() && real(out.z); }

private:
    const char* p_;
    const char* end_;
};

}  // namespace qmc::ams
