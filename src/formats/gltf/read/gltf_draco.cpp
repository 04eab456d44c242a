// Decoding KHR_draco_mesh_compression primitives (see gltf_draco.h).
#include "formats/gltf/read/gltf_draco.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <stdexcept>

#include "formats/gltf/core/gltf_accessor.h"
#include "model/mesh_error.h"
#include "model/shown_text.h"

#if defined(QMC_HAVE_DRACO)
#include <draco/compression/decode.h>
#include <draco/compression/point_cloud/point_cloud_decoder.h>
#include <draco/core/varint_decoding.h>
#include <draco/metadata/metadata_decoder.h>
#endif

namespace qmc {
namespace {

// Where the indices of a compressed primitive wait in its extension entry
// while the library reads the JSON.
constexpr const char* kSetAsideIndices = "indices";

// Returns a pointer into the primitive's own extensions map, or null when the primitive has no
// Draco entry; both the decoding loop and the no-Draco loop use that null to skip uncompressed
// primitives.
const tinygltf::Value* dracoOf(const tinygltf::Primitive& primitive) {
    const auto it = primitive.extensions.find(kDracoExtension);
    return it == primitive.extensions.end() ? nullptr : &it->second;
}

// "\"NORMAL\"", built step by step: GCC 12 misreads "x" + string + "y" (-Wrestrict).
std::string quoted(const std::string& name) {
    // The name goes through excerpt and shownText before it is quoted, so an error message shows a
    // mesh or attribute name only in that shortened, displayable form.
    std::string shown = "\"";
    shown.append(shownText(excerpt(name))).append("\"");
    return shown;
}

// Subject of every error about a primitive: for example, primitive 0 of mesh 2 named Body gives
// `primitive 0 of mesh 2 "Body"`, and an unnamed mesh ends after the number.
std::string primitiveName(const tinygltf::Model& model, std::size_t m, std::size_t p) {
    const std::string& name = model.meshes[m].name;
    return "primitive " + std::to_string(p) + " of mesh " + std::to_string(m) +
           (name.empty() ? "" : " " + quoted(name));
}

#if defined(QMC_HAVE_DRACO)

// While decoding: per triangle the connectivity (corner tables, traversal
// state, the faces), per vertex and attribute the values in their decoded,
// portable and final forms with the maps between them. On a grid of 180000
// triangles and 90000 vertices the library peaked at 12 MB with positions
// alone and 40 MB with five attributes (edgebreaker, quantised; the
// sequential method takes less); these cover both with some room. The
// edgebreaker method learns the number of vertices only while decoding: a
// file whose JSON claims fewer than its data holds (up to three per
// triangle) can make the attributes take up to six times what is allowed
// for them before it fails.
constexpr std::size_t kDecodingPerTriangle = 64;
// Charged per vertex for each attribute (decode multiplies it by the number of targets): 90000
// vertices with five attributes cost 90000 × 80 × 5 = 36 MB, and 180000 triangles add 180000 × 64
// ≈ 11.5 MB.
constexpr std::size_t kDecodingPerValue = 80;

// What the compressed data announces in its first bytes.
struct DracoCounts {
    // Triangles as the connectivity header states them; decode checks them against the indices
    // accessor and, after decoding, against the mesh.
    uint32_t faces = 0;
    bool pointsKnown = false;  // the sequential method names them; edgebreaker finds them while decoding
    // Meaningful only when pointsKnown is set; it stays 0 for edgebreaker.
    uint32_t points = 0;
};

// Reads the header and the counts at the start of the connectivity, the
// way the library's decoder reads them, without decoding anything else.
// False when the bytes are not a Draco mesh of a version the library reads.
bool peekCounts(std::string_view bytes, DracoCounts& counts) {
    // A buffer of its own over the same bytes, so the real decode later starts again from the
    // first byte.
    draco::DecoderBuffer buffer;
    buffer.Init(bytes.data(), bytes.size());
    draco::DracoHeader header;
    // Fills in the version, encoder type and encoder method; a failure here means the bytes do not
    // start as a Draco stream.
    if (!draco::PointCloudDecoder::DecodeHeader(&buffer, &header).ok()) return false;
    if (header.encoder_type != draco::TRIANGULAR_MESH) return false;
    const uint16_t version = DRACO_BITSTREAM_VERSION(header.version_major, header.version_minor);
    // Refuses major version 0 and anything newer than the library's mesh bitstream version, so
    // counts are read only from layouts this function knows.
    if (header.version_major < 1 || version > draco::kDracoMeshBitstreamVersion) return false;
    // The buffer's own decoding follows this version, as in the library's decoder before it reads
    // the connectivity.
    buffer.set_bitstream_version(version);
    // From 1.3 on, flagged metadata sits between the header and the connectivity, so it has to be
    // read through before the counts can be reached.
    if (version >= DRACO_BITSTREAM_VERSION(1, 3) && (header.flags & METADATA_FLAG_MASK)) {
        draco::GeometryMetadata metadata;
        if (!draco::MetadataDecoder().DecodeGeometryMetadata(&buffer, &metadata)) return false;
    }
    // Counts are four-byte numbers before 2.0 (2.2 for the sequential method), varints after.
    auto count = [&](uint32_t& out, uint16_t varintsFrom) {
        // A version below varintsFrom reads a fixed four-byte number, otherwise a varint: at 2.1
        // the sequential method (varints from 2.2) still reads four bytes while edgebreaker (from
        // 2.0) reads a varint.
        return version < varintsFrom ? buffer.Decode(&out) : draco::DecodeVarint(&out, &buffer);
    };
    uint32_t ignored = 0;
    // The sequential method stores faces then points, so both counts are known before decoding.
    if (header.encoder_method == draco::MESH_SEQUENTIAL_ENCODING) {
        counts.pointsKnown = true;
        return count(counts.faces, DRACO_BITSTREAM_VERSION(2, 2)) &&
               count(counts.points, DRACO_BITSTREAM_VERSION(2, 2));
    }
    // Only the sequential and edgebreaker methods are read; any other method makes the whole
    // primitive fail.
    if (header.encoder_method != draco::MESH_EDGEBREAKER_ENCODING) return false;
    // The traversal byte is read only to step past it.
    uint8_t traversal = 0;
    if (!buffer.Decode(&traversal)) return false;
    if (version < DRACO_BITSTREAM_VERSION(2, 2) && !count(ignored, DRACO_BITSTREAM_VERSION(2, 0)))
        return false;  // the new vertices of older versions
    // The count before faces is read and dropped; an edgebreaker mesh's real number of points is
    // learned only by decoding, so pointsKnown stays false and decode checks the points
    // afterwards.
    return count(ignored, DRACO_BITSTREAM_VERSION(2, 0)) && count(counts.faces, DRACO_BITSTREAM_VERSION(2, 0));
}

// Writes attribute values of the decoded mesh as the accessor's component
// type says, tightly packed: point i of the mesh is vertex i.
template <class T>
bool convertValues(const draco::PointAttribute& attribute, std::size_t points, int components, char* out) {
    // One scratch value, reused for every point.
    std::vector<T> value(static_cast<std::size_t>(components));
    for (std::size_t i = 0; i < points; ++i) {
        // A point's value is found through the attribute's map; an index past the attribute's
        // values fails the conversion before ConvertValue reads it.
        const draco::AttributeValueIndex at = attribute.mapped_index(draco::PointIndex(static_cast<uint32_t>(i)));
        if (at.value() >= attribute.size() ||
            !attribute.ConvertValue<T>(at, static_cast<int8_t>(components), value.data()))
            return false;
        // Point i lands at i × components × sizeof(T): point 5 of a three-component float
        // attribute starts at byte 60.
        std::memcpy(out + i * components * sizeof(T), value.data(), components * sizeof(T));
    }
    return true;
}

// The accessor's component type picks T; any type not listed returns false, which decode reports
// as values the accessor cannot hold.
bool convertAttribute(const draco::PointAttribute& attribute, std::size_t points, int componentType, int components,
                      char* out) {
    switch (componentType) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT:
        return convertValues<float>(attribute, points, components, out);
    case TINYGLTF_COMPONENT_TYPE_BYTE:
        return convertValues<int8_t>(attribute, points, components, out);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return convertValues<uint8_t>(attribute, points, components, out);
    case TINYGLTF_COMPONENT_TYPE_SHORT:
        return convertValues<int16_t>(attribute, points, components, out);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
        return convertValues<uint16_t>(attribute, points, components, out);
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        return convertValues<uint32_t>(attribute, points, components, out);
    default:
        return false;
    }
}

// The decoded triangles as indices of type T; false when one names a
// vertex T cannot hold.
template <class T>
bool writeIndices(const draco::Mesh& mesh, char* out) {
    // Faces in order, three corners each, in the flat layout of a glTF index array.
    for (uint32_t f = 0; f < mesh.num_faces(); ++f) {
        const draco::Mesh::Face& face = mesh.face(draco::FaceIndex(f));
        for (int c = 0; c < 3; ++c) {
            const uint32_t v = face[c].value();
            // An index too large for T fails the whole array: vertex 256 cannot go into
            // UNSIGNED_BYTE indices.
            if (v > std::numeric_limits<T>::max()) return false;
            const T index = static_cast<T>(v);
            // Corner c of face f goes to byte (3f + c) × sizeof(T): face 2, corner 1 with uint16_t
            // indices is at byte 14.
            std::memcpy(out + (3 * std::size_t{f} + static_cast<std::size_t>(c)) * sizeof(T), &index, sizeof(T));
        }
    }
    return true;
}

// The first corner naming a point the mesh does not have, or SIZE_MAX.
std::size_t strayCorner(const draco::Mesh& mesh) {
    // The position it returns is 3f + c, the same numbering as the index array, so the error can
    // name the index as the file's indices would.
    for (uint32_t f = 0; f < mesh.num_faces(); ++f)
        for (int c = 0; c < 3; ++c)
            if (mesh.face(draco::FaceIndex(f))[c].value() >= mesh.num_points())
                return 3 * std::size_t{f} + static_cast<std::size_t>(c);
    return SIZE_MAX;
}

// One object serves every primitive of a model, so rewritten_ and held_ span all of them, and the
// decoded arrays are added to the model, buffer list and storage it was given.
class DracoDecoding {
public:
    // All five are kept as references, so the caller's objects must outlive the decoding.
    DracoDecoding(tinygltf::Model& model, std::vector<std::string_view>& buffers, std::deque<std::string>& storage,
                  ReadBudget& budget, const std::string& path)
        : model_(model), buffers_(buffers), storage_(storage), budget_(budget), path_(path) {}

