// Looks a mesh over for what the game may choke on: numbers that point past
// the arrays they index, broken weights, coordinates that are not finite,
// triangles without area and names no writer can put on a line. Nothing is
// changed and nothing thrown: a finding is for the modder to judge.
//
// Element numbers in findings are 1-based, as the program shows elements to
// users: triangle 1 is triangles[0], vertex 1 is positionVertices[0] (and
// its weight list boneWeights.of(0)), likewise normals, texture vertices and
// materials. Bones are the exception: they keep the number the game's files
// and "info" give them, from 0, since weight lists name them by it.
//
// One pass over each array: linear in the mesh size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/mesh_record.h"

namespace qmc {

enum class FindingKind {
    // Triangles (each counted once per kind).
    positionNumberOutOfRange,  // -1 too: a corner needs a position
    normalNumberOutOfRange,    // -1 on all three corners is a triangle without normals and fine;
                               // a -1 beside real numbers is not, since the text form can only
                               // leave out a whole triangle's normals
    textureNumberOutOfRange,   // per UV set; -1 too: unlike normals, the text form cannot leave them out
    textureTriangleMissing,    // per UV set: its texture triangle array is shorter than the triangle list
    materialNumberOutOfRange,  // the OBJ writer keeps these as a group of their own; the game may not
    degenerateTriangle,        // two corners with one position number, or an exactly zero cross product
                               // of the edges (b - a) x (c - a) in double arithmetic
    // Vertices, by their weight lists.
    boneNumberOutOfRange,
    deletedBone,      // a weight for a bone with an empty name
    weightSumNotOne,  // |sum - 1| > 1e-3; in a mesh with weight lists, a vertex with an empty list (or
                      // none) counts as sum 0: no bone would move it
    tooManyWeights,   // more than 4
    // Coordinates that are NaN or infinite.
    positionNotFinite,
    normalNotFinite,
    textureVertexNotFinite,  // per UV set
    // Text the writers refuse (see isWritableText).
    materialNameNotWritable,  // the name, texture or class name
    boneNameNotWritable,      // numbered from 0
};

// How many element numbers a finding lists.
inline constexpr std::size_t kListedElements = 5;

struct MeshFinding {
    FindingKind kind{};
    int32_t uvSet = 0;                       // 1-based for the per-UV-set kinds, else 0
    std::size_t count = 0;                   // elements with this finding
    std::vector<std::size_t> firstElements;  // the first kListedElements of them, ascending
    friend bool operator==(const MeshFinding&, const MeshFinding&) = default;
};

// At most one finding per kind (per kind and UV set for the per-set kinds),
// in the order of FindingKind and then of the sets; empty when the mesh is
// clean. UV set k is whichever of textureVertexArrays[k-1] and
// textureTriangleArrays[k-1] exists, the missing one counting as empty.
std::vector<MeshFinding> checkMesh(const MeshRecord& mesh);

// One line per finding, e.g.
// "3 triangles have a position number out of range: 1, 7, 9, ..." (the
// "..." when more than kListedElements have it). Empty when findings is.
std::vector<std::string> findingLines(const std::vector<MeshFinding>& findings);

// One line for a debug box: "Check: no findings", or "Check: 2 kinds of
// findings (12 triangles with a position number out of range, 3 vertices
// with more than 4 weights)".
std::string findingSummary(const std::vector<MeshFinding>& findings);

}  // namespace qmc
