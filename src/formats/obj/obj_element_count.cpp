#include "formats/obj/obj_element_count.h"

#include <cstdint>

#include "formats/common/file_bytes.h"

namespace qmc {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
// 1 for a blank or tab, else 0: arithmetic, not a branch.
unsigned blankBit(char c) { return static_cast<unsigned>(c == ' ') | static_cast<unsigned>(c == '\t'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Words of a face line after its keyword: a word starts at each byte that is
// not blank after one that is. Written without a carried state so that the
// compiler can vectorise it: face lines are most of a big file's bytes.
std::size_t wordsAfter(const char* p, const char* end) {
    const std::size_t n = static_cast<std::size_t>(end - p);
    if (n == 0) return 0;
    std::size_t starts = isBlank(p[0]) ? 0 : 1;
    for (std::size_t i = 1; i < n; ++i) starts += blankBit(p[i - 1]) & (1u - blankBit(p[i]));
    return starts;
}

}  // namespace

ObjCounts countObjElements(std::string_view text) {
    ObjCounts counts;
    LineCursor lines(text);
    std::string_view line;
    while (lines.next(line)) {
        const char* p = line.data();
        const char* end = p + line.size();
        while (p != end && isBlank(*p)) ++p;
        const char* keyword = p;
        while (p != end && !isBlank(*p)) ++p;
        const std::size_t length = static_cast<std::size_t>(p - keyword);
        if (length == 0 || length > 2) continue;
        const char first = lower(keyword[0]);
        if (length == 1 && first == 'f') {
            const std::size_t corners = wordsAfter(p, end);
            if (corners > 2) counts.triangles += corners - 2;
        } else if (first == 'v') {
            if (length == 1)
                ++counts.positions;
            else if (lower(keyword[1]) == 't')
                ++counts.textureVertices;
            else if (lower(keyword[1]) == 'n')
                ++counts.normals;
        }
    }
    return counts;
}

}  // namespace qmc
