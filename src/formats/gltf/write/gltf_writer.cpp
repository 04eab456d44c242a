// Writes a game mesh as glTF (see gltf_writer.h): the JSON first, from
// sizes alone, then the buffer made block by block as it is written.
#include "formats/gltf/write/gltf_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "formats/common/writable_text.h"
#include "formats/gltf/core/gltf_json_cost.h"
#include "formats/gltf/core/gltf_library.h"
#include "formats/gltf/core/gltf_materials.h"
#include "formats/gltf/core/gltf_record.h"
#include "formats/gltf/core/gltf_text.h"
#include "formats/gltf/write/gltf_json_text.h"
#include "formats/gltf/write/gltf_layout.h"
#include "formats/gltf/write/gltf_vertices.h"
#include "formats/gltf/write/gltf_weights.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/shown_text.h"

namespace qmc {
namespace {

using tinygltf::Value;

// JOINTS components are at most UNSIGNED_SHORT.
constexpr std::size_t kMaxJoints = 65536;
// Accessors besides those of the primitives and the texture vertex arrays,
// at most: the inverse bind matrices, the normals, four of weight lists,
// the triangle runs and the check.
constexpr std::size_t kRecordAccessors = 8;

// What the glTF mesh shows: how many UV sets and weight sets, joints.
struct Shape {
    // UV sets shown, that is, texture triangle arrays up to the last one that has entries.
    std::size_t uvSets = 0;
    // 1 when there are bones; 2 once any vertex's merged list has more than 4 joints.
    std::size_t weightSets = 0;  // 0 without bones
    std::size_t joints = 0;
    bool normals = false;
};

// Whether glTF takes n as a normal: of unit length, as closely as the
// reference validator asks (0.00674) and a little closer.
bool unitLength(const Vector3& n) {
    // The length is worked in double, so that float products do not round the test.
    const double length = std::sqrt(double{n.x} * n.x + double{n.y} * n.y + double{n.z} * n.z);
    return std::abs(length - 1) <= 0.005;  // false for NaN
}

// (x, y, z) scaled to unit length; nullopt for a zero or non-finite vector.
std::optional<Vector3> directionOf(double x, double y, double z) {
    // Returns nullopt for a zero, NaN or infinite length, and also when the scaled vector still
    // fails unitLength.
    const double length = std::sqrt(x * x + y * y + z * z);
    if (!(length > 0) || !std::isfinite(length)) return std::nullopt;
    const Vector3 n{static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length)};
    return unitLength(n) ? std::optional<Vector3>(n) : std::nullopt;
}

template <class T>
const T* entryOrNull(const std::vector<T>& array, int32_t number) {
    // Gives nullptr for -1 or any number past the end, so callers fall back to defaults instead of
    // indexing out of range.
    return number >= 0 && static_cast<std::size_t>(number) < array.size() ? &array[static_cast<std::size_t>(number)]
                                                                          : nullptr;
}

// The game mesh, the glTF vertices planned for it and the file's layout.
class GltfBuilder {
public:
    // width_ and plans_ come from the same mesh, so each plan's numbers split into groups of
    // width_. model_ is declared before layout_, so it is constructed before layout_ receives it.
    GltfBuilder(const MeshRecord& mesh, const std::string& path, Feedback& feedback)
        : mesh_(mesh),
          plans_(planPrimitives(mesh, path)),
          width_(static_cast<std::size_t>(numbersPerVertex(mesh))),
          layout_(model_) {
        model_.asset.version = "2.0";
        model_.asset.generator = "quorvex-mesh";
        // Trailing texture triangle arrays with no entries add no TEXCOORD set. Example: arrays
        // with 5, 0, 3 and 0 entries give uvSets 3.
        shape_.uvSets = mesh.textureTriangleArrays.size();
        while (shape_.uvSets > 0 && mesh.textureTriangleArrays[shape_.uvSets - 1].entries.empty()) --shape_.uvSets;
        shape_.normals = !mesh.normalVertices.empty();
        shape_.joints = mesh.boneNames.size();
        WeightNotes notes;
        // This pass also fills notes for the warnings below. The per-vertex views are worked out
        // again later, when their blocks are streamed.
        if (shape_.joints > 0) {
            shape_.weightSets = 1;
            for (std::size_t i = 0; i < mesh.boneWeights.size(); ++i)
                if (viewOf(mesh.boneWeights.of(i), shape_.joints, &notes, scratch_).count > 4) shape_.weightSets = 2;
        }
        // Without bone names the file gets no skin, so every weight goes unseen.
        if (shape_.joints == 0 && mesh.boneWeights.allEntries().size() > 0)
            feedback.warning(std::to_string(mesh.boneWeights.allEntries().size()) +
                             " weights name bones the mesh has no names for: the file has no skin, and they are "
                             "left out");
        if (notes.leftOut > 0)
            feedback.warning(std::to_string(notes.leftOut) +
                             " weights name no bone or are not positive: the editor does not see them (the file "
                             "keeps them for the way back)");
        if (notes.cut > 0)
            feedback.warning(std::to_string(notes.cut) +
                             " vertices have weights for more than 8 bones: the editor sees the 8 largest (the file "
                             "keeps all of them for the way back)");
        // The record keeps at most as many texture triangles per set as the mesh has triangles
        // (addRecord), so any surplus is lost.
        for (std::size_t s = 0; s < mesh.textureTriangleArrays.size(); ++s)
            if (mesh.textureTriangleArrays[s].entries.size() > mesh.triangles.size())
                feedback.warning("texture triangle set " + std::to_string(s + 1) + " has " +
                                 std::to_string(mesh.textureTriangleArrays[s].entries.size() - mesh.triangles.size()) +
                                 " entries more than the mesh has triangles: they are left out");
    }

