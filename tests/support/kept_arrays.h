// What a text reader gives when it keeps only some of the big arrays: the
// whole reading's mesh with the others emptied (its UV sets stay, without
// their entries).
#pragma once

#include "model/mesh_summary.h"

namespace qmc::test {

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

}  // namespace qmc::test
