// The meshes a glTF scene places, and which of them the game mesh takes
// (see gltf_scene.h).
#include "formats/gltf/read/gltf_scene.h"

#include <algorithm>

#include "model/mesh_error.h"

namespace qmc {
namespace {

using Matrix = std::array<double, 16>;  // column-major
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

std::string nodeWhat(const tinygltf::Model& model, int node) {
    const std::string& name = model.nodes[static_cast<std::size_t>(node)].name;
    return "node " + std::to_string(node) + (name.empty() ? "" : " \"" + shownText(excerpt(name)) + "\"");
}

std::string meshWhat(const tinygltf::Model& model, const MeshInstance& instance) {
    const std::string& name = model.meshes[static_cast<std::size_t>(instance.mesh)].name;
    return "mesh " + std::to_string(instance.mesh) + (name.empty() ? "" : " \"" + shownText(excerpt(name)) + "\"") +
           " (" + instance.nodeWhat + ")";
}

Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix c{};
    for (std::size_t col = 0; col < 4; ++col)
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t k = 0; k < 4; ++k) c[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
    return c;
}

Matrix localMatrix(const tinygltf::Node& node, std::size_t index, const std::string& path) {
    auto fail = [&](const char* what) {
        throw MeshError(path, "node " + std::to_string(index) + " has a " + what + " of the wrong length");
    };
    if (!node.matrix.empty()) {
        if (node.matrix.size() != 16) fail("matrix");
        Matrix m{};
        std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
        return m;
    }
    if (!node.translation.empty() && node.translation.size() != 3) fail("translation");
    if (!node.rotation.empty() && node.rotation.size() != 4) fail("rotation");
    if (!node.scale.empty() && node.scale.size() != 3) fail("scale");
    const auto t = node.translation.empty() ? std::vector<double>{0, 0, 0} : node.translation;
    const auto r = node.rotation.empty() ? std::vector<double>{0, 0, 0, 1} : node.rotation;
    const auto s = node.scale.empty() ? std::vector<double>{1, 1, 1} : node.scale;
    const double x = r[0], y = r[1], z = r[2], w = r[3];
    return {(1 - 2 * (y * y + z * z)) * s[0],
            2 * (x * y + z * w) * s[0],
            2 * (x * z - y * w) * s[0],
            0,
            2 * (x * y - z * w) * s[1],
            (1 - 2 * (x * x + z * z)) * s[1],
            2 * (y * z + x * w) * s[1],
            0,
            2 * (x * z + y * w) * s[2],
            2 * (y * z - x * w) * s[2],
            (1 - 2 * (x * x + y * y)) * s[2],
            0,
            t[0],
            t[1],
            t[2],
            1};
}

// Every node of the scene with a mesh, depth first in the file's order,
// with its world transform. A walk with a stack: a node tree a million
// deep costs memory, not the call stack.
std::vector<MeshInstance> meshInstances(const tinygltf::Model& model, const std::string& path) {
    const std::size_t nodes = model.nodes.size();
    std::vector<int> roots;
    if (!model.scenes.empty()) {
        const int scene = model.defaultScene >= 0 && static_cast<std::size_t>(model.defaultScene) < model.scenes.size()
                              ? model.defaultScene
                              : 0;
        roots = model.scenes[static_cast<std::size_t>(scene)].nodes;
    } else {
        std::vector<bool> child(nodes, false);
        for (const tinygltf::Node& node : model.nodes)
            for (const int c : node.children)
                if (c >= 0 && static_cast<std::size_t>(c) < nodes) child[static_cast<std::size_t>(c)] = true;
        for (std::size_t i = 0; i < nodes; ++i)
            if (!child[i]) roots.push_back(static_cast<int>(i));
    }
    std::vector<MeshInstance> instances;
    std::vector<bool> visited(nodes, false);
    std::vector<std::pair<int, Matrix>> stack;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.emplace_back(*it, kIdentity);
    while (!stack.empty()) {
        const auto [index, parent] = stack.back();
        stack.pop_back();
        if (index < 0 || static_cast<std::size_t>(index) >= nodes)
            throw MeshError(path, "the scene names node " + std::to_string(index) +
                                      ", which does not exist (the file has " + std::to_string(nodes) + ")");
        if (visited[static_cast<std::size_t>(index)])
            throw MeshError(path, nodeWhat(model, index) +
                                      " is reached twice in the node tree (it has two parents or is its own ancestor)");
        visited[static_cast<std::size_t>(index)] = true;
        const tinygltf::Node& node = model.nodes[static_cast<std::size_t>(index)];
        const Matrix world = multiply(parent, localMatrix(node, static_cast<std::size_t>(index), path));
        if (node.mesh >= 0) {
            if (static_cast<std::size_t>(node.mesh) >= model.meshes.size())
                throw MeshError(path, nodeWhat(model, index) + " names mesh " + std::to_string(node.mesh) +
                                          ", which does not exist (the file has " +
                                          std::to_string(model.meshes.size()) + ")");
            if (node.skin >= 0 && static_cast<std::size_t>(node.skin) >= model.skins.size())
                throw MeshError(path, nodeWhat(model, index) + " names skin " + std::to_string(node.skin) +
                                          ", which does not exist (the file has " + std::to_string(model.skins.size()) +
                                          ")");
            instances.push_back({index, node.mesh, node.skin, world, world == kIdentity, nodeWhat(model, index)});
        }
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.emplace_back(*it, world);
    }
    return instances;
}

// The instances whose triangles the game mesh takes: those of the first
// skin, or all when nothing is skinned. The others are named in warnings.
std::vector<MeshInstance> chooseInstances(const tinygltf::Model& model, std::vector<MeshInstance> all,
                                          const std::string& path, Feedback& feedback) {
    if (all.empty()) throw MeshError(path, "the scene has no mesh");
    int skin = -1;
    for (const MeshInstance& instance : all)
        if (instance.skin >= 0) {
            skin = instance.skin;
            break;
        }
    if (skin < 0) return all;
    std::vector<MeshInstance> chosen;
    for (const MeshInstance& instance : all) {
        if (instance.skin == skin)
            chosen.push_back(instance);
        else if (instance.skin >= 0)
            feedback.warning(meshWhat(model, instance) + " has a second skin (skin " + std::to_string(instance.skin) +
                             "): it is left out");
        else
            feedback.warning(meshWhat(model, instance) + " has no skin: it is left out");
    }
    return chosen;
}

// What the game mesh cannot take of the meshes it takes, or at all.
void warnLeftOut(const tinygltf::Model& model, const std::vector<MeshInstance>& instances, Feedback& feedback) {
    for (const MeshInstance& instance : instances) {
        const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(instance.mesh)];
        std::size_t targets = 0;
        for (const tinygltf::Primitive& p : mesh.primitives) targets = std::max(targets, p.targets.size());
        if (targets > 0)
            feedback.warning(meshWhat(model, instance) + " has " + std::to_string(targets) +
                             " morph targets (shape keys): only its base shape is taken");
    }
    if (!model.animations.empty())
        feedback.warning("the file's " + std::to_string(model.animations.size()) + " animations are left out");
}

std::vector<std::string> jointNamesOf(const tinygltf::Model& model, int skin, const std::string& path) {
    std::vector<std::string> names;
    if (skin < 0) return names;
    for (const int joint : model.skins[static_cast<std::size_t>(skin)].joints) {
        if (joint < 0 || static_cast<std::size_t>(joint) >= model.nodes.size())
            throw MeshError(path, "skin " + std::to_string(skin) + " names node " + std::to_string(joint) +
                                      " as a joint, which does not exist (the file has " +
                                      std::to_string(model.nodes.size()) + ")");
        names.push_back(model.nodes[static_cast<std::size_t>(joint)].name);
    }
    return names;
}

}  // namespace

SceneMeshes sceneMeshes(const tinygltf::Model& model, const std::string& path, Feedback& feedback) {
    SceneMeshes scene;
    scene.instances = chooseInstances(model, meshInstances(model, path), path, feedback);
    scene.skin = scene.instances.front().skin;
    warnLeftOut(model, scene.instances, feedback);
    scene.jointNames = jointNamesOf(model, scene.skin, path);
    return scene;
}

}  // namespace qmc