    // Call once, before json and streamBuffer. Every accessor is registered with layout_ here, and
    // its bytes are produced later by the lambdas passed to it.
    void build() {
        // The lists grow to known lengths: room for exactly that, since a
        // list that doubles holds three times its elements while it moves
        // (20 000 materials make 160 000 accessors).
        model_.textures.reserve(mesh_.materials.size());
        model_.images.reserve(mesh_.materials.size());
        // At most this many accessors per primitive: POSITION, indices and the vertex numbers in
        // the record (3), then NORMAL, one per UV set, and JOINTS plus WEIGHTS per weight set.
        const std::size_t perPrimitive = 3 + (shape_.normals ? 1 : 0) + shape_.uvSets + 2 * shape_.weightSets;
        model_.accessors.reserve(plans_.size() * perPrimitive + mesh_.textureVertexArrays.size() + kRecordAccessors);
        // Buffer views get the same room as accessors.
        model_.bufferViews.reserve(model_.accessors.capacity());
        // The materials themselves are made as the JSON is written (gltf_json_text.h).
        std::unordered_map<std::string, int> textureOfName;
        // A texture lies on the first UV set: without one, the materials'
        // game fields alone name their textures.
        for (const Material& m : mesh_.materials)
            textureOf_.push_back(shape_.uvSets > 0 ? addGltfTexture(model_, m, textureOfName) : -1);
        // The name is kept when it is already UTF-8, and converted from game text otherwise.
        tinygltf::Mesh gltfMesh;
        gltfMesh.name = isUtf8(mesh_.meshName) ? mesh_.meshName : utf8FromGame(mesh_.meshName);
        // Primitives follow plan order, so the accessors of each primitive come in that order in
        // layout_.
        for (const GltfPrimitivePlan& plan : plans_) gltfMesh.primitives.push_back(primitive(plan));
        model_.meshes.push_back(std::move(gltfMesh));
        tinygltf::Node node;
        // The single node 0 carries mesh 0 and is a root of scene 0. addSkin gives it skin 0.
        node.name = model_.meshes[0].name;
        node.mesh = 0;
        model_.nodes.push_back(std::move(node));
        model_.scenes.emplace_back().nodes.push_back(0);
        model_.defaultScene = 0;
        // weightSets is above 0 only when there are bone names, so a skin always has joints.
        if (shape_.weightSets > 0) addSkin();
        // addRecord runs after the primitives and the skin, so its accessors come after theirs. It
        // reads plans_ and shape_.
        addRecord();
        // Unlike jointNames_, every name here is converted as it stands, the empty ones included.
        for (const std::string& name : mesh_.boneNames) recordedBones_.push_back(utf8FromGame(name));
        // The check comes last, made from the fingerprint of everything before it.
        record_.check =
            layout_.add(2, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, 0, [this](std::string& out) {
                // The low 32 bits come first, then the high 32 bits: the 2 unsigned ints that the
                // count 2 above asks for.
                appendValue(out, static_cast<uint32_t>(fingerprint_.value()));
                appendValue(out, static_cast<uint32_t>(fingerprint_.value() >> 32));
            });
        // This is set only after the check is added, because recordValue reads record_, and
        // record_ now holds every accessor number.
        model_.meshes[0].extras = meshExtras();
        addStructure(fingerprint_, model_, 0, jointNames_, recordedBones_, record_);
    }

