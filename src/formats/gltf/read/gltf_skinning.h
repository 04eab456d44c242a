// Where the scene shows a mesh at rest. A mesh without a skin is where its
// node puts it. A skinned mesh ignores its node: each vertex is where its
// joints carry it, sum of weight x jointWorld x inverseBindMatrix x
// position, which is what viewers and editors show. Many exporters put a
// turn (Z up to Y up) or a scale above the armature, so that matrix is no
// identity even when the mesh was bound in its rest pose.
//
// Most skins carry every vertex by one matrix (all joints agree), and then
// the mesh is placed by that matrix alone: a skin whose joints are at their
// bind pose (as to-gltf writes them, and as an editor exports them back
// apart from float rounding) leaves every coordinate exactly as the file
// has it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "formats/gltf/core/gltf_accessor.h"
#include "formats/gltf/read/gltf_placement.h"
#include "formats/gltf/read/gltf_scene.h"

namespace qmc {

struct InstancePlacement {
    bool placed = false;  // every vertex by `whole`; false: as the file has them
    Transform whole;
    // Set when the joints of the skin disagree: each skin joint's
    // jointWorld x inverseBindMatrix, blended per vertex by its weights.
    std::vector<Matrix4> jointMatrices;
};

// Where an instance without a skin goes: by its node's world matrix.
InstancePlacement placementOf(const MeshInstance& instance);

// Where the instances of a skin go; the same for all of them, since a
// skinned mesh ignores its node. Throws MeshError naming data.path when the
// skin's inverse bind matrices are not a float MAT4 accessor with an
// element per joint, or a matrix is not finite.
InstancePlacement skinPlacement(const GltfData& data, const SceneMeshes& scene, int skin);

// The matrix of a vertex carried by joints (skin joint, weight) whose
// weights add up to `sum` (> 0): the weighted mean of their matrices.
Matrix4 blendMatrices(const std::vector<Matrix4>& jointMatrices, const std::vector<std::pair<uint32_t, float>>& weights,
                      double sum);

}  // namespace qmc
