// How many elements a run of OBJ lines makes, found without parsing a
// number: the OBJ reader counts a whole file first so that it can size the
// mesh's arrays once and let its threads write straight into them.
#pragma once

#include <cstddef>
#include <string_view>

namespace qmc {

struct ObjCounts {
    std::size_t positions = 0;
    std::size_t textureVertices = 0;
    std::size_t normals = 0;
    std::size_t triangles = 0;  // a face of n corners makes n - 2

    ObjCounts& operator+=(const ObjCounts& o) {
        positions += o.positions;
        textureVertices += o.textureVertices;
        normals += o.normals;
        triangles += o.triangles;
        return *this;
    }
    friend bool operator==(const ObjCounts&, const ObjCounts&) = default;
};

// Counts what parseObjRun makes of the same text (whole lines): a "v", "vt"
// and "vn" line one element each, an "f" line one triangle per corner past
// the second.
ObjCounts countObjElements(std::string_view text);

}  // namespace qmc
