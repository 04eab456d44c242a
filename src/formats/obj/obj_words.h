// Word helpers the OBJ and MTL readers share on top of getWord. Lines reach
// them already unindented; names and paths may hold inner blanks.
#pragma once

#include <string_view>

#include "model/words.h"

namespace qmc {

// text without leading and trailing blanks and tabs.
inline std::string_view trimBlanks(std::string_view text) {
    text = skipSeparators(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Everything after the line's first word, trimmed: "usemtl Red Metal" gives "Red Metal".
inline std::string_view restAfterKeyword(std::string_view line) {
    const std::size_t pos = findSeparator(line);
    return pos == 0 ? std::string_view{} : trimBlanks(line.substr(pos));
}

// Calls use with each blank- or tab-separated word of text, in order.
template <class Use>
void eachWord(std::string_view text, Use use) {
    text = skipSeparators(text);
    while (!text.empty()) {
        const std::size_t end = findSeparator(text);
        use(text.substr(0, end == 0 ? text.size() : end - 1));
        text = end == 0 ? std::string_view{} : skipSeparators(text.substr(end));
    }
}

}  // namespace qmc
