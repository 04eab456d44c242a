// The meshes a glTF scene places and the skeleton their skins make (see
// gltf_scene.h).
#include "formats/gltf/read/gltf_scene.h"

#include <algorithm>
#include <set>

#include "model/mesh_error.h"

namespace qmc {
namespace {

// Builds the "node N" label used in errors and warnings, adding the node's name in quotes only
// when the name is not empty.
std::string nodeWhat(const tinygltf::Model& model, int node) {
    const std::string& name = model.nodes[static_cast<std::size_t>(node)].name;
    return "node " + std::to_string(node) + (name.empty() ? "" : " \"" + shownText(excerpt(name)) + "\"");
}

std::string meshWhat(const tinygltf::Model& model, int mesh) {
    const std::string& name = model.meshes[static_cast<std::size_t>(mesh)].name;
    return "mesh " + std::to_string(mesh) + (name.empty() ? "" : " \"" + shownText(excerpt(name)) + "\"");
}

// Returns the node's local transform in column-major order. A given matrix wins over translation,
// rotation and scale, and its 16 values are copied as they stand. Any of these properties that is
// present but has the wrong length throws.
Matrix4 localMatrix(const tinygltf::Node& node, std::size_t index, const std::string& path) {
    auto fail = [&](const char* what) {
        throw MeshError(path, "node " + std::to_string(index) + " has a " + what + " of the wrong length");
    };
    if (!node.matrix.empty()) {
        if (node.matrix.size() != 16) fail("matrix");
        Matrix4 m{};
        std::copy(node.matrix.begin(), node.matrix.end(), m.begin());
        return m;
    }
    if (!node.translation.empty() && node.translation.size() != 3) fail("translation");
    if (!node.rotation.empty() && node.rotation.size() != 4) fail("rotation");
    if (!node.scale.empty() && node.scale.size() != 3) fail("scale");
    // Missing parts default to no translation, the identity quaternion (0,0,0,1) and unit scale,
    // so a node with none of them gets the identity matrix.
    const auto t = node.translation.empty() ? std::vector<double>{0, 0, 0} : node.translation;
    const auto r = node.rotation.empty() ? std::vector<double>{0, 0, 0, 1} : node.rotation;
    const auto s = node.scale.empty() ? std::vector<double>{1, 1, 1} : node.scale;
    const double x = r[0], y = r[1], z = r[2], w = r[3];
    // The columns are the rotated x, y and z axes, each multiplied by its scale, and then the
    // translation. For example, a rotation of 90 degrees about z is (0,0,√½,√½). Its first column
    // is (1-2·½, 2·½, 0) = (0,1,0), scaled by s[0], so x maps onto y.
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

// The node tree walked once: every node's world transform and the nearest
// joint node above it, and the meshes the scene places.
class TreeWalk {
public:
    // Marks the joints of every skin in the file, not only the skins the scene uses, so that
    // movedBy and jointAbove_ know them. A joint index outside the node list throws here, before
    // any walk.
    TreeWalk(const tinygltf::Model& model, const std::string& path) : model_(model), path_(path) {
        const std::size_t nodes = model.nodes.size();
        world_.assign(nodes, kIdentityMatrix);
        reached_.assign(nodes, false);
        jointAbove_.assign(nodes, -1);
        isJoint_.assign(nodes, false);
        for (std::size_t s = 0; s < model.skins.size(); ++s)
            for (const int joint : model.skins[s].joints) {
                if (joint < 0 || static_cast<std::size_t>(joint) >= nodes)
                    throw MeshError(path, "skin " + std::to_string(s) + " names node " + std::to_string(joint) +
                                              " as a joint, which does not exist (the file has " +
                                              std::to_string(nodes) + ")");
                isJoint_[static_cast<std::size_t>(joint)] = true;
            }
    }

    // The scene's roots first: their meshes are the scene's. Then every
    // other node without a parent, so that a joint outside the scene still
    // has a world transform.
    void walk() {
        // A node that no node lists as a child is a root. Child indices out of range are ignored
        // here; the scene walk throws on them when it reaches them.
        const std::size_t nodes = model_.nodes.size();
        std::vector<bool> child(nodes, false);
        for (const tinygltf::Node& node : model_.nodes)
            for (const int c : node.children)
                if (c >= 0 && static_cast<std::size_t>(c) < nodes) child[static_cast<std::size_t>(c)] = true;
        std::vector<int> others;
        for (std::size_t i = 0; i < nodes; ++i)
            if (!child[i]) others.push_back(static_cast<int>(i));
        // Without scenes, every parentless node counts as part of the scene, and all their meshes
        // become instances.
        if (model_.scenes.empty()) {
            walkFrom(others, true);
            return;
        }
        // The default scene is used when its index is valid; otherwise scene 0, which exists
        // because the list is not empty.
        const int scene =
            model_.defaultScene >= 0 && static_cast<std::size_t>(model_.defaultScene) < model_.scenes.size()
                ? model_.defaultScene
                : 0;
        walkFrom(model_.scenes[static_cast<std::size_t>(scene)].nodes, true);
        // The second walk also starts from the scene's own roots, but they are already reached and
        // are skipped. Nodes reached only here get transforms and joints above them, but no
        // instances.
        walkFrom(others, false);
    }

    bool reached(int node) const { return reached_[static_cast<std::size_t>(node)]; }
    const Matrix4& world(int node) const { return world_[static_cast<std::size_t>(node)]; }
    // The joint node that moves node: itself when it is one, else the
    // nearest above it; -1 for none.
    int movedBy(int node) const {
        const auto i = static_cast<std::size_t>(node);
        return isJoint_[i] ? node : jointAbove_[i];
    }

    // Filled in depth-first preorder during walk() and moved out by sceneMeshes.
    std::vector<MeshInstance> instances;

private:
    // A walk with a stack: a node tree a million deep costs memory, not the
    // call stack.
    void walkFrom(const std::vector<int>& roots, bool inScene) {
        const std::size_t nodes = model_.nodes.size();
        // A node waiting on the stack, together with its parent's world matrix and the nearest
        // joint at or above that parent.
        struct Step {
            int node;
            Matrix4 parent;
            int jointAbove;
        };
        std::vector<Step> stack;
        // Pushing in reverse makes the first root pop first, so nodes are visited in file order,
        // parent before children.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back({*it, kIdentityMatrix, -1});
        while (!stack.empty()) {
            const Step step = stack.back();
            stack.pop_back();
            const int index = step.node;
            if (index < 0 || static_cast<std::size_t>(index) >= nodes)
                throw MeshError(path_, "the scene names node " + std::to_string(index) +
                                           ", which does not exist (the file has " + std::to_string(nodes) + ")");
            const auto i = static_cast<std::size_t>(index);
            // Inside the scene, a second visit means two parents or a cycle, and it throws. In the
            // second walk, nodes already placed are simply skipped.
            if (reached_[i]) {
                if (!inScene) continue;
                throw MeshError(path_, nodeWhat(model_, index) +
                                           " is reached twice in the node tree (it has two parents or is its own "
                                           "ancestor)");
            }
            reached_[i] = true;
            const tinygltf::Node& node = model_.nodes[i];
            // Parent times local: the child's own transform is applied first, then the parent's.
            world_[i] = multiplyMatrices(step.parent, localMatrix(node, i, path_));
            // Holds the joint above the node, not counting the node itself. movedBy adds the node
            // itself when it is a joint.
            jointAbove_[i] = step.jointAbove;
            if (inScene && node.mesh >= 0) addInstance(index);
            // Children of a joint hang below that joint. Otherwise they inherit the joint above
            // their parent.
            const int below = isJoint_[i] ? index : step.jointAbove;
            for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
                stack.push_back({*it, world_[i], below});
        }
    }

    // Only called for node.mesh >= 0, so only the upper bound of the mesh index needs a check. The
    // skin is checked only when one is set.
    void addInstance(int index) {
        const tinygltf::Node& node = model_.nodes[static_cast<std::size_t>(index)];
        if (static_cast<std::size_t>(node.mesh) >= model_.meshes.size())
            throw MeshError(path_, nodeWhat(model_, index) + " names mesh " + std::to_string(node.mesh) +
                                       ", which does not exist (the file has " + std::to_string(model_.meshes.size()) +
                                       ")");
        if (node.skin >= 0 && static_cast<std::size_t>(node.skin) >= model_.skins.size())
            throw MeshError(path_, nodeWhat(model_, index) + " names skin " + std::to_string(node.skin) +
                                       ", which does not exist (the file has " + std::to_string(model_.skins.size()) +
                                       ")");
        MeshInstance instance;
        instance.node = index;
        instance.mesh = node.mesh;
        instance.skin = node.skin;
        instance.world = world_[static_cast<std::size_t>(index)];
        // An exact comparison of floating-point values: any rounding in an inherited transform
        // makes this false.
        instance.identity = instance.world == kIdentityMatrix;
        instance.nodeWhat = nodeWhat(model_, index);
        instances.push_back(std::move(instance));
    }

    const tinygltf::Model& model_;
    const std::string& path_;
    std::vector<Matrix4> world_;
    std::vector<bool> reached_;
    std::vector<int> jointAbove_;
    std::vector<bool> isJoint_;
};

// Joins the skins of the instances: a joint node is one scene joint however
// many skins list it.
void joinSkins(const tinygltf::Model& model, const TreeWalk& tree, SceneMeshes& scene, const std::string& path) {
    // Holds -1 until a node first gets a scene joint. Scene joints are then numbered in the order
    // they first appear. For example, skins [4,5] and [5,6] give nodes 4, 5 and 6 the joints 0, 1
    // and 2, and skinJoints [0,1] and [1,2].
    std::vector<int32_t> jointOfNode(model.nodes.size(), -1);
    auto sceneJoint = [&](int node) {
        int32_t& joint = jointOfNode[static_cast<std::size_t>(node)];
        if (joint < 0) {
            // Joint nodes are all walked before this, so an unreached joint can only sit in a
            // cycle that no root leads into.
            if (!tree.reached(node))
                throw MeshError(
                    path, nodeWhat(model, node) + " is a joint but not in the node tree (it is its own ancestor)");
            joint = static_cast<int32_t>(scene.joints.size());
            scene.joints.push_back({node, model.nodes[static_cast<std::size_t>(node)].name, tree.world(node)});
        }
        return joint;
    };
    // Sized for every skin in the file; a skin that no instance uses keeps an empty list.
    scene.skinJoints.resize(model.skins.size());
    std::vector<bool> joined(model.skins.size(), false);
    for (const MeshInstance& instance : scene.instances) {
        // Several instances may share a skin; its joints are joined only once.
        if (instance.skin < 0 || joined[static_cast<std::size_t>(instance.skin)]) continue;
        joined[static_cast<std::size_t>(instance.skin)] = true;
        for (const int node : model.skins[static_cast<std::size_t>(instance.skin)].joints)
            scene.skinJoints[static_cast<std::size_t>(instance.skin)].push_back(sceneJoint(node));
    }
    // Only when some instance has a skin: each unskinned instance is then held by the joint at or
    // above its node. That joint may be added to scene.joints here even if no skin lists it.
    if (!scene.skinned) return;
    for (MeshInstance& instance : scene.instances)
        if (const int above = tree.movedBy(instance.node); instance.skin < 0 && above >= 0)
            instance.heldBy = sceneJoint(above);
}

// What the game mesh cannot take, each named once.
void warnLeftOut(const tinygltf::Model& model, const SceneMeshes& scene, Feedback& feedback) {
    // The set drops a mesh placed by several nodes and sorts the rest by index, so each mesh is
    // named once.
    std::set<int> meshes;
    for (const MeshInstance& instance : scene.instances) meshes.insert(instance.mesh);
    std::vector<std::string> morphed, coloured;
    for (const int m : meshes) {
        const tinygltf::Mesh& mesh = model.meshes[static_cast<std::size_t>(m)];
        bool targets = false, colours = false;
        for (const tinygltf::Primitive& p : mesh.primitives) {
            targets = targets || !p.targets.empty();
            colours = colours || p.attributes.count("COLOR_0") > 0;
        }
        if (targets) morphed.push_back(meshWhat(model, m));
        if (colours) coloured.push_back(meshWhat(model, m));
    }
    // Names at most three items. For example, five items give "a, b, c and 2 more".
    auto list = [](const std::vector<std::string>& items) {
        std::string text;
        for (std::size_t i = 0; i < items.size() && i < 3; ++i) text += (i ? ", " : "") + items[i];
        if (items.size() > 3) text += " and " + std::to_string(items.size() - 3) + " more";
        return text;
    };
    if (!morphed.empty())
        feedback.warning("the morph targets (shape keys) of " + list(morphed) +
                         " are left out: only the base shape is taken");
    if (!coloured.empty()) feedback.warning("the vertex colours of " + list(coloured) + " are left out");
    std::vector<std::string> unmoved;
    // Needs heldBy, so this must run after joinSkins.
    for (const MeshInstance& instance : scene.instances)
        if (scene.skinned && instance.skin < 0 && instance.heldBy < 0)
            unmoved.push_back(meshWhat(model, instance.mesh) + " (" + instance.nodeWhat + ")");
    if (!unmoved.empty())
        feedback.warning(list(unmoved) +
                         " has no skin and hangs below no joint: no bone moves its vertices (they get no weights)");
    if (!model.animations.empty())
        feedback.warning("the file's " + std::to_string(model.animations.size()) + " animations are left out");
    if (!model.cameras.empty())
        feedback.warning("the file's " + std::to_string(model.cameras.size()) + " cameras are left out");
    if (!model.lights.empty())
        feedback.warning("the file's " + std::to_string(model.lights.size()) + " lights are left out");
}

}  // namespace

// Column-major product c = a·b, with element (row, col) stored at col*4+row. Applied to a point, b
// acts first and then a.
Matrix4 multiplyMatrices(const Matrix4& a, const Matrix4& b) {
    Matrix4 c{};
    for (std::size_t col = 0; col < 4; ++col)
        for (std::size_t row = 0; row < 4; ++row)
            for (std::size_t k = 0; k < 4; ++k) c[col * 4 + row] += a[k * 4 + row] * b[col * 4 + k];
    return c;
}

// The order is fixed: instances come from the walk, skinned must be set before joinSkins reads it,
// and warnLeftOut needs the heldBy values that joinSkins sets. A scene that places no mesh throws.
SceneMeshes sceneMeshes(const tinygltf::Model& model, const std::string& path, Feedback& feedback) {
    TreeWalk tree(model, path);
    tree.walk();
    SceneMeshes scene;
    scene.instances = std::move(tree.instances);
    if (scene.instances.empty()) throw MeshError(path, "the scene has no mesh");
    scene.skinned = std::any_of(scene.instances.begin(), scene.instances.end(),
                                [](const MeshInstance& instance) { return instance.skin >= 0; });
    joinSkins(model, tree, scene, path);
    warnLeftOut(model, scene, feedback);
    return scene;
}

// Returns the names of the skin's joints in the skin's own order; an instance without a skin (-1)
// gets an empty list.
std::vector<std::string> skinJointNames(const SceneMeshes& scene, int skin) {
    std::vector<std::string> names;
    if (skin < 0) return names;
    for (const int32_t joint : scene.skinJoints[static_cast<std::size_t>(skin)])
        names.push_back(scene.joints[static_cast<std::size_t>(joint)].name);
    return names;
}

}  // namespace qmc
