/*
 * Finds word n by walking the text: each pass cuts one word, strips one trailing ",", and skips
 * the run of separators before the next word.
 */
#include "model/words.h"

namespace qmc {

std::string_view getWord(std::string_view text, int n, char separator) {
    if (n == -1 || n < 1) return {};
    if (n == 1) return firstWord(text, separator);
    const char sep = separator == 0 ? ' ' : separator;
    std::string_view rest = text;
    for (int counter = 1;; ++counter) {
        const std::size_t pos = findSeparator(rest, sep);
        // When no separator is left, the rest is the last word, returned with any "," it has;
        // asking past it gives empty.
        if (pos == 0) return counter < n ? std::string_view{} : rest;
        std::string_view word = rest.substr(0, pos - 1);
        if (!word.empty() && word.back() == ',') word.remove_suffix(1);
        if (counter == n) return word;
        rest = skipSeparators(rest.substr(pos), sep);
    }
}

}  // namespace qmc
