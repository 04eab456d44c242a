// The way back for a file an editor wrote: the game mesh from the glTF
// content alone.
//
// glTF vertices carry position, normal and texture coordinates together,
// so an editor splits a vertex wherever its normal or UV differs between
// faces (at seams). Split vertices with the same position and the same
// weights become one game position again; a vertex the user moved, or
// gave weights of its own, stays apart. Normals and texture coordinates
// become entries of their own arrays, one per different value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/common/read_budget.h"
#include "formats/gltf/core/gltf_accessor.h"
#include "formats/gltf/read/gltf_scene.h"
#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

// Fills the geometry of out from the primitives of the scene's instances,
// in order, each vertex where the scene shows it at rest (gltf_skinning.h).
// boneOfJoint gives the game number of each scene joint. A mesh without a
// skin below a joint takes that joint's bone with weight 1. Triangles get their glTF
// material's number (-1 without one) and smoothing group 0. Throws
// MeshError naming data.path for a primitive without positions, attributes
// of different lengths, an index or joint out of range, a number that is
// not finite (in an accessor, or made by a node's transform), or more than
// the memory bound allows. Primitives of lines, texture coordinate sets
// beyond the second are left out with a warning. Ends with the debug line
// that says how many glTF vertices became how many positions.
void rebuildMesh(const GltfData& data, const SceneMeshes& scene, const std::vector<int32_t>& boneOfJoint,
                 MeshRecord& out, Feedback& feedback, ReadBudget& budget);

}  // namespace qmc