    void decode(std::size_t m, std::size_t p, const tinygltf::Value& extension);
    // Bytes of decoded arrays added over all decode calls so far.
    std::size_t held() const { return held_; }

private:
    // what_ is set at the start of decode, so each message begins with the primitive it is about.
    [[noreturn]] void fail(const std::string& detail) const { throw MeshError(path_, what_ + " " + detail); }
    std::string_view compressedBytes(const tinygltf::Value& extension) const;
    // The accessor the decoded array goes to: its own number unless another
    // compressed primitive took that one already, then a copy of it.
    int ownAccessor(int index);
    // Keeps bytes as a new buffer and points accessor `index` to it.
    void place(int index, std::string bytes);

    tinygltf::Model& model_;
    std::vector<std::string_view>& buffers_;
    std::deque<std::string>& storage_;
    ReadBudget& budget_;
    const std::string& path_;
    std::string what_;
    // Accessors already pointed at decoded data; a second use of one of them gets a copy instead.
    std::set<int> rewritten_;
    std::size_t held_ = 0;
};

// Checks the bufferView number, its buffer and its range in turn, each failure with its own
// message.
std::string_view DracoDecoding::compressedBytes(const tinygltf::Value& extension) const {
    const tinygltf::Value& viewNumber = extension.Get("bufferView");
    if (!viewNumber.IsInt()) fail("has no bufferView for its compressed data");
    const int v = viewNumber.GetNumberAsInt();
    if (v < 0 || static_cast<std::size_t>(v) >= model_.bufferViews.size())
        fail("names bufferView " + std::to_string(v) + " for its compressed data, which does not exist");
    const tinygltf::BufferView& view = model_.bufferViews[static_cast<std::size_t>(v)];
    const std::string viewName = "bufferView " + std::to_string(v) + " of its compressed data";
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= buffers_.size())
        fail("has " + viewName + " in buffer " + std::to_string(view.buffer) + ", which does not exist");
    const std::string_view buffer = buffers_[static_cast<std::size_t>(view.buffer)];
    // Comparing the length with the room after the offset cannot wrap: buffer 100, offset 90,
    // length 20 fails since 20 > 10.
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset)
        fail("has " + viewName + " reaching past the end of buffer " + std::to_string(view.buffer));
    // A view into the buffer's bytes, not a copy.
    return buffer.substr(view.byteOffset, view.byteLength);
}