    // Builds the one buffer entry by hand, with byteLength from layout_. A uri is set only for the
    // text form; the binary form passes an empty one. Materials are made a range [first, last) at
    // a time by the callback. Index i of textureOf_ matches game material i.
    std::string json(const std::string& binUri, bool pretty) {
        // The library writes a buffer's bytes itself, inline or to a file of
        // its choosing; this buffer is streamed into an AtomicFile, so it is
        // added to the JSON here.
        nlohmann::json buffer = {{"byteLength", layout_.size()}};
        if (!binUri.empty()) buffer["uri"] = binUri;
        const MadeMaterials materials{
            mesh_.materials.size(), [this](std::size_t first, std::size_t last, std::vector<tinygltf::Material>& out) {
                for (std::size_t i = first; i < last; ++i)
                    out.push_back(gltfMaterial(mesh_.materials[i], textureOf_[i]));
            }};
        return gltfJsonText(model_, nlohmann::json::array({buffer}), materials, pretty);
    }
    // The same byteLength that json puts in the buffer entry.
    std::size_t bufferBytes() const { return layout_.size(); }
    template <class Write>
    void streamBuffer(Write write) {
        // Writes every block in the order of layout_. fingerprint_ is handed along, so the check
        // block, written last, reads the value of the blocks before it.
        layout_.stream(write, fingerprint_);
    }

private:
    // Each vertex has width_ numbers: slot 0 holds the position, slot 1 the normal, slot 2 + s the
    // texture vertex of set s. Example: with width 4, vertex 3 and k = 2 read numbers[14].
    int32_t number(const GltfPrimitivePlan& plan, std::size_t vertex, std::size_t k) const {
        return plan.numbers[vertex * width_ + k];
    }

