#include "model/words.h"

#include <cstring>

namespace qmc {
namespace {

char effective(char separator) { return separator == 0 ? ' ' : separator; }

}  // namespace

std::size_t findSeparator(std::string_view text, char separator) {
    const char sep = effective(separator);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == sep || c == '\t') return i + 1;
    }
    return 0;
}

std::string_view skipSeparators(std::string_view text, char separator) {
    const char sep = effective(separator);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == sep)) ++i;
    return text.substr(i);
}

std::string_view getWord(std::string_view text, int n, char separator) {
    if (n == -1 || n < 1) return {};
    if (n == 1) {  // the keyword of every line: no loop over words needed
        const std::size_t pos = findSeparator(text, separator);
        if (pos == 0) return text;
        std::string_view word = text.substr(0, pos - 1);
        if (!word.empty() && word.back() == ',') word.remove_suffix(1);
        return word;
    }
    const char sep = effective(separator);
    std::string_view rest = text;
    for (int counter = 1;; ++counter) {
        const std::size_t pos = findSeparator(rest, sep);
        if (pos == 0) return counter < n ? std::string_view{} : rest;
        std::string_view word = rest.substr(0, pos - 1);
        if (!word.empty() && word.back() == ',') word.remove_suffix(1);
        if (counter == n) return word;
        rest = skipSeparators(rest.substr(pos), sep);
    }
}

bool equalsLower(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerB[i]) return false;
    }
    return true;
}

}  // namespace qmc