int DracoDecoding::ownAccessor(int index) {
    // The first primitive that decodes into an accessor keeps its number.
    if (rewritten_.insert(index).second) return index;
    // A later primitive sharing it, say two primitives with POSITION in accessor 4, gets a copy
    // appended at the end, so the first one's decoded data is not overwritten.
    model_.accessors.push_back(model_.accessors[static_cast<std::size_t>(index)]);
    const int copy = static_cast<int>(model_.accessors.size() - 1);
    rewritten_.insert(copy);
    return copy;
}

void DracoDecoding::place(int index, std::string bytes) {
    // A fresh view over a whole new buffer: offset 0 and no stride, matching the tightly packed
    // bytes written by convertValues and writeIndices.
    tinygltf::BufferView view;
    view.buffer = static_cast<int>(buffers_.size());
    view.byteLength = bytes.size();
    // A deque keeps the addresses of its strings when more are added, so the string_views already
    // in buffers_ stay valid.
    buffers_.push_back(storage_.emplace_back(std::move(bytes)));
    model_.bufferViews.push_back(view);
    tinygltf::Accessor& accessor = model_.accessors[static_cast<std::size_t>(index)];
    accessor.bufferView = static_cast<int>(model_.bufferViews.size() - 1);
    accessor.byteOffset = 0;
    // Sparse data is cleared: the decoded bytes are the whole array.
    accessor.sparse = {};
}

