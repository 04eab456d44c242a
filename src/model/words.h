// Word splitting shared by every text reader.
//
// A separator is one byte; 0 stands for the blank. The tab always ends a
// word too. Positions are 1-based, 0 meaning "not found". Nothing is
// skipped before word 1, so a text that starts with a separator has an
// empty word 1 (callers that want the first visible word skip first).
// All three work on views and never allocate.
#pragma once

#include <cstddef>
#include <string_view>

namespace qmc {

// 1-based position of the first tab or separator character in text, 0 if none.
std::size_t findSeparator(std::string_view text, char separator = ' ');

// text without its leading run of blanks, tabs and separator characters.
std::string_view skipSeparators(std::string_view text, char separator = ' ');

// Word n (from 1) of text, or empty. n == -1 gives empty text. A word that a
// separator follows loses one trailing ",".
std::string_view getWord(std::string_view text, int n, char separator = ' ');

// ASCII case-insensitive comparison; b must already be lower case.
bool equalsLower(std::string_view a, std::string_view lowerB);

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

}  // namespace qmc
