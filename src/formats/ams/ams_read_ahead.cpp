#include "formats/ams/ams_read_ahead.h"

#include <string>

#include "formats/common/line_cursor.h"

namespace qmc::ams {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ReadAhead::read(std::string_view text, const Place& place, bool shapes) {
    positions.clear();
    normals.clear();
    textureVertices.clear();
    textureTriangles.clear();
    triangles.clear();
    weightLists.clear();
    start = end = place;
    lines = 0;
    bytes = walkAmsLines(text, end, lines, *this, shapes);
}

int depthSuggestedAt(std::string_view block, std::size_t at) {
    int tabs = 0;
    while (at < block.size() && block[at] == '\t') ++at, ++tabs;
    return tabs;
}

Cut cutNearMiddle(std::string_view block) {
    // Lines of two tabs and a digit are vertices and the headings of
    // triangles and weight lists: a half that starts there starts an element
    // of its own. UV sets have only their entries, three tabs deep.
    constexpr std::size_t kLookAhead = 4096;
    const std::size_t first = lineStartAfter(block, block.size() / 2);
    std::size_t deeper = std::string_view::npos;
    for (std::size_t at = first; at < block.size() && at - first < kLookAhead; at = lineStartAfter(block, at)) {
        const int tabs = depthSuggestedAt(block, at);
        const std::size_t after = at + static_cast<std::size_t>(tabs);
        if (after >= block.size() || !isDigit(block[after])) continue;
        if (tabs == 2) return {at, 2};
        if (tabs == 3 && deeper == std::string_view::npos) deeper = at;
    }
    if (deeper != std::string_view::npos) return {deeper, 3};
    return {std::string_view::npos, 0};
}

}  // namespace qmc::ams
