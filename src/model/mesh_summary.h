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
    // take-over uses of its source. The other big arrays stay empty (see
    // keptArrays).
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

// What a reader that keeps `arrays` gives of a file whose whole reading
// gives mesh: the arrays not kept are empty; the UV sets stay, without
// their entries.
inline MeshRecord keptArrays(MeshRecord mesh, MeshArrays arrays) {
    if (arrays == MeshArrays::all) return mesh;
    for (TextureVertexArray& set : mesh.textureVertexArrays) set.entries.clear();
    for (TextureTriangleArray& set : mesh.textureTriangleArrays) set.entries.clear();
    mesh.normalVertices.clear();
    mesh.triangles.clear();
    if (arrays == MeshArrays::none) {
        mesh.positionVertices.clear();
        mesh.boneWeights.clear();
    }
    return mesh;
}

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
