// Word splitting shared by every text reader: one family, all on views,
// none allocating. Where they differ, on purpose:
//
//   getWord(text, n, sep)  word n by the game's own rule: a separator is one
//                          byte (0 = the blank), the tab always ends a word
//                          too; nothing is skipped before word 1, so a text
//                          that starts with a separator has an empty word 1;
//                          a word followed by a separator loses ONE trailing
//                          ",". The game mesh text reader's keys and values.
//   firstWord(text, sep)   getWord(text, 1, sep), inline: every line's keyword.
//   Words                  the blank- or tab-separated words in turn, runs of
//                          blanks skipped, a trailing "," KEPT (number parsing
//                          stops at it anyway): one pass where repeated getWord
//                          calls would rescan the line.
//   countWords(text)       how many words Words gives, without making them
//                          (the OBJ reader's count of a face's corners).
//   eachWord(text, use)    Words as a callback, for names split at blanks.
//   trimBlanks(text)       text without blanks and tabs around it.
//   restAfterKeyword(line) everything after word 1, trimmed: names and paths
//                          that may hold inner blanks ("usemtl Red Metal").
//
// Positions are 1-based, 0 meaning "not found".
#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/ascii.h"

namespace qmc {

// 1-based position of the first tab or separator character in text, 0 if none.
inline std::size_t findSeparator(std::string_view text, char separator = ' ') {
    const char sep = separator == 0 ? ' ' : separator;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == sep || c == '\t') return i + 1;
    }
    return 0;
}

// text without its leading run of blanks, tabs and separator characters.
inline std::string_view skipSeparators(std::string_view text, char separator = ' ') {
    const char sep = separator == 0 ? ' ' : separator;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == sep)) ++i;
    return text.substr(i);
}

// Word n (from 1) of text, or empty. n == -1 gives empty text. A word that a
// separator follows loses one trailing ",".
std::string_view getWord(std::string_view text, int n, char separator = ' ');

// The first word: the keyword of every line, so kept inline.
inline std::string_view firstWord(std::string_view text, char separator = ' ') {
    const std::size_t pos = findSeparator(text, separator);
    if (pos == 0) return text;
    std::string_view word = text.substr(0, pos - 1);
    if (!word.empty() && word.back() == ',') word.remove_suffix(1);
    return word;
}

// ASCII case-insensitive comparison; b must already be lower case.
inline bool equalsLower(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != lowerB[i]) return false;
    }
    return true;
}

// The blank- or tab-separated words of a line, one at a time, empty at the
// end: one pass where repeated getWord calls would rescan the line. Unlike
// getWord it keeps a trailing ",", which number parsing stops at anyway.
class Words {
public:
    explicit Words(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}
    std::string_view next() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
        const char* begin = p_;
        while (p_ != end_ && *p_ != ' ' && *p_ != '\t') ++p_;
        return {begin, static_cast<std::size_t>(p_ - begin)};
    }

private:
    const char* p_;
    const char* end_;
};

// The number of words Words would give. Written without a carried state so
// that the compiler can vectorise it: face lines are most of a big OBJ
// file's bytes.
inline std::size_t countWords(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned>(c == ' ') | static_cast<unsigned>(c == '\t'); };
    const std::size_t n = text.size();
    if (n == 0) return 0;
    std::size_t starts = 1u - blank(text[0]);
    for (std::size_t i = 1; i < n; ++i) starts += blank(text[i - 1]) & (1u - blank(text[i]));
    return starts;
}

// Calls use with each blank- or tab-separated word of text, in order.
template <class Use>
void eachWord(std::string_view text, Use use) {
    Words words(text);
    for (std::string_view word = words.next(); !word.empty(); word = words.next()) use(word);
}

inline std::string_view trimBlanks(std::string_view text) {
    text = skipSeparators(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

inline std::string_view restAfterKeyword(std::string_view line) {
    const std::size_t pos = findSeparator(line);
    return pos == 0 ? std::string_view{} : trimBlanks(line.substr(pos));
}

}  // namespace qmc
