// A run of whole OBJ lines, the piece of work the OBJ reader hands to each of
// its threads in both of its passes over the file: first counted (what the
// lines make, without parsing a number), then parsed straight into the places
// of the mesh's arrays that the counts set aside for it.
//
// What needs the lines before the run is settled from the counts alone
// (relative face numbers) or left for the reader to settle in file order (the
// material of each face, the libraries: kept as events).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/mesh_record.h"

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

struct ObjRunTarget {
    Vector3* positions = nullptr;
    TextureVertex* textureVertices = nullptr;
    Vector3* normals = nullptr;
    Triangle* triangles = nullptr;  // materialNr is left to the reader
    TextureTriangle* textureTriangles = nullptr;
    ObjCounts room;    // what counting found in the run: the run writes no more
    ObjCounts before;  // what the file made before the run: relative face numbers
                       // count back from here
    std::string path;  // of the file, for failures
};

struct ObjRun {
    // A "usemtl" or "mtllib" line, with the number of the run's triangles
    // that come before it.
    struct Event {
        std::size_t trianglesBefore;
        bool library;
        std::string text;  // the material name or the library names
    };

    std::vector<Event> events;
    ObjCounts made;
    std::size_t lines = 0;
    // The first failure: its line within the run (from 1) and what is wrong.
    std::optional<std::pair<std::size_t, std::string>> failure;
    // The text makes more than there is room for: it is not the text that
    // was counted.
    bool overflow = false;
};

// What the lines of text (whole lines) make, as parseObjRun makes it.
// Without shapedLines every line goes the general way, which tests compare
// the lines of the usual shapes with (obj_line_shapes.h).
ObjCounts countObjElements(std::string_view text, bool shapedLines = true);

// Parses text (whole lines) into target. Stops at the first number beyond its
// field's range (run.failure) or when the room runs out (run.overflow).
ObjRun parseObjRun(std::string_view text, const ObjRunTarget& target, bool shapedLines = true);

}  // namespace qmc
