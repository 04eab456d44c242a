// What of a glTF file's scene the game mesh takes: the node tree walked
// from the scene's roots, each mesh a node places with its world transform,
// and of those the meshes of the first skin (or all, when nothing is
// skinned) with the skin's joints. This is the first step of reading, and
// the one that knows the node tree: the steps after it see meshes placed
// by a matrix, never nodes.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "formats/gltf/core/gltf_library.h"
#include "model/feedback.h"

namespace qmc {

// A mesh placed in the scene by a node.
struct MeshInstance {
    int node = -1;
    int mesh = -1;
    int skin = -1;
    std::array<double, 16> world{};  // column-major, as glTF writes matrices
    bool identity = true;
    std::string nodeWhat;  // "node 3" or "node 3 \"Arm\"", for messages
};

struct SceneMeshes {
    std::vector<MeshInstance> instances;  // in the node tree's order, depth first; never empty
    int skin = -1;                        // the skin they share, -1 when nothing is skinned
    std::vector<std::string> jointNames;  // the skin's joint nodes' names, as the file spells them
};

// Warns of what the game mesh cannot take (meshes without the skin or with
// a second one, morph targets, animations). Throws MeshError naming path
// when the scene has no mesh, or a node, mesh, skin or joint it names does
// not exist, a node is reached twice, or a node's transform has the wrong
// length.
SceneMeshes sceneMeshes(const tinygltf::Model& model, const std::string& path, Feedback& feedback);

}  // namespace qmc
