// From a glTF file to a game mesh (see gltf_reader.h): the node tree
// walked, the meshes chosen, then the exact way back or the rebuild.
#include "formats/gltf/read/gltf_reader.h"

#include <cmath>

#include "formats/gltf/read/gltf_bones.h"
#include "formats/gltf/read/gltf_exact.h"
#include "formats/gltf/core/gltf_json_cost.h"
#include "formats/gltf/read/gltf_rebuild.h"
#include "formats/gltf/core/gltf_record.h"
#include "formats/gltf/core/gltf_text.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_text.h"

namespace qmc {
namespace {

using Matrix = std::array<double, 16>;  // column-major
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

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
            instances.push_back({index, node.mesh, node.skin, world, world == kIdentity});
        }
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.emplace_back(*it, world);
    }
    return instances;
}

std::string meshWhat(const tinygltf::Model& model, const MeshInstance& instance) {
    const std::string& name = model.meshes[static_cast<std::size_t>(instance.mesh)].name;
    return "mesh " + std::to_string(instance.mesh) + (name.empty() ? "" : " \"" + shownText(excerpt(name)) + "\"") +
           " (" + nodeWhat(model, instance.node) + ")";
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

std::vector<std::string> stringList(const tinygltf::Value* value) {
    std::vector<std::string> out;
    if (!value || !value->IsArray()) return out;
    for (std::size_t i = 0; i < value->ArrayLen(); ++i) {
        const tinygltf::Value& v = value->Get(static_cast<int>(i));
        out.push_back(v.IsString() ? v.Get<std::string>() : std::string());
    }
    return out;
}

class Unwritable {
public:
    std::string game(const std::string& utf8) {
        bool lossless = true;
        std::string out = gameFromUtf8(utf8, lossless);
        if (!lossless) texts.push_back(utf8);
        return out;
    }
    std::vector<std::string> texts;
};

}  // namespace

MeshRecord readGLTF(const GltfFile& file, const MeshRecord* original, Feedback& feedback) {
    const tinygltf::Model& model = file.model;
    const GltfData data = file.data();
    const std::vector<MeshInstance> instances =
        chooseInstances(model, meshInstances(model, file.path), file.path, feedback);
    const int skin = instances.front().skin;
    const bool skinned = skin >= 0;

    for (std::size_t i = 0; i < instances.size(); ++i) {
        const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(instances[i].mesh)];
        std::size_t targets = 0;
        for (const tinygltf::Primitive& p : mesh.primitives) targets = std::max(targets, p.targets.size());
        if (targets > 0)
            feedback.warning(meshWhat(model, instances[i]) + " has " + std::to_string(targets) +
                             " morph targets (shape keys): only its base shape is taken");
    }
    if (!model.animations.empty())
        feedback.warning("the file's " + std::to_string(model.animations.size()) + " animations are left out");

    Unwritable unwritable;
    std::vector<std::string> jointNames;  // as the file spells them
    if (skinned)
        for (const int joint : model.skins[static_cast<std::size_t>(skin)].joints) {
            if (joint < 0 || static_cast<std::size_t>(joint) >= model.nodes.size())
                throw MeshError(file.path, "skin " + std::to_string(skin) + " names node " + std::to_string(joint) +
                                               " as a joint, which does not exist (the file has " +
                                               std::to_string(model.nodes.size()) + ")");
            jointNames.push_back(model.nodes[static_cast<std::size_t>(joint)].name);
        }

    MeshRecord out;
    out.meshName = meshNameOf(file.path);
    const tinygltf::Value& extras = model.meshes[static_cast<std::size_t>(instances.front().mesh)].extras;
    const tinygltf::Value* game = member(extras, kExtrasKey);
    const std::vector<std::string> recordedUtf8 = stringList(game ? member(*game, "bones") : nullptr);
    std::vector<std::string> recorded;
    for (const std::string& name : recordedUtf8) recorded.push_back(unwritable.game(name));
    if (const tinygltf::Value* className = game ? member(*game, "className") : nullptr;
        className && className->IsString())
        out.className = unwritable.game(className->Get<std::string>());
    else if (original)
        out.className = original->className;
    if (const tinygltf::Value* length = game ? member(*game, "classNameLength") : nullptr)
        out.classNameLength = int32From(*length).value_or(0);
    else if (original)
        out.classNameLength = original->classNameLength;

    // The record counts only while the file is as it was written.
    std::optional<GameRecord> record;
    if (const tinygltf::Value* r = game ? member(*game, "record") : nullptr;
        r && instances.size() == 1 && (skinned || instances.front().identity))
        record = recordFromValue(*r);
    bool exact = false;
    if (const auto stored = record ? storedCheck(data, *record) : std::nullopt) {
        try {
            exact = recordCheck(data, instances.front().mesh, jointNames, recordedUtf8, *record) == *stored;
        } catch (const MeshError&) {
            exact = false;  // an accessor of the file does not fit: the rebuild says which
        }
    }

    // The mesh may spend what the JSON left (gltf_json_cost.h).
    ReadBudget budget = gltfReadBudget(file.inputBytes);
    budget.spend(file.jsonCost, 1);
    if (exact) {
        takeRecord(data, instances.front().mesh, *record, out, budget);
        out.boneNames = recorded;
        feedback.debugLine("The file is as to-gltf wrote it: the game mesh comes back exactly");
    } else {
        const bool recordsBones = game && member(*game, "bones");
        const std::vector<std::string>* numbers = recordsBones ? &recorded : original ? &original->boneNames : nullptr;
        std::vector<std::string> joints;
        for (const std::string& name : jointNames) joints.push_back(unwritable.game(name));
        BoneNumbering bones = numberBones(joints, numbers);
        if (skinned && !numbers)
            feedback.warning(
                "the file records no game bone numbers (exported without custom properties): bones are "
                "numbered in joint order; give the original mesh with --materials to number them by name");
        rebuildMesh(data, instances, skinned, bones.boneOfJoint, out, feedback, budget);
        out.boneNames = std::move(bones.names);
        std::size_t vertices = 0;
        for (const MeshInstance& instance : instances)
            for (const tinygltf::Primitive& p : model.meshes[static_cast<std::size_t>(instance.mesh)].primitives)
                if (const auto it = p.attributes.find("POSITION"); it != p.attributes.end())
                    vertices += model.accessors[static_cast<std::size_t>(it->second)].count;
        feedback.debugLine("Rebuilt from the glTF content: " + intText(static_cast<int64_t>(vertices)) +
                           " glTF vertices became " + intText(out.numPositionVertices()) + " positions");
    }

    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        const std::string name = unwritable.game(model.materials[i].name);
        const Material* fallback = nullptr;
        if (original)
            for (const Material& m : original->materials)
                if (m.name == name) {
                    fallback = &m;
                    break;
                }
        out.materials.push_back(gameMaterial(data, file.images, static_cast<int>(i), fallback, unwritable.texts));
    }
    for (const std::string& text : unwritable.texts) {
        std::string line = "\"";  // built step by step: GCC 12 misreads "x" + string + "y" (-Wrestrict)
        line.append(shownText(excerpt(text))).append("\" has characters the game's code page lacks: they become \"?\"");
        feedback.warning(line);
    }
    return out;
}

}  // namespace qmc
