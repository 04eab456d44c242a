// What a reader keeps of a mesh file's big arrays, and what is left of a
// mesh read for its counts alone.
//
// Whatever a reader keeps, it reads and checks every line or byte of the
// file the same way: the same debug lines, messages and failures. Only the
// memory differs, and on a big mesh the memory is most of the time: fresh
// pages cost more to clear than the file costs to read.
#pragma once

#include <cstdint>
#include <utility>

#include "model/mesh_record.h"

namespace qmc {

enum class MeshArrays {
    all,
    // The positions, the weight lists and the bone names: what the bone
    // take-over uses of its source. The other arrays stay empty.
    forBones,
    // None of the big arrays (positions, weight lists, UV sets' entries,
    // normals, triangles): their counts are kept in a MeshSummary.
    none,
};

// A mesh read with MeshArrays::none: everything but the big arrays, whose
// element counts come beside it.
struct MeshSummary {
    MeshRecord rest;
    int32_t positionVertices = 0;
    int32_t triangles = 0;
    int32_t boneWeights = 0;  // weight lists
};

// The summary of a mesh read whole (the arrays stay in rest).
inline MeshSummary summaryOf(MeshRecord mesh) {
    MeshSummary s;
    s.positionVertices = mesh.numPositionVertices();
    s.triangles = mesh.numTriangles();
    s.boneWeights = mesh.numBoneWeights();
    s.rest = std::move(mesh);
    return s;
}

}  // namespace qmc