    tinygltf::Primitive primitive(const GltfPrimitivePlan& plan) {
        // The vertex count comes from the flat number list, width_ numbers per vertex.
        const std::size_t vertices = plan.numbers.size() / width_;
        tinygltf::Primitive primitive;
        // A points plan gets no indices (see below). Its normals, when they have to be made, come
        // out as (0, 0, 1), because it has no triangles.
        primitive.mode = plan.points ? TINYGLTF_MODE_POINTS : TINYGLTF_MODE_TRIANGLES;
        primitive.material = plan.material;
        // The lambdas run only while the buffer is streamed. They capture plan by reference, and
        // the plan lives in the member plans_ for as long as the builder does.
        primitive.attributes["POSITION"] = addPositions(plan, vertices);
        if (shape_.normals)
            primitive.attributes["NORMAL"] =
                layout_.add(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER,
                            [this, &plan, vertices](std::string& out) {
                                for (const Vector3& n : shownNormals(plan, vertices)) appendValue(out, n);
                            });
        for (std::size_t s = 0; s < shape_.uvSets; ++s)
            primitive.attributes["TEXCOORD_" + std::to_string(s)] =
                layout_.add(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER,
                            [this, &plan, vertices, s](std::string& out) {
                                // A set without a texture vertex array reads as empty, so every
                                // vertex of that set gets (0, 0).
                                const std::vector<TextureVertex> none;
                                const auto& entries =
                                    s < mesh_.textureVertexArrays.size() ? mesh_.textureVertexArrays[s].entries : none;
                                for (std::size_t v = 0; v < vertices; ++v) {
                                    // A corner with -1 or an out-of-range texture vertex number
                                    // gets (0, 0).
                                    const TextureVertex* t = entryOrNull(entries, number(plan, v, 2 + s));
                                    appendValue(out, t ? t->u : 0.0f);
                                    appendValue(out, t ? t->v : 0.0f);
                                }
                            });
        // Adds nothing when the mesh has no bones (weightSets 0).
        addWeightSets(plan, vertices, primitive);
        if (!plan.points)
            primitive.indices = layout_.addArray(plan.indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                                                 TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
        return primitive;
    }

    // The normals of the vertices of plan as glTF takes them, of unit
    // length: the game's, scaled to that length where they are a little
    // off; where a corner has none, or a zero or broken one, the direction
    // of the triangles around its vertex, as an editor makes a normal of
    // its own. The record keeps the game's (addRecord).
    std::vector<Vector3> shownNormals(const GltfPrimitivePlan& plan, std::size_t vertices) const {
        std::vector<Vector3> shown(vertices);
        std::vector<bool> made(vertices, false);
        bool any = false;
        for (std::size_t v = 0; v < vertices; ++v) {
            const Vector3* n = entryOrNull(mesh_.normalVertices, number(plan, v, 1));
            // The game normal is used as it is, or scaled to unit length when it is only a little
            // off. Otherwise the vertex is marked to be made from its triangles.
            if (n && unitLength(*n)) {
                shown[v] = *n;
            } else if (const auto scaled = n ? directionOf(n->x, n->y, n->z) : std::nullopt) {
                shown[v] = *scaled;
            } else {
                made[v] = any = true;
            }
        }
        // When every vertex has a usable normal, the pass over the triangles is skipped.
        if (!any) return shown;
        std::vector<std::array<double, 3>> sum(vertices, {0, 0, 0});
        // Position numbers are not range-checked here: planPrimitives has already thrown for a
        // corner naming a missing position.
        auto at = [&](uint32_t v) -> const Vector3& {
            return mesh_.positionVertices[static_cast<std::size_t>(number(plan, v, 0))];
        };
        // The test t + 2 < size stops before any incomplete last triple.
        for (std::size_t t = 0; t + 2 < plan.indices.size(); t += 3) {
            const uint32_t corners[3] = {plan.indices[t], plan.indices[t + 1], plan.indices[t + 2]};
            const Vector3 &a = at(corners[0]), &b = at(corners[1]), &c = at(corners[2]);
            const double u[3] = {double{b.x} - a.x, double{b.y} - a.y, double{b.z} - a.z};
            const double w[3] = {double{c.x} - a.x, double{c.y} - a.y, double{c.z} - a.z};
            // The cross product of two edges has a length of twice the triangle's area, so larger
            // triangles weigh more in the sum. Example: a = (0,0,0), b = (1,0,0) and c = (0,1,0)
            // give (0, 0, 1).
            const double cross[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
            // Only marked vertices add to their sums; the others keep the game normal found above.
            for (const uint32_t v : corners)
                if (made[v])
                    for (std::size_t k = 0; k < 3; ++k) sum[v][k] += cross[k];
        }
        // A marked vertex in no triangle, or whose sums cancel to zero, gets (0, 0, 1).
        for (std::size_t v = 0; v < vertices; ++v)
            if (made[v]) shown[v] = directionOf(sum[v][0], sum[v][1], sum[v][2]).value_or(Vector3{0, 0, 1});
        return shown;
    }

    // POSITION, with the bounds glTF asks of it (of the finite coordinates).
    int addPositions(const GltfPrimitivePlan& plan, std::size_t vertices) {
        const auto& positions = mesh_.positionVertices;
        const int accessor =
            layout_.add(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER,
                        [this, &plan, vertices](std::string& out) {
                            // Each vertex takes 12 bytes, three floats.
                            out.reserve(12 * vertices);
                            for (std::size_t v = 0; v < vertices; ++v)
                                appendValue(out, mesh_.positionVertices[static_cast<std::size_t>(number(plan, v, 0))]);
                        });
        // Per axis, only finite coordinates count. An axis with no finite value keeps 0 as both
        // its min and its max.
        std::array<double, 3> low{}, high{};
        std::array<bool, 3> any{};
        for (std::size_t v = 0; v < vertices; ++v) {
            const Vector3& p = positions[static_cast<std::size_t>(number(plan, v, 0))];
            const double c[3] = {p.x, p.y, p.z};
            for (std::size_t k = 0; k < 3; ++k) {
                if (!std::isfinite(c[k])) continue;
                low[k] = any[k] ? std::min(low[k], c[k]) : c[k];
                high[k] = any[k] ? std::max(high[k], c[k]) : c[k];
                any[k] = true;
            }
        }
        // back() is the POSITION accessor that layout_.add just made, so the bounds must be set
        // before any other accessor is added.
        model_.accessors.back().minValues.assign(low.begin(), low.end());
        model_.accessors.back().maxValues.assign(high.begin(), high.end());
        return accessor;
    }

    void addWeightSets(const GltfPrimitivePlan& plan, std::size_t vertices, tinygltf::Primitive& primitive) {
        for (std::size_t set = 0; set < shape_.weightSets; ++set) {
            // Up to 256 joints, every joint number 0..255 fits in a byte. Above that, unsigned
            // short holds numbers up to kMaxJoints - 1, which writeGLTF enforces.
            const bool small = shape_.joints <= 256;
            primitive.attributes["JOINTS_" + std::to_string(set)] = layout_.add(
                vertices, small ? TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE : TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER,
                [this, &plan, vertices, set, small](std::string& out) {
                    for (std::size_t v = 0; v < vertices; ++v) {
                        // Each vertex's view is worked out afresh in every lambda, reusing
                        // scratch_, rather than being kept in memory.
                        const WeightView view = viewAt(plan, v);
                        // Set 0 takes view entries 0 to 3, set 1 entries 4 to 7. Slots past count
                        // get joint 0 with weight 0.
                        for (std::size_t k = 4 * set; k < 4 * set + 4; ++k) {
                            const uint32_t joint = k < view.count ? view.joints[k] : 0;
                            if (small)
                                appendValue(out, static_cast<uint8_t>(joint));
                            else
                                appendValue(out, static_cast<uint16_t>(joint));
                        }
                    }
                });
            primitive.attributes["WEIGHTS_" + std::to_string(set)] =
                layout_.add(vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER,
                            [this, &plan, vertices, set](std::string& out) {
                                for (std::size_t v = 0; v < vertices; ++v) {
                                    const WeightView view = viewAt(plan, v);
                                    for (std::size_t k = 4 * set; k < 4 * set + 4; ++k)
                                        appendValue(out, k < view.count ? view.weights[k] : 0.0f);
                                }
                            });
        }
    }

    WeightView viewAt(const GltfPrimitivePlan& plan, std::size_t vertex) {
        // The weight list of a vertex is the one at its position number. A number with no list
        // gives an empty view.
        const int32_t list = number(plan, vertex, 0);
        return list >= 0 && static_cast<std::size_t>(list) < mesh_.boneWeights.size()
                   ? viewOf(mesh_.boneWeights.of(static_cast<std::size_t>(list)), shape_.joints, nullptr, scratch_)
                   : WeightView{};
    }

    // The skin: a joint node per bone number, identity inverse bind matrices
    // (the game's bones have no place of their own; the mesh is at rest as
    // it is). glTF wants a skin's joints to share one ancestor, so they hang
    // below a node of their own, which an editor makes the armature; the
    // mesh's node stays a root of the scene, where glTF wants a skinned
    // mesh.
    void addSkin() {
        const std::size_t joints = mesh_.boneNames.size();
        tinygltf::Skin skin;
        // skeleton is the index of the root node about to be added. With only the mesh node, that
        // is 1, and the joints then take 2 onward.
        skin.skeleton = static_cast<int>(model_.nodes.size());
        // The reserve keeps root, a reference into nodes, valid while the joints are added by
        // emplace_back below.
        model_.nodes.reserve(model_.nodes.size() + 1 + joints);
        tinygltf::Node& root = model_.nodes.emplace_back();
        root.name = skin.name = model_.meshes[0].name + " skeleton";
        model_.scenes[0].nodes.push_back(skin.skeleton);
        for (std::size_t b = 0; b < joints; ++b) {
            tinygltf::Node& joint = model_.nodes.emplace_back();
            // An empty bone name becomes deletedBoneName(b) for the editor, while recordedBones_
            // keeps it empty.
            joint.name = mesh_.boneNames[b].empty() ? deletedBoneName(static_cast<int32_t>(b))
                                                    : utf8FromGame(mesh_.boneNames[b]);
            jointNames_.push_back(joint.name);
            skin.joints.push_back(static_cast<int>(model_.nodes.size() - 1));
            root.children.push_back(skin.joints.back());
        }
        // Each matrix is 16 floats. k % 5 == 0 picks 0, 5, 10 and 15, the diagonal, so every
        // matrix is the identity.
        skin.inverseBindMatrices =
            layout_.add(joints, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4, 0, [joints](std::string& out) {
                for (std::size_t j = 0; j < joints; ++j)
                    for (int k = 0; k < 16; ++k) appendValue(out, k % 5 == 0 ? 1.0f : 0.0f);
            });
        model_.skins.push_back(std::move(skin));
        // Node 0 is the mesh node that build made first.
        model_.nodes[0].skin = 0;
    }

    // What the glTF content does not say (gltf_record.h).
    void addRecord() {
        // Fills record_ with accessor numbers. -1 means an array need not be stored.
        GameRecord& r = record_;
        r.positionCount = mesh_.numPositionVertices();
        r.normalCount = mesh_.numNormalVertices();
        // Arrays whose every entry some glTF vertex shows need not be stored.
        std::vector<bool> normalShown(mesh_.normalVertices.size(), !shape_.normals);
        std::vector<std::vector<bool>> uvShown;
        for (std::size_t s = 0; s < mesh_.textureVertexArrays.size(); ++s)
            uvShown.emplace_back(mesh_.textureVertexArrays[s].entries.size(), false);
        // Marks each normal and texture vertex that some glTF vertex shows as the game has it.
        // Normals that were scaled or made are left unmarked.
        for (const GltfPrimitivePlan& plan : plans_)
            for (std::size_t v = 0; v < plan.numbers.size() / width_; ++v) {
                // A normal glTF shows otherwise than the game has it (shownNormals) is stored.
                if (const int32_t n = number(plan, v, 1); shape_.normals && n >= 0 && n < r.normalCount &&
                                                          unitLength(mesh_.normalVertices[static_cast<std::size_t>(n)]))
                    normalShown[static_cast<std::size_t>(n)] = true;
                // The min covers meshes with fewer texture vertex arrays than UV sets.
                for (std::size_t s = 0; s < std::min(shape_.uvSets, uvShown.size()); ++s)
                    if (const int32_t t = number(plan, v, 2 + s);
                        t >= 0 && static_cast<std::size_t>(t) < uvShown[s].size())
                        uvShown[s][static_cast<std::size_t>(t)] = true;
            }
        // Storing is all or nothing: one unmarked normal stores the whole array.
        if (std::find(normalShown.begin(), normalShown.end(), false) != normalShown.end())
            r.normals = layout_.add(mesh_.normalVertices.size(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, 0,
                                    [this](std::string& out) {
                                        for (const Vector3& n : mesh_.normalVertices) appendValue(out, n);
                                    });
        for (std::size_t s = 0; s < mesh_.textureVertexArrays.size(); ++s) {
            const auto& entries = mesh_.textureVertexArrays[s].entries;
            r.textureVertexCounts.push_back(static_cast<int32_t>(entries.size()));
            // An array whose entries are all shown gets -1 and no accessor.
            const bool shown = std::find(uvShown[s].begin(), uvShown[s].end(), false) == uvShown[s].end();
            r.textureVertices.push_back(shown ? -1
                                              : layout_.add(entries.size(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                                            TINYGLTF_TYPE_VEC2, 0, [&entries](std::string& out) {
                                                                for (const TextureVertex& t : entries) {
                                                                    appendValue(out, t.u);
                                                                    appendValue(out, t.v);
                                                                }
                                                            }));
        }
        // Clamped to the triangle count, the surplus that the constructor warns about.
        for (const TextureTriangleArray& set : mesh_.textureTriangleArrays)
            r.textureTriangles.push_back(static_cast<int32_t>(std::min(set.entries.size(), mesh_.triangles.size())));

        r.weightListCount = mesh_.numBoneWeights();
        // The way back gives every list beyond the positions empty, and each
        // other one as JOINTS/WEIGHTS show it: the lists that are otherwise
        // are stored.
        for (std::size_t i = 0; i < mesh_.boneWeights.size(); ++i) {
            const auto entries = mesh_.boneWeights.of(i);
            // Lists beyond the positions are stored, because the way back makes them empty. So are
            // lists that viewOf would change, and all lists when the file has no weight sets.
            const bool shown = entries.empty() || (i < mesh_.positionVertices.size() && shape_.weightSets > 0 &&
                                                   viewOf(entries, shape_.joints, nullptr, scratch_).asItIs);
            if (shown) continue;
            // Stored lists go into four parallel arrays: list number and entry count per list,
            // then all entries' bones and weights flat, in list order.
            weightLists_.push_back(static_cast<uint32_t>(i));
            weightCounts_.push_back(static_cast<uint32_t>(entries.size()));
            for (const BoneWeight& e : entries) {
                weightBones_.push_back(static_cast<uint32_t>(e.boneNr));
                weightValues_.push_back(e.weight);
            }
        }
        // An empty array gets -1 and no accessor.
        auto addIfAny = [this](const auto& values, int componentType) {
            return values.empty() ? -1 : layout_.addArray(values, componentType, TINYGLTF_TYPE_SCALAR);
        };
        r.weightLists = addIfAny(weightLists_, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
        r.weightCounts = addIfAny(weightCounts_, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
        r.weightBones = addIfAny(weightBones_, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
        r.weightValues = addIfAny(weightValues_, TINYGLTF_COMPONENT_TYPE_FLOAT);

        // Consecutive triangles sharing material and smoothing group become one triple (count,
        // material, group). Example: triangles with materials 0, 0, 1 in group 0 give (2, 0, 0)
        // and (1, 1, 0).
        for (const Triangle& t : mesh_.triangles) {
            const auto material = static_cast<uint32_t>(t.materialNr), group = static_cast<uint32_t>(t.smoothingGroup);
            // runs_.size() - 2 is the material of the last triple, read only once runs_ is
            // non-empty.
            if (runs_.empty() || runs_[runs_.size() - 2] != material || runs_.back() != group)
                runs_.insert(runs_.end(), {0, material, group});
            // runs_.size() - 3 is the count slot of the last triple.
            ++runs_[runs_.size() - 3];
        }
        if (!runs_.empty())
            r.triangleRuns = layout_.addArray(runs_, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_VEC3);
        // One accessor per plan, in plan order, so vertexNumbers[i] belongs to primitive i.
        for (const GltfPrimitivePlan& plan : plans_)
            r.vertexNumbers.push_back(
                layout_.addArray(plan.numbers, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR));
    }

    // Everything sits under kExtrasKey on the mesh.
    Value meshExtras() const {
        Value::Object o;
        o["className"] = Value(utf8FromGame(mesh_.className));
        o["classNameLength"] = Value(static_cast<int>(mesh_.classNameLength));
        Value::Array bones;
        for (const std::string& name : recordedBones_) bones.push_back(Value(name));
        // bones is written only when the mesh has bone names.
        if (!bones.empty()) o["bones"] = Value(std::move(bones));
        o["record"] = recordValue(record_);
        Value::Object extras;
        extras[kExtrasKey] = Value(std::move(o));
        return Value(std::move(extras));
    }

    // Referenced, not copied, so the mesh must outlive the builder and its streaming.
    const MeshRecord& mesh_;
    // Held for the builder's life, because the stream lambdas reach plans through references.
    const std::vector<GltfPrimitivePlan> plans_;
    const std::size_t width_;
    Shape shape_;
    tinygltf::Model model_;
    // Bound to model_ and declared after it, so model_ exists first.
    Layout layout_;
    GameRecord record_;
    std::vector<int> textureOf_;  // of each game material, -1 for none
    std::vector<std::string> jointNames_;
    std::vector<std::string> recordedBones_;
    // Filled by addRecord: the stored weight lists and the triangle runs.
    std::vector<uint32_t> weightLists_, weightCounts_, weightBones_, runs_;
    std::vector<float> weightValues_;
    // Room for every viewOf call, cleared by viewOf at each use.
    Merged scratch_;
    // Read by the check block and passed to layout_.stream.
    Fingerprint fingerprint_;
};

// The reader measures a file's JSON against the file's size before it
// parses it (gltf_json_cost.h): a file it would refuse is not written.
void checkReadable(const std::string& json, std::size_t fileBytes, const std::string& path) {
    // Fails with MeshError before any file is opened, since both forms call this ahead of
    // AtomicFile.
    const JsonTally tally = tallyJson(json, path);
    if (ReadBudget reading = gltfReadBudget(fileBytes); !reading.spend(tally.cost, 1))
        throw MeshError(
            path, "the mesh makes " + tooManyJsonElements(tally, fileBytes) + ": from-gltf could not read it back");
}

// Writes v as 4 bytes, least significant first, as the binary glTF header and chunk lengths
// require.
void putLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string writeGLTF(const MeshRecord& mesh, const std::string& basePath, GltfForm form, Feedback& feedback,
                      Replaced replaced) {
    const std::string path = basePath + (form == GltfForm::binary ? ".glb" : ".gltf");
    checkWritableNames(mesh, path, NamesWritten::gameText);
    // With no positions there is nothing to write.
    if (mesh.positionVertices.empty()) throw MeshError(path, "the mesh has no vertices to write");
    // Bone numbers must fit the unsigned short JOINTS components.
    if (mesh.boneNames.size() > kMaxJoints)
        throw MeshError(path, "the mesh has " + std::to_string(mesh.boneNames.size()) +
                                  " bone numbers; glTF joints go up to " + std::to_string(kMaxJoints));
    GltfBuilder builder(mesh, path, feedback);
    // The builder holds mesh by reference, so mesh must stay alive until streaming ends.
    builder.build();

    if (form == GltfForm::binary) {
        std::string json = builder.json({}, false);
        // Pads the JSON with spaces to a multiple of 4 bytes. Example: 1021 bytes get 3 spaces,
        // 1024 get none.
        json.append((4 - json.size() % 4) % 4, ' ');
        // The 12-byte file header, the 8-byte JSON chunk header, the JSON, the 8-byte BIN chunk
        // header and the buffer. Worked in 64 bits, so an oversized total is caught rather than
        // wrapped.
        const uint64_t total = 12 + 8 + json.size() + 8 + builder.bufferBytes();
        if (total > 0xFFFFFFFFu)
            throw MeshError(path, "the mesh needs " + std::to_string(total) +
                                      " bytes, more than a binary glTF file can hold (4 GB); write the text form");
        // In the binary form, the reader measures the JSON against the whole file's size.
        checkReadable(json, static_cast<std::size_t>(total), path);
        // The header: the magic "glTF", version 2 and the total length. Then the JSON chunk's
        // length and its type "JSON".
        std::string head = "glTF";
        putLe32(head, 2);
        putLe32(head, static_cast<uint32_t>(total));
        putLe32(head, static_cast<uint32_t>(json.size()));
        head += "JSON";
        std::string binHead;
        putLe32(binHead, static_cast<uint32_t>(builder.bufferBytes()));
        // The length argument keeps the trailing NUL, so the chunk type is four bytes.
        binHead += std::string("BIN\0", 4);
        AtomicFile file(path, feedback.progress());
        file.write(head);
        file.write(json);
        file.write(binHead);
        // The buffer goes straight to the file block by block, never held in memory whole.
        builder.streamBuffer([&file](std::string_view bytes) { file.write(bytes); });
        file.commit(replaced);
    } else {
        const std::string binPath = basePath + ".bin";
        // The uri names only the .bin file's name part, so it resolves next to the .gltf file.
        const std::string json = builder.json(uriFromPath(binPath.substr(diskFileNameStart(binPath))), true);
        // In the text form, the JSON is the whole file, so its own size is the budget.
        checkReadable(json, json.size(), path);
        AtomicFile gltfFile(path, feedback.progress());
        AtomicFile binFile(binPath, feedback.progress());
        gltfFile.write(json);
        builder.streamBuffer([&binFile](std::string_view bytes) { binFile.write(bytes); });
        // Both files are committed together.
        commitTogether(gltfFile, binFile, replaced);
    }
    // path carries the extension chosen above.
    feedback.message(shownText(path) + " written");
    return path;
}

}  // namespace qmc
