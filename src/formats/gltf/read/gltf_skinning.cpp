// Placing skinned meshes at rest (see gltf_skinning.h).
#include "formats/gltf/read/gltf_skinning.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "model/mesh_error.h"

namespace qmc {
namespace {

// A joint world matrix and its inverse bind matrix come from floats, so an
// editor's export of a skin at its bind pose makes their product an
// identity only up to rounding. Within that it is the identity, and the
// coordinates stay exactly as written.
Matrix4 snapped(const Matrix4& m, const Matrix4& world, const Matrix4& inverseBind) {
    // The largest translation of either matrix, at least 1: float rounding grows with a number's
    // size, so the tolerance on the translation column (elements 12 to 14) scales with it. For
    // example, a joint at x = 250 allows 250 x 1e-5 = 0.0025 there, while every other element
    // allows 1e-5.
    double reach = 1;  // the size of the translations rounded
    for (std::size_t i = 12; i < 15; ++i) reach = std::max({reach, std::fabs(world[i]), std::fabs(inverseBind[i])});
    for (std::size_t i = 0; i < 16; ++i) {
        const double tolerance = (i >= 12 && i < 15 ? reach : 1.0) * 1e-5;
        // The test is written negated so that a NaN element fails it and the product is kept as it
        // is.
        if (!(std::fabs(m[i] - kIdentityMatrix[i]) <= tolerance)) return m;
    }
    // The exact identity lets skinPlacement find that all joints agree and that placed is false,
    // so coordinates are not touched.
    return kIdentityMatrix;
}

}  // namespace

InstancePlacement placementOf(const MeshInstance& instance) {
    InstancePlacement placement;
    // A node whose world transform is the identity leaves the vertices as the file wrote them.
    placement.placed = !instance.identity;
    placement.whole = transformOf(instance.world);
    return placement;
}

InstancePlacement skinPlacement(const GltfData& data, const SceneMeshes& scene, int skinIndex) {
    InstancePlacement placement;
    const tinygltf::Skin& skin = data.model.skins[static_cast<std::size_t>(skinIndex)];
    // Both skinIndex and the skin's entry in skinJoints must exist; joints is empty for a skin no
    // instance uses.
    const std::vector<int32_t>& joints = scene.skinJoints[static_cast<std::size_t>(skinIndex)];
    const std::string role = "inverseBindMatrices of skin " + std::to_string(skinIndex);
    std::optional<AccessorView> inverseBinds;
    // Without inverseBindMatrices every inverse bind stays the identity (as set below), so each
    // joint's matrix is just its world transform.
    if (skin.inverseBindMatrices >= 0) {
        inverseBinds.emplace(data, skin.inverseBindMatrices, TINYGLTF_TYPE_MAT4, kFloatOnly, role);
        // Surplus elements are ignored; only too few throw.
        if (inverseBinds->count() < joints.size())
            throw MeshError(data.path, accessorWhat(skin.inverseBindMatrices, role) + " has " +
                                           std::to_string(inverseBinds->count()) + " elements; the skin has " +
                                           std::to_string(joints.size()) + " joints");
    }
    std::vector<Matrix4> matrices;
    matrices.reserve(joints.size());
    for (std::size_t j = 0; j < joints.size(); ++j) {
        Matrix4 inverseBind = kIdentityMatrix;
        if (inverseBinds)
            for (int c = 0; c < 16; ++c) {
                // Component c of element j; glTF stores a MAT4 column-major, the same order as
                // Matrix4.
                const float value = inverseBinds->real(j, c);
                if (!std::isfinite(value))
                    throw MeshError(data.path, accessorWhat(skin.inverseBindMatrices, role) +
                                                   " holds a number that is not finite at element " +
                                                   std::to_string(j));
                inverseBind[static_cast<std::size_t>(c)] = value;
            }
        const Matrix4& world = scene.joints[static_cast<std::size_t>(joints[j])].world;
        // The inverse bind is applied first, then the joint's world transform, as in the skinning
        // sum.
        matrices.push_back(snapped(multiplyMatrices(world, inverseBind), world, inverseBind));
    }
    // Exact equality after snapping. For example, with joints at their bind pose under a Z-up to
    // Y-up turn, every product is that turn, so placed is true and whole is the turn. A skin with
    // no joints is placed by the identity, so placed is false.
    if (matrices.empty() ||
        std::all_of(matrices.begin(), matrices.end(), [&](const Matrix4& m) { return m == matrices.front(); })) {
        const Matrix4& m = matrices.empty() ? kIdentityMatrix : matrices.front();
        placement.placed = m != kIdentityMatrix;
        placement.whole = transformOf(m);
        return placement;
    }
    // Here whole keeps its default and placed stays false; each vertex is carried by blendMatrices
    // over these matrices instead.
    placement.jointMatrices = std::move(matrices);
    return placement;
}

Matrix4 blendMatrices(const std::vector<Matrix4>& jointMatrices, const std::vector<std::pair<uint32_t, float>>& weights,
                      double sum) {
    Matrix4 m{};
    for (const auto& [joint, weight] : weights) {
        // joint is an index in the skin's own joint order and must be below jointMatrices.size();
        // nothing here checks it.
        const Matrix4& j = jointMatrices[joint];
        for (std::size_t i = 0; i < 16; ++i) m[i] += weight * j[i];
    }
    // Dividing by sum normalises weights that do not add up to 1. For example, weights 0.3 and 0.3
    // (sum 0.6) each count for half.
    for (double& x : m) x /= sum;
    return m;
}

}  // namespace qmc
