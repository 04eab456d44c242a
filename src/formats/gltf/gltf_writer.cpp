/*
 * Writes a game mesh as glTF 2.0 in two layers: an ordinary skinned mesh that an editor can use,
 * and the game record from which the exact mesh comes back. writeGLTF plans the primitives,
 * measures the shape (UV sets, weight sets, joints) and adds materials. It then builds each
 * primitive's attributes, followed by the record, into one BufferBuilder whose buffer and accessor
 * list every step shares. Next come the mesh node, the skin, the record's fingerprint and the
 * extras, then warnings about what the editor's view leaves out. Finally it writes one .glb, or a
 * .gltf with a .bin beside it, through atomic files.
 */
#include "formats/gltf/gltf_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <sstream>

#include "formats/gltf/gltf_accessor.h"
#include "formats/gltf/gltf_library.h"
#include "formats/gltf/gltf_materials.h"
#include "formats/gltf/gltf_record.h"
#include "formats/gltf/gltf_text.h"
#include "formats/gltf/gltf_vertices.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_text.h"

namespace qmc {
namespace {

using tinygltf::Value;

// addRecord hands positionVertices and normalVertices to the buffer as raw bytes, 12 per vector.
static_assert(sizeof(Vector3) == 12, "positions and normals are copied as three floats");

// JOINTS components are at most UNSIGNED_SHORT.
constexpr std::size_t kMaxJoints = 65536;
constexpr std::size_t kMaxWeights = 8;  // two JOINTS/WEIGHTS sets

// The buffer and the bufferViews and accessors that describe it: one
// bufferView per accessor, each starting at a multiple of four.
class BufferBuilder {
public:
    // Reserving the expected size keeps the buffer from being copied repeatedly as it grows; the
    // estimate need not be exact.
    BufferBuilder(tinygltf::Model& model, std::size_t expectedBytes) : model_(model) { bytes_.reserve(expectedBytes); }

    template <class T>
    int add(const std::vector<T>& values, int componentType, int type, int target = 0) {
        return add(values.data(), values.size() * sizeof(T), componentType, type, target);
    }
    int add(const void* data, std::size_t bytes, int componentType, int type, int target = 0) {
        // Pads with zeros to the next multiple of four first, so with 10 bytes written the view
        // starts at 12, and four-byte components stay aligned as glTF requires.
        bytes_.resize((bytes_.size() + 3) & ~std::size_t{3}, '\0');
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = bytes_.size();
        view.byteLength = bytes;
        view.target = target;
        bytes_.append(static_cast<const char*>(data), bytes);
        model_.bufferViews.push_back(view);
        tinygltf::Accessor a;
        a.bufferView = static_cast<int>(model_.bufferViews.size() - 1);
        a.componentType = componentType;
        a.type = type;
        // Counts whole elements only: a 16-byte VEC2 FLOAT view gives a count of 2.
        a.count = bytes / elementSize(componentType, type);
        model_.accessors.push_back(std::move(a));
        return static_cast<int>(model_.accessors.size() - 1);
    }
    const std::string& bytes() const { return bytes_; }

private:
    // Component size is 1 or 2 for the byte and short types and 4 for the rest (FLOAT,
    // UNSIGNED_INT); any type other than SCALAR and VEC2 to VEC4 is taken as a 16-component MAT4.
    static std::size_t elementSize(int componentType, int type) {
        const std::size_t size = componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? 1
                                 : componentType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? 2
                                                                                           : 4;
        const std::size_t components = type == TINYGLTF_TYPE_SCALAR ? 1
                                       : type == TINYGLTF_TYPE_VEC2 ? 2
                                       : type == TINYGLTF_TYPE_VEC3 ? 3
                                       : type == TINYGLTF_TYPE_VEC4 ? 4
                                                                    : 16;
        return size * components;
    }