void DracoDecoding::decode(std::size_t m, std::size_t p, const tinygltf::Value& extension) {
    what_ = primitiveName(model_, m, p) + " (compressed with " + kDracoExtension + ")";
    tinygltf::Primitive& primitive = model_.meshes[m].primitives[p];
    // Only triangle lists are decoded; strips, fans and other modes fail.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES) fail("is not made of triangles");
    if (!extension.IsObject()) fail("has an extension entry that is not an object");
    const std::string_view compressed = compressedBytes(extension);

    // The arrays it decodes to, as the JSON describes them.
    struct Target {
        std::string name;
        int accessor = -1;
        uint32_t id = 0;
        int components = 0;
        // Components times component size: a float VEC3 is 12 bytes.
        std::size_t elementSize = 0;
    };
    std::vector<Target> targets;
    const tinygltf::Value& ids = extension.Get("attributes");
    if (!ids.IsObject()) fail("has no attribute list for its compressed data");
    std::size_t vertices = 0;
    for (const std::string& name : ids.Keys()) {
        const std::string shown = quoted(name);
        const tinygltf::Value& id = ids.Get(name);
        const auto it = primitive.attributes.find(name);
        if (it == primitive.attributes.end())
            fail("compresses the attribute " + shown + ", which the primitive does not have");
        if (!id.IsInt() || id.GetNumberAsInt() < 0) fail("gives the attribute " + shown + " no valid Draco id");
        if (it->second < 0 || static_cast<std::size_t>(it->second) >= model_.accessors.size())
            fail("has the attribute " + shown + " in accessor " + std::to_string(it->second) +
                 ", which does not exist");
        const tinygltf::Accessor& a = model_.accessors[static_cast<std::size_t>(it->second)];
        const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        const int size = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        // Matrices (more than four components) and types that give no size are refused.
        if (components <= 0 || components > 4 || size <= 0)
            fail("has the attribute " + shown + " in accessor " + std::to_string(it->second) +
                 ", which is no vector of numbers");
        // The first attribute sets the vertex count; every later one must agree with it.
        if (!targets.empty() && a.count != vertices)
            fail("has attributes of different lengths (" + std::to_string(vertices) + " and " +
                 std::to_string(a.count) + ")");
        vertices = a.count;
        targets.push_back({name, it->second, static_cast<uint32_t>(id.GetNumberAsInt()), components,
                           static_cast<std::size_t>(components) * static_cast<std::size_t>(size)});
    }
    if (targets.empty()) fail("compresses no attribute");
    // Draco counts points in 32 bits, so more vertices cannot come from compressed data.
    if (vertices > std::numeric_limits<uint32_t>::max())
        fail("has " + std::to_string(vertices) + " vertices in its JSON, more than compressed data can hold");
    // Restores the indices that setAsideDracoIndices moved into the extension entry before the
    // JSON was parsed.
    if (const tinygltf::Value& indices = extension.Get(kSetAsideIndices); indices.IsInt())
        primitive.indices = indices.GetNumberAsInt();
    // Without an indices accessor the triangles are written as UNSIGNED_INT.
    int indexType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    if (primitive.indices >= 0) {
        if (static_cast<std::size_t>(primitive.indices) >= model_.accessors.size())
            fail("has indices in accessor " + std::to_string(primitive.indices) + ", which does not exist");
        indexType = model_.accessors[static_cast<std::size_t>(primitive.indices)].componentType;
        if (indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE && indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            indexType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            fail("has indices of component type " + componentTypeName(indexType) +
                 "; they must be UNSIGNED_BYTE, UNSIGNED_SHORT or UNSIGNED_INT");
    }
    const std::size_t indexSize = static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(indexType));

    // The counts the data announces, against the JSON and the budget,
    // before the library allocates for them.
    DracoCounts counts;
    if (!peekCounts(compressed, counts)) fail("holds compressed data that is not a Draco mesh this program reads");
    if (primitive.indices >= 0) {
        const std::size_t indices = model_.accessors[static_cast<std::size_t>(primitive.indices)].count;
        // The indices accessor must hold three per announced triangle: 300 indices for 100
        // triangles.
        if (indices != 3 * std::size_t{counts.faces})
            fail("has " + std::to_string(indices) + " indices in its JSON; its compressed data holds " +
                 std::to_string(counts.faces) + " triangles (" + std::to_string(3 * std::size_t{counts.faces}) +
                 " indices)");
    }
    if (counts.pointsKnown && counts.points != vertices)
        fail("has " + std::to_string(vertices) + " vertices in its JSON; its compressed data holds " +
             std::to_string(counts.points));
    // Final arrays: 100 triangles with uint16_t indices take 600 bytes, and 50 vertices with a
    // float VEC3 POSITION add 600 more, 1200 in all.
    std::size_t decodedBytes = 3 * std::size_t{counts.faces} * indexSize;
    for (const Target& t : targets) decodedBytes += vertices * t.elementSize;
    // The library's working memory is checked on a copy of the budget, so it is not kept as spent;
    // only the decoded arrays are spent from the real budget, and last, so nothing is charged when
    // an earlier check fails.
    ReadBudget whileDecoding = budget_;
    if (!whileDecoding.spend(counts.faces, kDecodingPerTriangle) ||
        !whileDecoding.spend(vertices, kDecodingPerValue * targets.size()) || !whileDecoding.spend(decodedBytes, 1) ||
        !budget_.spend(decodedBytes, 1))
        fail("decodes to " + std::to_string(counts.faces) + " triangles and " + std::to_string(vertices) +
             " vertices: too many for a file of this size");

    draco::DecoderBuffer buffer;
    buffer.Init(compressed.data(), compressed.size());
    draco::Decoder decoder;
    std::unique_ptr<draco::Mesh> mesh;
    // Running out of memory inside the library becomes a MeshError naming the primitive.
    try {
        auto decoded = decoder.DecodeMeshFromBuffer(&buffer);
        if (!decoded.ok())
            fail("holds compressed data that cannot be decoded: " + shownText(decoded.status().error_msg_string()));
        mesh = std::move(decoded).value();
    } catch (const std::bad_alloc&) {
        fail("holds compressed data that needs more memory than there is to decode");
    } catch (const std::length_error&) {
        fail("holds compressed data that needs more memory than there is to decode");
    }
    // For edgebreaker this is the first check of the vertex count against the JSON.
    if (mesh->num_points() != vertices)
        fail("has " + std::to_string(vertices) + " vertices in its JSON; its compressed data decodes to " +
             std::to_string(mesh->num_points()));
    if (mesh->num_faces() != counts.faces) fail("decodes to another number of triangles than it announces");
    // A corner naming a point past the mesh is refused here, before any index array is written.
    if (const std::size_t corner = strayCorner(*mesh); corner != SIZE_MAX)
        fail("holds compressed data whose index " + std::to_string(corner) + " names vertex " +
             std::to_string(mesh->face(draco::FaceIndex(static_cast<uint32_t>(corner / 3)))[corner % 3].value()) +
             " of " + std::to_string(mesh->num_points()));

    // Each target must exist in the decoded mesh with the accessor's number of components before
    // its bytes are converted.
    for (const Target& t : targets) {
        const draco::PointAttribute* attribute = mesh->GetAttributeByUniqueId(t.id);
        const std::string shown = quoted(t.name);
        if (!attribute) fail("has no Draco attribute " + std::to_string(t.id) + " for " + shown);
        if (attribute->num_components() != t.components)
            fail("has " + std::to_string(attribute->num_components()) + " components in Draco attribute " +
                 std::to_string(t.id) + " for " + shown + "; its accessor has " + std::to_string(t.components));
        // The accessor is chosen before converting, and its component type decides the form of the
        // values.
        const int index = ownAccessor(t.accessor);
        std::string bytes(vertices * t.elementSize, '\0');
        if (!convertAttribute(*attribute, vertices, model_.accessors[static_cast<std::size_t>(index)].componentType,
                              t.components, bytes.data()))
            fail("has values in Draco attribute " + std::to_string(t.id) + " for " + shown +
                 " that its accessor's component type cannot hold");
        // The primitive now names the accessor that holds its decoded array, which may be a copy.
        primitive.attributes[t.name] = index;
        place(index, std::move(bytes));
    }

    std::string indexBytes(3 * std::size_t{counts.faces} * indexSize, '\0');
    const bool fits =
        indexType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? writeIndices<uint8_t>(*mesh, indexBytes.data())
        : indexType == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? writeIndices<uint16_t>(*mesh, indexBytes.data())
                                                              : writeIndices<uint32_t>(*mesh, indexBytes.data());
    if (!fits) fail("has a vertex index its indices' component type " + componentTypeName(indexType) + " cannot hold");
    // No indices in the JSON: a new accessor is made and marked, so ownAccessor treats it as
    // already taken.
    if (primitive.indices < 0) {
        tinygltf::Accessor indices;
        indices.componentType = indexType;
        indices.type = TINYGLTF_TYPE_SCALAR;
        indices.count = 3 * std::size_t{counts.faces};
        model_.accessors.push_back(indices);
        primitive.indices = static_cast<int>(model_.accessors.size() - 1);
        rewritten_.insert(primitive.indices);
    } else {
        primitive.indices = ownAccessor(primitive.indices);
    }
    place(primitive.indices, std::move(indexBytes));
    // Counted once per primitive, after all its arrays are placed.
    held_ += decodedBytes;
}

