// The glTF vertices of a game mesh. A game triangle corner names a
// position, a normal and a texture vertex per UV set, each from an array of
// its own; a glTF vertex carries all of them at once. So every different
// combination of numbers that corners use becomes one glTF vertex, per
// primitive (one primitive per material, triangles in their game order).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/mesh_record.h"

namespace qmc {

struct GltfPrimitivePlan {
    int32_t material = -1;  // the game material number, -1 for triangles without a valid one
    bool points = false;    // positions no triangle uses, as loose points
    // For each vertex: its position number, normal number and texture
    // vertex number per texture triangle array (as stored, -1 for none).
    std::vector<int32_t> numbers;
    std::vector<uint32_t> indices;  // 3 per triangle
};

// Numbers per glTF vertex in GltfPrimitivePlan::numbers.
inline int numbersPerVertex(const MeshRecord& mesh) { return 2 + mesh.numTextureTriangleArrays(); }

// Triangles without a valid material first (as the OBJ export writes
// them), then each material that has triangles, then the loose points.
// Throws MeshError naming path when a triangle names a position vertex the
// mesh does not have: there is nothing to put at such a corner.
std::vector<GltfPrimitivePlan> planPrimitives(const MeshRecord& mesh, const std::string& path);

}  // namespace qmc