    tinygltf::Model& model_;
    std::string bytes_;
};

// What the editor sees of a weight list (see gltf_writer.h).
struct WeightView {
    std::size_t count = 0;
    std::array<uint32_t, kMaxWeights> joints{};
    std::array<float, kMaxWeights> weights{};
};

struct WeightNotes {
    std::size_t leftOut = 0;  // entries without a joint or with a weight that is not positive
    std::size_t cut = 0;      // lists with more than kMaxWeights bones
};

// Drops entries whose bone lies outside the joints or whose weight is not finite and positive (NaN
// included), and sums entries that name the same bone. It keeps the eight largest and scales the
// result to sum to 1, so weights 1 and 3 give 0.25 and 0.75. notes may be null.
WeightView viewOf(const BoneWeightList& list, std::size_t joints, WeightNotes* notes) {
    std::vector<std::pair<uint32_t, double>> merged;
    for (const BoneWeight& e : list.entries) {
        if (e.boneNr < 0 || static_cast<std::size_t>(e.boneNr) >= joints || !(e.weight > 0) || std::isinf(e.weight)) {
            if (notes) ++notes->leftOut;
            continue;
        }
        const auto bone = static_cast<uint32_t>(e.boneNr);
        auto same = std::find_if(merged.begin(), merged.end(), [bone](const auto& m) { return m.first == bone; });
        if (same != merged.end())
            same->second += e.weight;
        else
            merged.emplace_back(bone, e.weight);
    }
    if (merged.size() > kMaxWeights) {
        if (notes) ++notes->cut;
        // The stable sort keeps the earlier entry when weights are equal; sorting the survivors'
        // indices back restores their list order.
        std::vector<std::size_t> order(merged.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return merged[a].second > merged[b].second; });
        order.resize(kMaxWeights);
        std::sort(order.begin(), order.end());
        std::vector<std::pair<uint32_t, double>> kept;
        for (const std::size_t i : order) kept.push_back(merged[i]);
        merged = std::move(kept);
    }
    WeightView view;
    // When no entry survives, count is 0 and the division never runs.
    double sum = 0;
    for (const auto& m : merged) sum += m.second;
    view.count = merged.size();
    for (std::size_t i = 0; i < merged.size(); ++i) {
        view.joints[i] = merged[i].first;
        view.weights[i] = static_cast<float>(merged[i].second / sum);
    }
    return view;
}

// What the glTF mesh shows: how many UV sets and weight sets, joints.
struct Shape {
    std::size_t uvSets = 0;
    std::size_t weightSets = 0;  // 0 without bones
    std::size_t joints = 0;
    bool normals = false;
};

// Weight notes are counted here, once per list; makePrimitive calls viewOf again without notes, so
// nothing is counted twice.
Shape shapeOf(const MeshRecord& mesh, WeightNotes& notes) {
    Shape s;
    s.uvSets = mesh.textureTriangleArrays.size();
    while (s.uvSets > 0 && mesh.textureTriangleArrays[s.uvSets - 1].entries.empty()) --s.uvSets;
    s.normals = !mesh.normalVertices.empty();
    s.joints = mesh.boneNames.size();
    if (s.joints > 0) {
        s.weightSets = 1;
        for (const BoneWeightList& list : mesh.boneWeights)
            if (viewOf(list, s.joints, &notes).count > 4) s.weightSets = 2;
    }
    return s;
}

// Gives null for a negative number or one past the end, so game numbers that name nothing become
// zero values.
template <class T>
const T* entryOrNull(const std::vector<T>& array, int32_t number) {
    return number >= 0 && static_cast<std::size_t>(number) < array.size() ? &array[static_cast<std::size_t>(number)]
                                                                          : nullptr;
}

// glTF requires min and max on POSITION accessors. Non-finite values are skipped, and a component
// with no finite value gets 0 for both.
void addMinMax(tinygltf::Accessor& a, const std::vector<float>& positions) {
    std::array<double, 3> low{0, 0, 0}, high{0, 0, 0};
    std::array<bool, 3> any{};
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const std::size_t c = i % 3;
        const double v = positions[i];
        if (!std::isfinite(v)) continue;
        low[c] = any[c] ? std::min(low[c], v) : v;
        high[c] = any[c] ? std::max(high[c], v) : v;
        any[c] = true;
    }
    a.minValues.assign(low.begin(), low.end());
    a.maxValues.assign(high.begin(), high.end());
}

