// What of a glTF file's scene the game mesh takes: every mesh a node of the
// scene places, each with its node's world transform, and the joints of
// all their skins joined into one skeleton. The game mesh has one list of
// bones, so a joint node that several skins list (a character exported as
// many meshes, each with a skin of its own over the same armature) is one
// bone. This is the first step of reading, and the one that knows the node
// tree: the steps after it see meshes and joints placed by matrices, never
// nodes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/gltf/core/gltf_library.h"
#include "model/feedback.h"

namespace qmc {

using Matrix4 = std::array<double, 16>;  // column-major, as glTF writes matrices
inline constexpr Matrix4 kIdentityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// a x b: b's transform first, then a's.
Matrix4 multiplyMatrices(const Matrix4& a, const Matrix4& b);

// A mesh placed in the scene by a node.
struct MeshInstance {
    int node = -1;
    int mesh = -1;
    int skin = -1;
    Matrix4 world{};
    bool identity = true;
    std::string nodeWhat;  // "node 3" or "node 3 \"Arm\"", for messages
    // An instance without a skin in a skinned scene that hangs below a
    // joint node (a sword in a hand): that scene joint, which moves it;
    // -1 otherwise.
    int32_t heldBy = -1;
};

struct SceneJoint {
    int node = -1;
    std::string name;  // the node's name as the file spells it, possibly empty
    Matrix4 world{};   // the node's world transform at rest
};

struct SceneMeshes {
    std::vector<MeshInstance> instances;  // in the node tree's order, depth first; never empty
    bool skinned = false;                 // some instance has a skin
    std::vector<SceneJoint> joints;       // every skin's joints, each node once, in order of first use
    // Per skin of the file: the scene joint (index into joints) of each of
    // its joints, in the skin's order; empty for a skin no instance uses.
    std::vector<std::vector<int32_t>> skinJoints;
};

// Warns once of each thing the game mesh cannot take (morph targets,
// animations, cameras, lights, meshes without a skin that no joint moves).
// Throws MeshError naming path when the scene has no mesh, or a node,
// mesh, skin or joint it names does not exist, a node is reached twice, or
// a node's transform has the wrong length.
SceneMeshes sceneMeshes(const tinygltf::Model& model, const std::string& path, Feedback& feedback);

// The joint names of a skin, as the file spells them (what the record of a
// file to-gltf wrote was made of); empty for -1.
std::vector<std::string> skinJointNames(const SceneMeshes& scene, int skin);

}  // namespace qmc
