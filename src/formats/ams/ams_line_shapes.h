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
//
// The shapes are a shortcut, never needed: a new key or section starts with
// the general way alone, and gets a shape here only once its lines fill
// files big enough for the reading to show it.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <system_error>

#include "model/mesh_record.h"
#include "model/number_parse.h"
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

    // A number as the writers write it (takePlainFloat32).
    bool real(float& out) { return takePlainFloat32(p_, end_, out); }

    bool triple(std::array<int32_t, 3>& out) {
        return integer(out[0]) && blank() && integer(out[1]) && blank() && integer(out[2]);
    }

    bool vector(Vector3& out) { return real(out.x) && blank() && real(out.y) && blank() && real(out.z); }

private:
    const char* p_;
    const char* end_;
};

}  // namespace qmc::ams
