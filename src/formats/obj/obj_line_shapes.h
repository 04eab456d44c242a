// The lines that fill a big OBJ file, read straight from their bytes
// instead of word by word (takeShapedObjLine and countShapedObjLine in
// obj_keywords.h): "v", "vt" and "vn" lines of plain numbers
// (takePlainFloat32), and face lines whose corners are "p", "p/t", "p//n" or
// "p/t/n", each part one to nine plain digits or empty. Blanks and tabs
// separate words as they do word by word. A line of any other shape,
// however close (a sign, a tenth digit, a fourth part, a "D" exponent, a
// number beyond Float32, a missing coordinate), goes the general way
// (classifyObjLine, parseObjLine), which also makes every failure's
// message; so a line means the same either way. Nothing here reads past the
// line's end, so the line need not be found first.
//
// The shapes are a shortcut, never needed: a new keyword starts with the
// general way alone (obj_keywords.cpp), and gets a shape here only once its
// lines fill files big enough for the reading to show it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/obj/obj_keywords.h"
#include "model/number_parse.h"
#include "runtime/ascii.h"

namespace qmc::obj {

inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

inline bool endsLine(const char* p, const char* end) { return p == end || *p == '\n' || *p == '\r'; }

// A word ends at a blank or at the line's end.
inline bool endsWord(const char* p, const char* end) { return endsLine(p, end) || isBlank(*p); }

inline const char* skipBlanks(const char* p, const char* end) {
    while (p != end && isBlank(*p)) ++p;
    return p;
}

// The keyword of the line at p (its indentation skipped) when it is one of
// the keywords of shaped lines, with p moved past it; ObjKeyword::ignored,
// p left as it was, for every other line. Agrees with classifyObjLine: the
// keyword is the first word, in any letter case.
inline ObjKeyword shapedKeyword(const char*& p, const char* end) {
    const char* q = skipBlanks(p, end);
    if (q == end) return ObjKeyword::ignored;
    const char first = asciiLower(*q);
    if (first != 'v' && first != 'f') return ObjKeyword::ignored;
    ++q;
    ObjKeyword keyword = first == 'f' ? ObjKeyword::face : ObjKeyword::position;
    if (first == 'v' && q != end && !isBlank(*q)) {
        const char second = asciiLower(*q++);
        if (second == 't')
            keyword = ObjKeyword::textureVertex;
        else if (second == 'n')
            keyword = ObjKeyword::normal;
        else
            return ObjKeyword::ignored;
    }
    if (q == end || !isBlank(*q)) return ObjKeyword::ignored;
    p = q;
    return keyword;
}

// The number of words from p, which follows a blank, to the line's end,
// and that end. Eight bytes a step, the way findLineEnd looks for the end:
// face lines are most of a big file's bytes.
inline const char* countWordsToLineEnd(const char* p, const char* end, std::size_t& words) {
    bool blankBefore = true;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kOnes = 0x0101010101010101u, kLow7 = 0x7F7F7F7F7F7F7F7Fu, kHigh = ~kLow7;
        // The high bit of each byte of x that is zero, and of no other.
        auto zeroBytes = [](uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); };
        // How many bytes hold their high bit: a multiplication adds them up in
        // the top byte (the baseline x86-64 has no popcount instruction).
        auto highBits = [](uint64_t m) { return static_cast<std::size_t>(((m >> 7) * kOnes) >> 56); };
        uint64_t before = 0x80;  // the high bit of the byte before the first, when it is a blank
        while (end - p >= 8) {
            uint64_t x;
            std::memcpy(&x, p, 8);
            // Tabs and line ends are looked for only among the bytes below
            // 0x20, which most steps of a face line have none of.
            const uint64_t controls = ~(((x & kLow7) + kOnes * (0x80 - 0x20)) | x) & kHigh;
            uint64_t blanks = zeroBytes(x ^ (kOnes * ' '));
            uint64_t ends = 0;
            if (controls != 0) {
                blanks |= zeroBytes(x ^ (kOnes * '\t'));
                ends = zeroBytes(x ^ (kOnes * '\n')) | zeroBytes(x ^ (kOnes * '\r'));
            }
            uint64_t starts = ~blanks & kHigh & ((blanks << 8) | before);
            if (ends != 0) {
                starts &= (ends & (0 - ends)) - 1;  // only the bytes before the end
                words += highBits(starts);
                return p + (std::countr_zero(ends) >> 3);
            }
            words += highBits(starts);
            before = blanks >> 56;
            p += 8;
        }
        blankBefore = before != 0;
    }
    for (; !endsLine(p, end); ++p) {
        const bool blank = isBlank(*p);
        words += static_cast<std::size_t>(!blank && blankBefore);
        blankBefore = blank;
    }
    return p;
}

// A number of a face corner as the general rule stores it: one to nine
// plain digits n give n - 1 (0 gives none), an empty part none. False for
// any other part (a sign, a tenth digit, any other byte). Moves p past it.
inline bool elementNumber(const char*& p, const char* end, int32_t& number) {
    const char* q = p;
    uint64_t n = 0;  // ten digits and more are refused below; until then no overflow
    for (; q != end; ++q) {
        const auto digit = static_cast<unsigned>(static_cast<unsigned char>(*q)) - '0';
        if (digit > 9) break;
        n = n * 10 + digit;
    }
    if (q - p > 9) return false;
    number = static_cast<int32_t>(n) - 1;  // 0 and an empty part both give none (-1)
    p = q;
    return true;
}

// A face corner of the usual shape: up to three parts split at "/", the
// last followed by the word's end. Moves p past it.
inline bool corner(const char*& p, const char* end, int32_t (&number)[3]) {
    for (int i = 0; i < 3; ++i) {
        if (!elementNumber(p, end, number[i])) return false;
        if (endsWord(p, end)) {
            for (++i; i < 3; ++i) number[i] = -1;
            return true;
        }
        if (*p != '/') return false;
        ++p;
    }
    return false;  // a fourth part
}

// A word that is a plain number (takePlainFloat32), after blanks. Moves p
// past it.
inline bool real(const char*& p, const char* end, float& value) {
    const char* q = skipBlanks(p, end);
    if (!takePlainFloat32(q, end, value) || !endsWord(q, end)) return false;
    p = q;
    return true;
}

}  // namespace qmc::obj
