// base64 data in glTF files (see gltf_base64.h).
#include "formats/gltf/core/gltf_base64.h"

#include <cstdint>

namespace qmc {

// Each character adds six bits to bits; four characters make 24 bits, written out as three bytes
// from the top. A single leftover character carries too few bits for a byte and is dropped.
std::string base64Decoded(std::string_view text, bool& valid) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    valid = true;
    for (const char c : text) {
        if (c == '=') break;
        const int v = value(c);
        if (v < 0) {
            valid = false;
            return {};
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count == 4) {
            out += static_cast<char>(bits >> 16);
            out += static_cast<char>(bits >> 8);
            out += static_cast<char>(bits);
            bits = 0;
            count = 0;
        }
    }
    // Two characters hold 12 bits, whose top 8 are one byte (shift 4); three hold 18 bits, giving
    // two bytes at shifts 10 and 2.
    if (count == 2) out += static_cast<char>(bits >> 4);
    if (count == 3) {
        out += static_cast<char>(bits >> 10);
        out += static_cast<char>(bits >> 2);
    }
    return out;
}

// For "data:text/plain;charset=x;base64,TEXT" the media type is "text/plain" (cut at its first
// ';') and the text is "TEXT", and both views point into uri. Only the first comma is looked for.
std::optional<Base64DataUri> base64DataUri(std::string_view uri) {
    constexpr std::string_view scheme = "data:", marker = ";base64";
    if (!uri.starts_with(scheme)) return std::nullopt;
    const std::size_t comma = uri.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    const std::string_view head = uri.substr(scheme.size(), comma - scheme.size());
    if (!head.ends_with(marker)) return std::nullopt;
    const std::string_view type = head.substr(0, head.size() - marker.size());
    return Base64DataUri{type.substr(0, type.find(';')), uri.substr(comma + 1)};
}

}  // namespace qmc
