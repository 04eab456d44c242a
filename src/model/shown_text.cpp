#include "model/shown_text.h"

namespace qmc {

std::string shownText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        shown += '\\';
        switch (byte) {
        case '\n': shown += 'n'; break;
        case '\r': shown += 'r'; break;
        case '\t': shown += 't'; break;
        default:
            shown += 'x';
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    return shown;
}

}  // namespace qmc