// The glTF attributes of one primitive.
tinygltf::Primitive makePrimitive(const MeshRecord& mesh, const GltfPrimitivePlan& plan, const Shape& shape,
                                  std::size_t width, BufferBuilder& buffer, tinygltf::Model& model) {
    // plan.numbers, which the record also stores as it is, holds width game numbers per glTF
    // vertex: position first, normal second, then one per texture set.
    const std::size_t vertices = plan.numbers.size() / width;
    std::vector<float> positions, normals, uv;
    positions.reserve(3 * vertices);
    for (std::size_t v = 0; v < vertices; ++v) {
        const Vector3& p = mesh.positionVertices[static_cast<std::size_t>(plan.numbers[v * width])];
        positions.insert(positions.end(), {p.x, p.y, p.z});
    }
    tinygltf::Primitive primitive;
    primitive.mode = plan.points ? TINYGLTF_MODE_POINTS : TINYGLTF_MODE_TRIANGLES;
    primitive.material = plan.material;
    primitive.attributes["POSITION"] =
        buffer.add(positions, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    // The accessor just added is the POSITION accessor, the last one in the list.
    addMinMax(model.accessors.back(), positions);

    if (shape.normals) {
        normals.reserve(3 * vertices);
        for (std::size_t v = 0; v < vertices; ++v) {
            // A corner without a normal: an editor takes a zero normal as "its own".
            const Vector3* n = entryOrNull(mesh.normalVertices, plan.numbers[v * width + 1]);
            normals.insert(normals.end(), {n ? n->x : 0, n ? n->y : 0, n ? n->z : 0});
        }
        primitive.attributes["NORMAL"] =
            buffer.add(normals, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    for (std::size_t s = 0; s < shape.uvSets; ++s) {
        uv.clear();
        uv.reserve(2 * vertices);
        const std::vector<TextureVertex> none;
        // A UV set beyond the texture vertex arrays reads every coordinate as zero.
        const auto& entries = s < mesh.textureVertexArrays.size() ? mesh.textureVertexArrays[s].entries : none;
        for (std::size_t v = 0; v < vertices; ++v) {
            const TextureVertex* t = entryOrNull(entries, plan.numbers[v * width + 2 + s]);
            uv.insert(uv.end(), {t ? t->u : 0, t ? t->v : 0});
        }
        primitive.attributes["TEXCOORD_" + std::to_string(s)] =
            buffer.add(uv, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
    }
    if (shape.weightSets > 0) {
        // Up to 256 joints fit UNSIGNED_BYTE numbers; more need UNSIGNED_SHORT, and kMaxJoints
        // keeps them within that.
        const bool small = shape.joints <= 256;
        std::vector<uint8_t> joints8;
        std::vector<uint16_t> joints16;
        std::vector<float> weights(4 * shape.weightSets * vertices, 0.0f);
        if (small)
            joints8.resize(weights.size());
        else
            joints16.resize(weights.size());
        for (std::size_t v = 0; v < vertices; ++v) {
            // A vertex's weight list is the one at its position vertex number; a vertex without
            // one keeps zero weights.
            const BoneWeightList* list = entryOrNull(mesh.boneWeights, plan.numbers[v * width]);
            if (!list) continue;
            const WeightView view = viewOf(*list, shape.joints, nullptr);
            // Each set is a block of 4 * vertices values, so with 10 vertices, entry 5 of vertex 3
            // lands at 1 * 40 + 12 + 1 = 53.
            for (std::size_t k = 0; k < view.count; ++k) {
                // Set k / 4 holds the vertices' entries 4 (k / 4) to 4 (k / 4) + 3.
                const std::size_t at = (k / 4) * 4 * vertices + 4 * v + k % 4;
                if (small)
                    joints8[at] = static_cast<uint8_t>(view.joints[k]);
                else
                    joints16[at] = static_cast<uint16_t>(view.joints[k]);
                weights[at] = view.weights[k];
            }
        }
        for (std::size_t set = 0; set < shape.weightSets; ++set) {
            const std::size_t from = set * 4 * vertices;
            // Byte lengths per set are 4 per vertex for byte joints, 8 for short joints and 16 for
            // the four float weights.
            const int joints =
                small ? buffer.add(joints8.data() + from, 4 * vertices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                                   TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER)
                      : buffer.add(joints16.data() + from, 8 * vertices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                                   TINYGLTF_TYPE_VEC4, TINYGLTF_TARGET_ARRAY_BUFFER);
            primitive.attributes["JOINTS_" + std::to_string(set)] = joints;
            primitive.attributes["WEIGHTS_" + std::to_string(set)] =
                buffer.add(weights.data() + from, 16 * vertices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4,
                           TINYGLTF_TARGET_ARRAY_BUFFER);
        }
    }
    // Points draw their vertices directly and take no indices.
    if (!plan.points)
        primitive.indices = buffer.add(plan.indices, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                       TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
    return primitive;
}

// The game mesh in its own numbering (gltf_record.h).
GameRecord addRecord(const MeshRecord& mesh, const std::vector<GltfPrimitivePlan>& plans, BufferBuilder& buffer) {
    GameRecord r;
    // An empty array gets -1 instead of an accessor, since glTF has no empty accessors.
    auto addIfAny = [&](const void* data, std::size_t count, std::size_t elementBytes, int componentType, int type) {
        return count == 0 ? -1 : buffer.add(data, count * elementBytes, componentType, type);
    };
    r.positions = addIfAny(mesh.positionVertices.data(), mesh.positionVertices.size(), 12,
                           TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3);
    r.normals = addIfAny(mesh.normalVertices.data(), mesh.normalVertices.size(), 12, TINYGLTF_COMPONENT_TYPE_FLOAT,
                         TINYGLTF_TYPE_VEC3);
    for (const TextureVertexArray& set : mesh.textureVertexArrays) {
        std::vector<float> uv;
        uv.reserve(2 * set.entries.size());
        for (const TextureVertex& t : set.entries) uv.insert(uv.end(), {t.u, t.v});
        r.textureVertices.push_back(
            addIfAny(uv.data(), set.entries.size(), 8, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2));
    }
    for (const TextureTriangleArray& set : mesh.textureTriangleArrays)
        r.textureTriangles.push_back(static_cast<int64_t>(std::min(set.entries.size(), mesh.triangles.size())));

    std::vector<uint32_t> counts;
    std::vector<int32_t> bones;
    std::vector<float> weights;
    counts.reserve(mesh.boneWeights.size());
    for (const BoneWeightList& list : mesh.boneWeights) {
        counts.push_back(static_cast<uint32_t>(list.entries.size()));
        for (const BoneWeight& e : list.entries) {
            // Bone numbers go out as UNSIGNED_INT with their int32 bits, so -1 is stored as
            // 4294967295.
            bones.push_back(e.boneNr);
            weights.push_back(e.weight);
        }
    }
    r.weightCounts =
        addIfAny(counts.data(), counts.size(), 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR);
    r.weightBones = addIfAny(bones.data(), bones.size(), 4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR);
    r.weightValues = addIfAny(weights.data(), weights.size(), 4, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR);

    std::vector<int32_t> triangles;
    triangles.reserve(2 * mesh.triangles.size());
    for (const Triangle& t : mesh.triangles) triangles.insert(triangles.end(), {t.materialNr, t.smoothingGroup});
    // The count is the number of triangles; each element is a (materialNr, smoothingGroup) pair of
    // 8 bytes.
    r.triangles =
        addIfAny(triangles.data(), mesh.triangles.size(), 8, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_VEC2);
    // The plans' vertex numbers go in whole, one accessor per primitive in primitive order, which
    // is how takeRecord matches them to primitives.
    for (const GltfPrimitivePlan& plan : plans)
        r.vertexNumbers.push_back(buffer.add(plan.numbers, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR));
    return r;
}

std::size_t expectedBytes(const MeshRecord& mesh, const std::vector<GltfPrimitivePlan>& plans, const Shape& shape) {
    // This estimate is only for the reserve: 64 KB for small items, plus each primitive's numbers,
    // indices and attribute bytes, plus the record's arrays.
    std::size_t bytes = 64 * 1024;
    // Per glTF vertex the bytes are 12 for the position, 12 for the normal, 8 per UV set, and 24
    // per weight set (up to 8 joint bytes and 16 weight bytes).
    const std::size_t perVertex = 12 + (shape.normals ? 12 : 0) + 8 * shape.uvSets + 24 * shape.weightSets;
    for (const GltfPrimitivePlan& plan : plans) bytes += 4 * plan.numbers.size() + 4 * plan.indices.size() + 64;
    for (const GltfPrimitivePlan& plan : plans)
        bytes += perVertex * (plan.numbers.size() / static_cast<std::size_t>(numbersPerVertex(mesh)));
    bytes += 12 * (mesh.positionVertices.size() + mesh.normalVertices.size()) + 8 * mesh.triangles.size();
    for (const auto& set : mesh.textureVertexArrays) bytes += 8 * set.entries.size();
    for (const auto& list : mesh.boneWeights) bytes += 4 + 8 * list.entries.size();
    return bytes + 64 * mesh.boneNames.size();
}

// A name that is already valid UTF-8 is kept as it is; other bytes are read as the game's code
// page.
std::string nodeName(const std::string& text) { return isUtf8(text) ? text : utf8FromGame(text); }

// The skin: a joint node per bone number, identity inverse bind matrices
// (bones have no place in the game's meshes; the mesh is at rest as it is).
void addSkin(const MeshRecord& mesh, tinygltf::Model& model, BufferBuilder& buffer,
             std::vector<std::string>& jointNames) {
    // Joint b stands for bone number b, and an empty name becomes the deleted-bone name, so the
    // joint keeps its number. This must run after node 0 and scene 0 exist, since it adds to the
    // scene and gives node 0 the skin.
    tinygltf::Skin skin;
    std::vector<float> matrices;
    matrices.reserve(16 * mesh.boneNames.size());
    for (std::size_t b = 0; b < mesh.boneNames.size(); ++b) {
        tinygltf::Node joint;
        joint.name =
            mesh.boneNames[b].empty() ? deletedBoneName(static_cast<int32_t>(b)) : utf8FromGame(mesh.boneNames[b]);
        jointNames.push_back(joint.name);
        model.nodes.push_back(std::move(joint));
        skin.joints.push_back(static_cast<int>(model.nodes.size() - 1));
        model.scenes[0].nodes.push_back(skin.joints.back());
        // k % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal of a 4x4 identity.
        for (int k = 0; k < 16; ++k) matrices.push_back(k % 5 == 0 ? 1.0f : 0.0f);
    }
    skin.inverseBindMatrices = buffer.add(matrices, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_MAT4);
    model.skins.push_back(std::move(skin));
    model.nodes[0].skin = 0;
}

Value meshExtras(const MeshRecord& mesh, const std::vector<std::string>& recordedBones, const GameRecord& record) {
    Value::Object o;
    o["className"] = Value(utf8FromGame(mesh.className));
    o["classNameLength"] = Value(static_cast<int>(mesh.classNameLength));
    Value::Array bones;
    for (const std::string& name : recordedBones) bones.push_back(Value(name));
    if (!bones.empty()) o["bones"] = Value(std::move(bones));
    o["record"] = recordValue(record);
    Value::Object extras;
    extras[kExtrasKey] = Value(std::move(o));
    return Value(std::move(extras));
}

std::string jsonText(const tinygltf::Model& model, std::size_t bufferBytes, const std::string& binUri, bool pretty) {
    tinygltf::TinyGLTF library;
    std::ostringstream out;
    library.WriteGltfSceneToStream(&model, out, false, false);
    // The library writes a buffer's bytes itself, inline or to a file of its
    // choosing; the buffer here goes into an AtomicFile, so it is added last.
    nlohmann::json json = nlohmann::json::parse(out.str());
    // The single buffer has its byteLength, and a uri only in the text form; in a .glb, a buffer
    // without a uri is the BIN chunk.
    nlohmann::json buffer = {{"byteLength", bufferBytes}};
    if (!binUri.empty()) buffer["uri"] = binUri;
    json["buffers"] = nlohmann::json::array({buffer});
    // Indents by 2 for the text form and writes compact JSON for .glb.
    return json.dump(pretty ? 2 : -1);
}

// Writes little-endian, as GLB header fields and chunk lengths are.
void putLe32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void writeGlb(const std::string& path, std::string json, const std::string& bin, Replaced replaced) {
    // GLB chunks must be 4-byte aligned, so JSON is padded with spaces, which JSON parsers skip,
    // and BIN with zeros; a 101-byte JSON gains 3.
    json.append((4 - json.size() % 4) % 4, ' ');
    const std::size_t binPadding = (4 - bin.size() % 4) % 4;
    // The total is a 12-byte file header, then each chunk's 8-byte length and type before its
    // data.
    const uint64_t total = 12 + 8 + json.size() + 8 + bin.size() + binPadding;
    // The header's length field is 32-bit, so larger totals cannot be written as .glb.
    if (total > 0xFFFFFFFFu)
        throw MeshError(path, "the mesh needs " + std::to_string(total) +
                                  " bytes, more than a binary glTF file can hold (4 GB); write the text form");
    std::string head = "glTF";
    putLe32(head, 2);
    putLe32(head, static_cast<uint32_t>(total));
    putLe32(head, static_cast<uint32_t>(json.size()));
    head += "JSON";
    head += json;
    putLe32(head, static_cast<uint32_t>(bin.size() + binPadding));
    head += std::string("BIN\0", 4);
    // The file is committed only after header, buffer and padding have all been written.
    AtomicFile file(path);
    file.write(head);
    file.write(bin);
    file.write(std::string(binPadding, '\0'));
    file.commit(replaced);
}

}  // namespace

std::string writeGLTF(const MeshRecord& mesh, const std::string& basePath, GltfForm form, Feedback& feedback,
                      Replaced replaced) {
    const std::string path = basePath + (form == GltfForm::binary ? ".glb" : ".gltf");
    if (mesh.positionVertices.empty()) throw MeshError(path, "the mesh has no vertices to write");
    // These are more bone numbers than the UNSIGNED_SHORT joint numbers 0 to 65535 can name.
    if (mesh.boneNames.size() > kMaxJoints)
        throw MeshError(path, "the mesh has " + std::to_string(mesh.boneNames.size()) +
                                  " bone numbers; glTF joints go up to " + std::to_string(kMaxJoints));
    const std::vector<GltfPrimitivePlan> plans = planPrimitives(mesh, path);
    WeightNotes notes;
    const Shape shape = shapeOf(mesh, notes);
    const auto width = static_cast<std::size_t>(numbersPerVertex(mesh));

    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "quorvex-mesh";
    BufferBuilder buffer(model, expectedBytes(mesh, plans, shape));
    // Materials are added before the primitives that refer to them by number.
    for (const Material& m : mesh.materials) addGltfMaterial(model, m);

    tinygltf::Mesh gltfMesh;
    gltfMesh.name = nodeName(mesh.meshName);
    for (const GltfPrimitivePlan& plan : plans)
        gltfMesh.primitives.push_back(makePrimitive(mesh, plan, shape, width, buffer, model));
    // The record comes after all primitives, so its accessors follow theirs in the buffer.
    GameRecord record = addRecord(mesh, plans, buffer);
    model.meshes.push_back(std::move(gltfMesh));

    tinygltf::Node meshNode;
    meshNode.name = model.meshes[0].name;
    meshNode.mesh = 0;
    model.nodes.push_back(std::move(meshNode));
    // The mesh node is node 0 and the scene's first node, and addSkin relies on both.
    model.scenes.emplace_back().nodes.push_back(0);
    model.defaultScene = 0;
    std::vector<std::string> jointNames;
    // The mesh is skinned only when it has bone names; weightSets is 0 otherwise.
    if (shape.weightSets > 0) addSkin(mesh, model, buffer, jointNames);

    std::vector<std::string> recordedBones;
    for (const std::string& name : mesh.boneNames) recordedBones.push_back(utf8FromGame(name));
    const std::vector<std::string_view> buffers{buffer.bytes()};
    // The fingerprint covers the finished model and buffer, joints included, so it is taken after
    // everything except the extras, which recordCheck does not read.
    record.check = recordCheck(GltfData{model, buffers, path}, 0, jointNames, recordedBones, record);
    model.meshes[0].extras = meshExtras(mesh, recordedBones, record);

    // These warnings use shapeOf's counts, one warning per kind, while the record already keeps
    // every entry.
    if (notes.leftOut > 0)
        feedback.warning(std::to_string(notes.leftOut) +
                         " weights name no bone or are not positive: the editor does not see them (the file keeps "
                         "them for the way back)");
    if (notes.cut > 0)
        feedback.warning(std::to_string(notes.cut) +
                         " vertices have weights for more than 8 bones: the editor sees the 8 largest (the file keeps "
                         "all of them for the way back)");
    for (std::size_t s = 0; s < mesh.textureTriangleArrays.size(); ++s)
        if (mesh.textureTriangleArrays[s].entries.size() > mesh.triangles.size())
            feedback.warning("texture triangle set " + std::to_string(s + 1) + " has " +
                             std::to_string(mesh.textureTriangleArrays[s].entries.size() - mesh.triangles.size()) +
                             " entries more than the mesh has triangles: they are left out");

    if (form == GltfForm::binary) {
        writeGlb(path, jsonText(model, buffer.bytes().size(), {}, false), buffer.bytes(), replaced);
    } else {
        const std::string binPath = basePath + ".bin";
        // binName, escaped as a URI, becomes the buffer's uri in the .gltf text.
        const std::string binName = binPath.substr(fileNameStart(binPath));
        AtomicFile gltfFile(path);
        AtomicFile binFile(binPath);
        gltfFile.write(jsonText(model, buffer.bytes().size(), uriFromPath(binName), true));
        binFile.write(buffer.bytes());
        commitTogether(gltfFile, binFile, replaced);
    }
    feedback.message(path + " written");
    return path;
}

}  // namespace qmc