#endif

}  // namespace

// Works on the raw JSON before the model is parsed: each Draco primitive's top-level indices move
// into its extension entry, after any value already there under that key is dropped; decode later
// moves them back.
void setAsideDracoIndices(nlohmann::json& json) {
    const auto meshes = json.find("meshes");
    if (meshes == json.end() || !meshes->is_array()) return;
    for (nlohmann::json& mesh : *meshes) {
        const auto primitives = mesh.is_object() ? mesh.find("primitives") : mesh.end();
        if (primitives == mesh.end() || !primitives->is_array()) continue;
        for (nlohmann::json& primitive : *primitives) {
            if (!primitive.is_object()) continue;
            const auto extensions = primitive.find("extensions");
            if (extensions == primitive.end() || !extensions->is_object()) continue;
            const auto extension = extensions->find(kDracoExtension);
            if (extension == extensions->end() || !extension->is_object()) continue;
            extension->erase(kSetAsideIndices);
            if (const auto indices = primitive.find("indices"); indices != primitive.end()) {
                (*extension)[kSetAsideIndices] = *indices;
                primitive.erase(indices);
            }
        }
    }
}

// Decodes every Draco primitive in mesh order and returns the bytes the decoded arrays take; the
// first primitive that fails stops with a MeshError.
std::size_t decodeDracoPrimitives(tinygltf::Model& model, std::vector<std::string_view>& buffers,
                                  std::deque<std::string>& storage, ReadBudget& budget, const std::string& path) {
#if defined(QMC_HAVE_DRACO)
    DracoDecoding decoding(model, buffers, storage, budget, path);
    for (std::size_t m = 0; m < model.meshes.size(); ++m)
        for (std::size_t p = 0; p < model.meshes[m].primitives.size(); ++p)
            if (const tinygltf::Value* extension = dracoOf(model.meshes[m].primitives[p]))
                decoding.decode(m, p, *extension);
    return decoding.held();
#else
    (void)buffers;
    (void)storage;
    (void)budget;
    // In a build without Draco, the first compressed primitive makes the read fail with a message
    // naming it.
    for (std::size_t m = 0; m < model.meshes.size(); ++m)
        for (std::size_t p = 0; p < model.meshes[m].primitives.size(); ++p)
            if (dracoOf(model.meshes[m].primitives[p]))
                throw MeshError(
                    path, primitiveName(model, m, p) + " uses " + kDracoExtension + ", which this build cannot read");
    return 0;
#endif
}

}  // namespace qmc
