/*
 * Escapes control bytes so that text from files and command lines can be shown without driving a
 * terminal or forging a line. shownPath and shownMessage both build on shownText: the first caps
 * the length, the second keeps CR and CR LF breaks raw between escaped runs.
 */
#include "model/shown_text.h"

namespace qmc {

std::string shownText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // DEL (0x7F) is the only byte from 0x20 up that gets escaped, so bytes 0x80 and above pass
        // unchanged.
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        shown += '\\';
        switch (byte) {
        case '\n':
            shown += 'n';
            break;
        case '\r':
            shown += 'r';
            break;
        case '\t':
            shown += 't';
            break;
        default:
            shown += 'x';
            // The high and low nibbles pick the two hex digits: ESC (0x1B) gives kHex[1] and
            // kHex[11], that is "\x1B".
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    return shown;
}

std::string shownPath(std::string_view path) {
    constexpr std::size_t kLongestPath = 4096;
    if (path.size() <= kLongestPath) return shownText(path);
    return shownText(path.substr(0, kLongestPath)) + "...";
}

std::string shownMessage(std::string_view text) {
    std::string shown;
    std::size_t from = 0;
    // The loop runs to i == size so that the run after the last break is flushed too: "a\r\nb"
    // gives "a", a raw CR LF, then "b".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\r') continue;
        shown += shownText(text.substr(from, i - from));
        if (i == text.size()) break;
        const bool crlf = i + 1 < text.size() && text[i + 1] == '\n';
        shown += crlf ? "\r\n" : "\r";
        if (crlf) ++i;
        from = i + 1;
    }
    return shown;
}

}  // namespace qmc
