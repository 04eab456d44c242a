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
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerB[i]) return false;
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

}  // namespace qmc
