// The game mesh from an editor's glTF content (see gltf_rebuild.h).
#include "formats/gltf/read/gltf_rebuild.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "formats/gltf/core/gltf_index_table.h"
#include "formats/gltf/read/gltf_placement.h"
#include "formats/gltf/read/gltf_skinning.h"
#include "formats/gltf/read/gltf_spent_bytes.h"
#include "model/mesh_error.h"
#include "model/number_text.h"
#include "runtime/bulk_array.h"
#include "runtime/in_parallel.h"
#include "runtime/work_sizes.h"

namespace qmc {
namespace {

constexpr std::size_t kUvSets = 2;
// What one glTF vertex and one triangle may cost in the mesh being built
// and in the tables that build it (a weight list of four, a slot in each
// table, the per-primitive numbers).
constexpr std::size_t kVertexCost = 200;
constexpr std::size_t kTriangleCost = sizeof(Triangle) + kUvSets * sizeof(TextureTriangle);
// Positions are hashed ahead only up to this many JOINTS/WEIGHTS sets.
constexpr std::size_t kSetsLookedAhead = 2;

uint32_t bitsOf(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
// Order-independent: split copies of one vertex list the same weights.
uint64_t entryHash(int32_t bone, float weight, uint64_t seed) {
    return mixBits((uint64_t{static_cast<uint32_t>(bone)} << 32 | bitsOf(weight)) ^ seed);
}
uint64_t weightsHash(std::span<const BoneWeight> entries, uint64_t seed) {
    uint64_t h = 0;
    for (const BoneWeight& e : entries) h += entryHash(e.boneNr, e.weight, seed);
    return h;
}

struct PositionHash {
    const MeshRecord* mesh;
    bool weighted;
    uint64_t seed;
    uint64_t operator()(uint32_t i) const {
        const Vector3& p = mesh->positionVertices[i];
        return vectorHash(p.x, p.y, p.z, seed) ^ (weighted ? weightsHash(mesh->boneWeights.of(i), seed) : 0);
    }
};
struct NormalHash {
    const std::vector<Vector3>* normals;
    uint64_t seed;
    uint64_t operator()(uint32_t i) const {
        const Vector3& n = (*normals)[i];
        return vectorHash(n.x, n.y, n.z, seed);
    }
};
struct UvHash {
    const std::vector<TextureVertex>* uvs;
    uint64_t seed;
    uint64_t operator()(uint32_t i) const {
        const TextureVertex& t = (*uvs)[i];
        return vectorHash(t.u, t.v, 0, seed);
    }
};

// The accessors of one primitive, each checked against its role.
struct PrimitiveViews {
    explicit PrimitiveViews(const AccessorView& p) : positions(p), n(p.count()) {}
    AccessorView positions;
    std::size_t n;  // vertices
    std::optional<AccessorView> normals;
    std::vector<std::optional<AccessorView>> uvs;  // one per texture vertex array of the game mesh
    std::vector<std::pair<AccessorView, AccessorView>> weightSets;
    std::optional<AccessorView> indices;
    std::size_t triangles = 0;
};

int attribute(const tinygltf::Primitive& primitive, const std::string& name) {
    const auto it = primitive.attributes.find(name);
    return it == primitive.attributes.end() ? -1 : it->second;
}

// The game numbers each glTF vertex of a primitive became.
struct VertexNumbers {
    std::vector<uint32_t> position;
    std::vector<int32_t> normal;           // empty without normals
    std::vector<std::vector<int32_t>> uv;  // per set, empty without it
};

class Builder {
public:
    Builder(const GltfData& data, const SceneMeshes& scene, const std::vector<int32_t>& boneOfJoint, MeshRecord& out,
            ReadBudget& budget)
        : data_(data),
          scene_(scene),
          skinned_(scene.skinned),
          boneOfJoint_(boneOfJoint),
          out_(out),
          budget_(budget),
          seed_(unknowableSeed()),
          positions_(1024, PositionHash{&out, scene.skinned, seed_}),
          normals_(1024, NormalHash{&out.normalVertices, seed_}) {
        int32_t bones = 0;
        for (const int32_t bone : boneOfJoint) bones = std::max(bones, bone + 1);
        slotOfBone_.assign(static_cast<std::size_t>(bones), kNoSlot);
    }

    void setUvSets(std::size_t sets) {
        out_.textureVertexArrays.resize(sets);
        out_.textureTriangleArrays.resize(sets);
        for (std::size_t s = 0; s < sets; ++s)
            uvs_.emplace_back(1024, UvHash{&out_.textureVertexArrays[s].entries, seed_});
    }

    // Room for what the primitives will add at most, so that neither the
    // arrays nor the tables grow (and copy, and touch fresh pages) on the way.
    void reserve(std::size_t vertices, std::size_t triangles, bool normals) {
        positions_ = IndexTable<PositionHash>(vertices, PositionHash{&out_, skinned_, seed_});
        reserveLarge(out_.positionVertices, vertices);
        if (skinned_) out_.boneWeights.reserve(vertices, vertices);
        if (normals) {
            normals_ = IndexTable<NormalHash>(vertices, NormalHash{&out_.normalVertices, seed_});
            reserveLarge(out_.normalVertices, vertices);
        }
        for (std::size_t s = 0; s < uvs_.size(); ++s) {
            uvs_[s] = IndexTable<UvHash>(vertices, UvHash{&out_.textureVertexArrays[s].entries, seed_});
            reserveLarge(out_.textureVertexArrays[s].entries, vertices);
            reserveLarge(out_.textureTriangleArrays[s].entries, triangles);
        }
        reserveLarge(out_.triangles, triangles);
    }

    // Primitive p of the instance, the step-th of the rebuild.
    void primitive(const MeshInstance& instance, const InstancePlacement& placement, std::size_t p, std::size_t step,
                   const LastReads& reads);
    // The tables have looked up every vertex: their room goes back before
    // the last triangles, the largest part of the mesh, are written.
    void dropTables() {
        positions_ = IndexTable<PositionHash>(0, PositionHash{&out_, skinned_, seed_});
        normals_ = IndexTable<NormalHash>(0, NormalHash{&out_.normalVertices, seed_});
        for (std::size_t s = 0; s < uvs_.size(); ++s)
            uvs_[s] = IndexTable<UvHash>(0, UvHash{&out_.textureVertexArrays[s].entries, seed_});
    }

    std::size_t lines = 0;

private:
    std::string roleOf(const MeshInstance& instance, std::size_t p) const {
        const tinygltf::Mesh& mesh = data_.model.meshes[static_cast<std::size_t>(instance.mesh)];
        return "of primitive " + std::to_string(p) + " of mesh " + std::to_string(instance.mesh) +
               (mesh.name.empty() ? "" : " \"" + shownText(excerpt(mesh.name)) + "\"");
    }

    [[noreturn]] void fail(const std::string& what) const { throw MeshError(data_.path, what); }

    PrimitiveViews viewsOf(const tinygltf::Primitive& prim, bool weighted, const std::string& role) const;
    void checkViews(const PrimitiveViews& views, const std::string& role);
    // How the vertices of a primitive are placed; each thread has its own
    // (carriers is scratch space).
    struct VertexPlacing {
        const InstancePlacement& placement;
        Transform unweighted;  // the instance's node's
        bool blended = false;
        std::span<const int32_t> skinJoints{};
        mutable std::vector<std::pair<uint32_t, float>> carriers{};
    };
    const Transform* vertexTransform(const PrimitiveViews& views, std::size_t v, const VertexPlacing& placing,
                                     std::optional<Transform>& own) const;
    void takePositions(const PrimitiveViews& views, const MeshInstance& instance, const VertexPlacing& placing,
                       const std::string& role, std::vector<uint32_t>& numbers);
    void takeNormals(const PrimitiveViews& views, const VertexPlacing& placing, std::vector<int32_t>& numbers);
    void takeUvs(const PrimitiveViews& views, std::vector<std::vector<int32_t>>& numbers);
    const VertexNumbers& takeVertices(const PrimitiveViews& views, const MeshInstance& instance,
                                      const InstancePlacement& placement, const std::string& role);
    void addTriangles(const tinygltf::Primitive& prim, const PrimitiveViews& views, const VertexNumbers& numbers,
                      bool mirrored, const std::string& role);

    // glTF wants finite numbers, and the game mesh would keep a NaN or an
    // infinity where no editor shows it.
    void requireFinite(const AccessorView& view, const std::string& role) const {
        const std::size_t at = view.firstNonFinite();
        if (at == AccessorView::kAllFinite) return;
        for (int c = 0; c < view.components(); ++c)
            if (const float value = view.real(at, c); !std::isfinite(value))
                fail(accessorWhat(view.index(), role) + " holds " + floatText(value) + " at element " +
                     std::to_string(at) + ", which is not a finite number");
    }

    // Placed by its node or skin; a transform that makes a coordinate too
    // large for a float fails, as a percentage that does so fails at export.
    Vector3 placeChecked(const MeshInstance& instance, const Transform& transform, const Vector3& p) const {
        const Vector3 placed = placePoint(transform, p);
        if (std::isfinite(placed.x) && std::isfinite(placed.y) && std::isfinite(placed.z)) return placed;
        fail("the transform of " + instance.nodeWhat + (instance.skin >= 0 ? " (by its skin's joints)" : "") +
             " makes the point (" + floatText(p.x) + ", " + floatText(p.y) + ", " + floatText(p.z) +
             ") too large for its fields");
    }

    // The weights of one glTF vertex gather in weights_, a bone's weights
    // added up where it appears again; slotOfBone_ says where each bone is,
    // so that gathering stays linear in the entries however many sets there
    // are. clearWeights() makes way for the next vertex.
    void addWeight(int32_t bone, float w) {
        uint32_t& slot = slotOfBone_[static_cast<std::size_t>(bone)];
        if (slot != kNoSlot) {
            weights_[slot].weight += w;
            return;
        }
        slot = static_cast<uint32_t>(weights_.size());
        weights_.push_back({bone, w});
    }
    void clearWeights() {
        for (const BoneWeight& e : weights_) slotOfBone_[static_cast<std::size_t>(e.boneNr)] = kNoSlot;
        weights_.clear();
    }
    // Whether a list made from the file (each bone once) holds the weights
    // gathered now, in any order.
    bool sameAsGathered(std::span<const BoneWeight> list) const {
        if (list.size() != weights_.size()) return false;
        for (const BoneWeight& e : list) {
            const uint32_t slot = slotOfBone_[static_cast<std::size_t>(e.boneNr)];
            if (slot == kNoSlot || bitsOf(weights_[slot].weight) != bitsOf(e.weight)) return false;
        }
        return true;
    }

    uint32_t position(const Vector3& p) {
        const uint64_t hash = vectorHash(p.x, p.y, p.z, seed_) ^ (skinned_ ? weightsHash(weights_, seed_) : 0);
        const uint32_t found = positions_.find(hash, [&](uint32_t i) {
            const Vector3& q = out_.positionVertices[i];
            return keyBits(q.x) == keyBits(p.x) && keyBits(q.y) == keyBits(p.y) && keyBits(q.z) == keyBits(p.z) &&
                   (!skinned_ || sameAsGathered(out_.boneWeights.of(i)));
        });
        if (found != IndexTable<PositionHash>::kNone) return found;
        const auto number = static_cast<uint32_t>(out_.positionVertices.size());
        out_.positionVertices.push_back(p);
        if (skinned_) out_.boneWeights.addList(weights_);
        positions_.insertLastFound(number);
        return number;
    }

    int32_t normal(const Vector3& n) {
        const uint32_t found = normals_.find(vectorHash(n.x, n.y, n.z, seed_), [&](uint32_t i) {
            const Vector3& m = out_.normalVertices[i];
            return keyBits(m.x) == keyBits(n.x) && keyBits(m.y) == keyBits(n.y) && keyBits(m.z) == keyBits(n.z);
        });
        if (found != IndexTable<NormalHash>::kNone) return static_cast<int32_t>(found);
        const auto number = static_cast<uint32_t>(out_.normalVertices.size());
        out_.normalVertices.push_back(n);
        normals_.insertLastFound(number);
        return static_cast<int32_t>(number);
    }

    int32_t uv(std::size_t set, float u, float v) {
        auto& entries = out_.textureVertexArrays[set].entries;
        const uint32_t found = uvs_[set].find(vectorHash(u, v, 0, seed_), [&](uint32_t i) {
            return keyBits(entries[i].u) == keyBits(u) && keyBits(entries[i].v) == keyBits(v);
        });
        if (found != IndexTable<UvHash>::kNone) return static_cast<int32_t>(found);
        const auto number = static_cast<uint32_t>(entries.size());
        entries.push_back({u, v, 0});
        uvs_[set].insertLastFound(number);
        return static_cast<int32_t>(number);
    }

    const GltfData& data_;
    const SceneMeshes& scene_;
    bool skinned_;
    const std::vector<int32_t>& boneOfJoint_;
    MeshRecord& out_;
    ReadBudget& budget_;
    uint64_t seed_;
    IndexTable<PositionHash> positions_;
    IndexTable<NormalHash> normals_;
    std::vector<IndexTable<UvHash>> uvs_;
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    std::vector<BoneWeight> weights_;
    std::vector<uint32_t> slotOfBone_;  // per game bone number: its place in weights_, or kNoSlot
    // Of the primitive being taken; kept for the next, whose pages are then
    // in place already.
    VertexNumbers numbers_;
};

void Builder::primitive(const MeshInstance& instance, const InstancePlacement& placement, std::size_t p,
                        std::size_t step, const LastReads& reads) {
    const tinygltf::Primitive& prim = data_.model.meshes[static_cast<std::size_t>(instance.mesh)].primitives[p];
    const std::string role = roleOf(instance, p);
    const int mode = prim.mode;
    if (mode == TINYGLTF_MODE_LINE || mode == TINYGLTF_MODE_LINE_LOOP || mode == TINYGLTF_MODE_LINE_STRIP) {
        ++lines;
        return;
    }
    if (mode < TINYGLTF_MODE_POINTS || mode > TINYGLTF_MODE_TRIANGLE_FAN)
        fail(role.substr(3) + " has mode " + std::to_string(mode) + ", which glTF does not know");
    if (prim.material >= 0 && static_cast<std::size_t>(prim.material) >= data_.model.materials.size())
        fail("the material " + std::to_string(prim.material) + " " + role + " does not exist (the file has " +
             std::to_string(data_.model.materials.size()) + ")");

    const PrimitiveViews views = viewsOf(prim, instance.skin >= 0, role);
    checkViews(views, role);

    auto finite = [](const Matrix4& m) {
        return std::all_of(m.begin(), m.end(), [](double x) { return std::isfinite(x); });
    };
    const bool placed = placement.placed;
    if ((placed && !finite(placement.whole.m)) ||
        !std::all_of(placement.jointMatrices.begin(), placement.jointMatrices.end(), finite))
        fail("the transform of " + instance.nodeWhat +
             " (with those of the nodes above it) is too large to be computed");
    const VertexNumbers& numbers = takeVertices(views, instance, placement, role);
    reads.after(prim, 2 * step);
    if (step + 1 == reads.steps()) dropTables();
    // A skin that blends joints per vertex mirrors where its first joint does.
    const bool mirrored = placement.jointMatrices.empty() ? placed && placement.whole.mirrors
                                                          : transformOf(placement.jointMatrices.front()).mirrors;
    addTriangles(prim, views, numbers, mirrored, role);
    reads.after(prim, 2 * step + 1);
}

PrimitiveViews Builder::viewsOf(const tinygltf::Primitive& prim, bool weighted, const std::string& role) const {
    if (attribute(prim, "POSITION") < 0) fail("there is no POSITION " + role);
    PrimitiveViews views(
        AccessorView(data_, attribute(prim, "POSITION"), TINYGLTF_TYPE_VEC3, kVertexValueTypes, "POSITION " + role));
    const std::size_t n = views.n;
    auto optionalView = [&](const std::string& name, int type, unsigned allowed) {
        std::optional<AccessorView> view;
        if (const int index = attribute(prim, name); index >= 0) {
            view.emplace(data_, index, type, allowed, name + " " + role);
            if (view->count() != n)
                fail(accessorWhat(index, name + " " + role) + " has " + std::to_string(view->count()) +
                     " elements; POSITION has " + std::to_string(n));
        }
        return view;
    };
    views.normals = optionalView("NORMAL", TINYGLTF_TYPE_VEC3, kVertexValueTypes);
    for (std::size_t s = 0; s < out_.textureVertexArrays.size(); ++s)
        views.uvs.push_back(optionalView("TEXCOORD_" + std::to_string(s), TINYGLTF_TYPE_VEC2, kVertexValueTypes));
    for (int set = 0; weighted; ++set) {
        auto joints = optionalView("JOINTS_" + std::to_string(set), TINYGLTF_TYPE_VEC4, kJointTypes);
        auto weights = optionalView("WEIGHTS_" + std::to_string(set), TINYGLTF_TYPE_VEC4, kWeightTypes);
        if (!joints || !weights) break;
        views.weightSets.emplace_back(*joints, *weights);
    }
    if (prim.indices >= 0)
        views.indices.emplace(data_, prim.indices, TINYGLTF_TYPE_SCALAR, kIndexTypes, "indices " + role);
    const std::size_t corners = views.indices ? views.indices->count() : n;
    const int mode = prim.mode;
    views.triangles = mode == TINYGLTF_MODE_POINTS      ? 0
                      : mode == TINYGLTF_MODE_TRIANGLES ? corners / 3
                      : corners >= 3                    ? corners - 2
                                                        : 0;
    return views;
}

// What the primitive may cost, and numbers glTF wants finite.
void Builder::checkViews(const PrimitiveViews& views, const std::string& role) {
    const std::size_t n = views.n;
    if (!budget_.spend(n, kVertexCost) || !budget_.spend(views.triangles, kTriangleCost))
        fail("too many vertices and triangles (" + std::to_string(n) + " and " + std::to_string(views.triangles) + " " +
             role + ") for a file of this size");
    // A vertex's weight list holds each bone once: up to four per JOINTS/WEIGHTS
    // set, and no more than the skin has bones. Sets can share their data,
    // so a hundred bytes of JSON each would otherwise make every vertex's
    // list as long as the file has sets.
    const std::size_t longestList = std::min(4 * views.weightSets.size(), slotOfBone_.size());
    if (!budget_.spend(n, longestList * sizeof(BoneWeight)))
        fail("too many JOINTS/WEIGHTS sets (" + std::to_string(views.weightSets.size()) + " for " + std::to_string(n) +
             " vertices " + role + ") for a file of this size");
    // In two halves, the first's failure told first: the one told is the
    // one a single pass in this order would meet first.
    auto first = [&] {
        requireFinite(views.positions, "POSITION " + role);
        if (views.normals) requireFinite(*views.normals, "NORMAL " + role);
    };
    auto second = [&] {
        for (std::size_t s = 0; s < views.uvs.size(); ++s)
            if (views.uvs[s]) requireFinite(*views.uvs[s], "TEXCOORD_" + std::to_string(s) + " " + role);
        for (std::size_t s = 0; s < views.weightSets.size(); ++s)
            requireFinite(views.weightSets[s].second, "WEIGHTS_" + std::to_string(s) + " " + role);
    };
    if (n >= kRebuildOnTwoThreadsFrom) {
        inParallel(first, second);
    } else {
        first();
        second();
    }
}

// Where vertex v goes: nullptr when it stays as the file has it. A vertex
// of a skin whose joints disagree gets its own matrix, in `own`; joints out
// of the skin's range are skipped here (the positions fail on them).
const Transform* Builder::vertexTransform(const PrimitiveViews& views, std::size_t v, const VertexPlacing& placing,
                                          std::optional<Transform>& own) const {
    if (!placing.blended) return placing.placement.placed ? &placing.placement.whole : nullptr;
    std::vector<std::pair<uint32_t, float>>& carriers = placing.carriers;
    carriers.clear();
    double sum = 0;
    for (const auto& [joints, weights] : views.weightSets)
        for (int c = 0; c < 4; ++c) {
            const float w = weights.real(v, c);
            const uint32_t joint = joints.whole(v, c);
            if (!(w > 0) || joint >= placing.skinJoints.size()) continue;
            carriers.emplace_back(joint, w);
            sum += w;
        }
    // A vertex without weights stays where its node puts it, as an editor
    // shows it.
    own = sum > 0 ? transformOf(blendMatrices(placing.placement.jointMatrices, carriers, sum)) : placing.unweighted;
    return &*own;
}

void Builder::takePositions(const PrimitiveViews& views, const MeshInstance& instance, const VertexPlacing& placing,
                            const std::string& role, std::vector<uint32_t>& numbers) {
    const AccessorView& positions = views.positions;
    const std::span<const int32_t> skinJoints = placing.skinJoints;
    // The hash of a vertex ahead as position() will make it, the weights
    // hashed entry by entry (a bone named twice hashes otherwise once added
    // up, and then the fetch is merely wasted).
    auto hashAhead = [&](std::size_t v) {
        Vector3 point{positions.real(v, 0), positions.real(v, 1), positions.real(v, 2)};
        if (placing.placement.placed) point = placePoint(placing.placement.whole, point);
        uint64_t hash = vectorHash(point.x, point.y, point.z, seed_);
        if (skinned_) {
            uint64_t weights = 0;
            for (const auto& [joints, weightsView] : views.weightSets)
                for (int c = 0; c < 4; ++c) {
                    const float w = weightsView.real(v, c);
                    const uint32_t joint = joints.whole(v, c);
                    if (w > 0 && joint < skinJoints.size())
                        weights += entryHash(boneOfJoint_[static_cast<std::size_t>(skinJoints[joint])], w, seed_);
                }
            if (instance.heldBy >= 0)
                weights += entryHash(boneOfJoint_[static_cast<std::size_t>(instance.heldBy)], 1.0f, seed_);
            hash ^= weights;
        }
        return hash;
    };
    auto positionAt = [&](uint32_t i) { return out_.positionVertices.data() + i; };
    // Hashing a vertex twice pays while its weights are a set or two; a
    // file of many sets spends its time on them, not on waiting.
    const bool lookAhead = !placing.blended && views.weightSets.size() <= kSetsLookedAhead;
    LookAhead ahead;
    for (std::size_t v = 0; v < views.n; ++v) {
        if (lookAhead) ahead.before(v, views.n, hashAhead, positions_, positionAt);
        Vector3 point{positions.real(v, 0), positions.real(v, 1), positions.real(v, 2)};
        for (std::size_t s = 0; s < views.weightSets.size(); ++s) {
            const auto& [joints, weights] = views.weightSets[s];
            for (int c = 0; c < 4; ++c) {
                const float w = weights.real(v, c);
                if (!(w > 0)) continue;
                const uint32_t joint = joints.whole(v, c);
                if (joint >= skinJoints.size())
                    fail(accessorWhat(joints.index(), "JOINTS_" + std::to_string(s) + " " + role) + " names joint " +
                         std::to_string(joint) + "; the skin has " + std::to_string(skinJoints.size()));
                addWeight(boneOfJoint_[static_cast<std::size_t>(skinJoints[joint])], w);
            }
        }
        if (instance.heldBy >= 0) addWeight(boneOfJoint_[static_cast<std::size_t>(instance.heldBy)], 1.0f);
        std::optional<Transform> own;
        if (const Transform* transform = vertexTransform(views, v, placing, own))
            point = placeChecked(instance, *transform, point);
        numbers[v] = position(point);
        clearWeights();
    }
}

void Builder::takeNormals(const PrimitiveViews& views, const VertexPlacing& placing, std::vector<int32_t>& numbers) {
    const AccessorView& normals = *views.normals;
    // Normals as the file has them hash where they will be looked up unless
    // they are turned.
    const bool turned = placing.blended || placing.placement.placed;
    LookAhead ahead;
    auto hashOf = [&](std::size_t a) {
        return vectorHash(normals.real(a, 0), normals.real(a, 1), normals.real(a, 2), seed_);
    };
    auto normalAt = [&](uint32_t i) { return out_.normalVertices.data() + i; };
    for (std::size_t v = 0; v < views.n; ++v) {
        if (!turned) ahead.before(v, views.n, hashOf, normals_, normalAt);
        Vector3 normal{normals.real(v, 0), normals.real(v, 1), normals.real(v, 2)};
        std::optional<Transform> own;
        if (const Transform* transform = vertexTransform(views, v, placing, own))
            normal = turnNormal(*transform, normal);
        numbers[v] = this->normal(normal);
    }
}

void Builder::takeUvs(const PrimitiveViews& views, std::vector<std::vector<int32_t>>& numbers) {
    for (std::size_t s = 0; s < views.uvs.size(); ++s) {
        if (!views.uvs[s]) continue;
        const AccessorView& uvs = *views.uvs[s];
        LookAhead ahead;
        auto hashOf = [&](std::size_t a) { return vectorHash(uvs.real(a, 0), uvs.real(a, 1), 0, seed_); };
        auto uvAt = [&](uint32_t i) { return out_.textureVertexArrays[s].entries.data() + i; };
        for (std::size_t v = 0; v < views.n; ++v) {
            ahead.before(v, views.n, hashOf, uvs_[s], uvAt);
            numbers[s][v] = uv(s, uvs.real(v, 0), uvs.real(v, 1));
        }
    }
}

// Positions (with their weights), normals and each texture coordinate set
// fill tables and arrays of their own, each numbered in the order of first
// use, so they can be taken on two threads with the same result.
const VertexNumbers& Builder::takeVertices(const PrimitiveViews& views, const MeshInstance& instance,
                                           const InstancePlacement& placement, const std::string& role) {
    const std::size_t n = views.n;
    VertexNumbers& numbers = numbers_;
    numbers.position.resize(n);
    numbers.normal.resize(views.normals ? n : 0);
    numbers.uv.resize(views.uvs.size());
    for (std::size_t s = 0; s < views.uvs.size(); ++s) numbers.uv[s].resize(views.uvs[s] ? n : 0);
    auto placingOf = [&] {
        VertexPlacing placing{placement, transformOf(instance.world), !placement.jointMatrices.empty()};
        if (instance.skin >= 0) placing.skinJoints = scene_.skinJoints[static_cast<std::size_t>(instance.skin)];
        return placing;
    };
    const VertexPlacing forPositions = placingOf(), forTheRest = placingOf();
    // The normals go with the positions when there are texture coordinates:
    // a position with its weights costs about what two tables cost.
    const bool anyUvs = std::any_of(views.uvs.begin(), views.uvs.end(), [](const auto& uv) { return uv.has_value(); });
    const bool normalsFirst = views.normals && anyUvs;
    auto positions = [&] {
        takePositions(views, instance, forPositions, role, numbers.position);
        if (normalsFirst) takeNormals(views, forPositions, numbers.normal);
    };
    auto rest = [&] {
        if (views.normals && !normalsFirst) takeNormals(views, forTheRest, numbers.normal);
        takeUvs(views, numbers.uv);
    };
    if (n >= kRebuildOnTwoThreadsFrom) {
        inParallel(positions, rest);
    } else {
        positions();
        rest();
    }
    return numbers;
}

void Builder::addTriangles(const tinygltf::Primitive& prim, const PrimitiveViews& views, const VertexNumbers& numbers,
                           bool mirrored, const std::string& role) {
    const std::size_t n = views.n;
    const auto& indices = views.indices;
    auto cornerAt = [&](std::size_t i) -> std::size_t {
        const std::size_t v = indices ? indices->whole(i, 0) : i;
        if (v >= n)
            fail(accessorWhat(prim.indices, "indices " + role) + " holds " + std::to_string(v) + " at " +
                 std::to_string(i) + "; there are " + std::to_string(n) + " vertices");
        return v;
    };
    const int mode = prim.mode;
    const int32_t material = prim.material >= 0 ? prim.material : -1;
    const bool normals = views.normals.has_value();
    // Each triangle is written where it belongs, so the two halves can be
    // written on two threads; a failure of the first half is the one told,
    // as it would be on one.
    Triangle* triangles = extendBy(out_.triangles, views.triangles);
    std::vector<TextureTriangle*> uvTriangles;
    for (std::size_t s = 0; s < views.uvs.size(); ++s)
        uvTriangles.push_back(extendBy(out_.textureTriangleArrays[s].entries, views.triangles));
    overHalves(views.triangles, kRebuildOnTwoThreadsFrom, [&](std::size_t from, std::size_t to) {
        for (std::size_t t = from; t < to; ++t) {
            std::array<std::size_t, 3> c;
            if (mode == TINYGLTF_MODE_TRIANGLES)
                c = {cornerAt(3 * t), cornerAt(3 * t + 1), cornerAt(3 * t + 2)};
            else if (mode == TINYGLTF_MODE_TRIANGLE_FAN)
                c = {cornerAt(0), cornerAt(t + 1), cornerAt(t + 2)};
            else if (t % 2 == 0)
                c = {cornerAt(t), cornerAt(t + 1), cornerAt(t + 2)};
            else
                c = {cornerAt(t + 1), cornerAt(t), cornerAt(t + 2)};
            if (mirrored) std::swap(c[1], c[2]);
            Triangle& triangle = triangles[t];
            triangle.materialNr = material;
            for (std::size_t k = 0; k < 3; ++k) {
                triangle.positionVertexNr[k] = static_cast<int32_t>(numbers.position[c[k]]);
                triangle.normalVertexNr[k] = normals ? numbers.normal[c[k]] : -1;
            }
            for (std::size_t s = 0; s < views.uvs.size(); ++s)
                for (std::size_t k = 0; k < 3; ++k)
                    uvTriangles[s][t].textureVertexNr[k] = views.uvs[s] ? numbers.uv[s][c[k]] : -1;
        }
    });
}

}  // namespace

void rebuildMesh(const GltfData& data, const SceneMeshes& scene, const std::vector<int32_t>& boneOfJoint,
                 MeshRecord& out, Feedback& feedback, ReadBudget& budget) {
    const std::vector<MeshInstance>& instances = scene.instances;
    std::size_t uvSets = 0;
    bool moreUvSets = false;
    for (const MeshInstance& instance : instances)
        for (const tinygltf::Primitive& prim : data.model.meshes[static_cast<std::size_t>(instance.mesh)].primitives)
            for (const auto& [name, index] : prim.attributes)
                if (name.rfind("TEXCOORD_", 0) == 0) {
                    const std::string set = name.substr(9);
                    if (set == "0" || set == "1")
                        uvSets = std::max<std::size_t>(uvSets, set == "0" ? 1 : 2);
                    else
                        moreUvSets = true;
                }
    Builder builder(data, scene, boneOfJoint, out, budget);
    builder.setUvSets(uvSets);
    // What the file claims, no more than its buffers can hold (a float
    // position is 12 bytes) and only when the budget affords it: room made
    // for a hostile count would cost memory before any check.
    std::size_t vertices = 0, triangles = 0, glTFVertices = 0;
    bool normals = false;
    for (const MeshInstance& instance : instances)
        for (const tinygltf::Primitive& prim : data.model.meshes[static_cast<std::size_t>(instance.mesh)].primitives) {
            const int position = attribute(prim, "POSITION");
            if (position < 0 || static_cast<std::size_t>(position) >= data.model.accessors.size()) continue;
            const tinygltf::Accessor& accessor = data.model.accessors[static_cast<std::size_t>(position)];
            glTFVertices += accessor.count;
            std::size_t held = 0;
            if (accessor.bufferView >= 0 &&
                static_cast<std::size_t>(accessor.bufferView) < data.model.bufferViews.size())
                held = data.model.bufferViews[static_cast<std::size_t>(accessor.bufferView)].byteLength / 12;
            const std::size_t n = std::min(accessor.count, held);
            vertices += n;
            std::size_t corners = n;
            if (prim.indices >= 0 && static_cast<std::size_t>(prim.indices) < data.model.accessors.size())
                corners = std::min(data.model.accessors[static_cast<std::size_t>(prim.indices)].count, 3 * n);
            triangles += corners / (prim.mode == TINYGLTF_MODE_TRIANGLES ? 3 : 1);
            normals = normals || attribute(prim, "NORMAL") >= 0;
        }
    if (budget.affords(vertices, kVertexCost) && budget.affords(triangles, kTriangleCost))
        builder.reserve(vertices, triangles, normals);
    const LastReads reads(data, instances);
    std::vector<std::optional<InstancePlacement>> ofSkin(data.model.skins.size());
    std::size_t step = 0;
    for (const MeshInstance& instance : instances) {
        std::optional<InstancePlacement> own;
        if (instance.skin < 0) {
            own = placementOf(instance);
        } else if (auto& shared = ofSkin[static_cast<std::size_t>(instance.skin)]; !shared) {
            shared = skinPlacement(data, scene, instance.skin);
        }
        const InstancePlacement& placement = own ? *own : *ofSkin[static_cast<std::size_t>(instance.skin)];
        for (std::size_t p = 0; p < reads.primitivesOf(instance).size(); ++p, ++step)
            builder.primitive(instance, placement, p, step, reads);
    }
    if (builder.lines > 0)
        feedback.warning(std::to_string(builder.lines) +
                         " primitives of lines are left out (the game mesh holds triangles)");
    if (moreUvSets) feedback.warning("texture coordinate sets beyond the second (TEXCOORD_2 and up) are left out");
    feedback.debugLine("Rebuilt from the glTF content: " + intText(static_cast<int64_t>(glTFVertices)) +
                       " glTF vertices became " + intText(out.numPositionVertices()) + " positions");
}

}  // namespace qmc
