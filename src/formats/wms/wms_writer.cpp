/*
 * Turns a MeshRecord into the bytes of the binary form, in the order readWMS reads them.
 * checkWritableWMS goes through every count, string length, texture and texture vertex first and
 * throws MeshError naming the path at the first one that does not fit. writeBody can therefore
 * cast counts to Int32 and take stored texture names without checking them again. writeBody drives
 * WmsOut, which puts each field into an OutBuffer little-endian. writeWMS sends that buffer to an
 * AtomicFile, and wmsBytes keeps it in memory.
 */
#include "formats/wms/wms_writer.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <type_traits>

#include "formats/common/out_buffer.h"
#include "formats/common/writable_text.h"
#include "model/material_fields.h"
#include "model/mesh_error.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "model/texture_path.h"

namespace qmc {
namespace {

// Counts and string lengths are Int32 fields; the reader takes no negative one.
constexpr std::size_t kMostCount = INT32_MAX;

std::string_view headerOf(const MeshRecord& mesh) {
    // An empty class name means the text form gave none, so the game's own header is stored; any
    // other name is stored as it is.
    return mesh.className.empty() ? kGameMeshClassName : std::string_view(mesh.className);
}

// The name the file stores for a texture, none for a path it cannot store.
std::optional<std::string_view> storedTexture(const std::string& texture) {
    // A texture kept wrapped as "..\texture\NAME.png" is stored as its bare NAME.
    if (const auto name = wrappedTextureName(texture)) return name;
    // A texture that isGameTexturePath rejects is stored unchanged; one it accepts but that is not
    // in wrapped form cannot be stored.
    if (!isGameTexturePath(texture)) return texture;
    return std::nullopt;
}

class Checks {
public:
    explicit Checks(const std::string& path) : path_(path) {}

    // The largest count allowed is INT32_MAX, 2147483647; a count of 2147483648 is refused,
    // because the reader would see it as negative.
    void count(std::size_t n, const std::string& what) const {
        if (n > kMostCount)
            refuse("the mesh has " + std::to_string(n) + " " + what + ", more than the binary form's count holds (" +
                   std::to_string(kMostCount) + ")");
    }

    // whose() names the text; it is called only for a text that fails.
    template <class Whose>
    void text(std::string_view text, Whose whose) const {
        if (text.size() > kMostCount)
            refuse(whose() + " is " + std::to_string(text.size()) +
                   " characters long, more than the binary form's length holds (" + std::to_string(kMostCount) + ")");
    }

    // Returns the name that will be stored, so that the caller can then check its length too.
    std::string_view texture(const Material& m, const std::string& which) const {
        const auto name = storedTexture(m.texture);
        if (!name)
            refuse("the texture of " + which + " " + quotedForMessage(m.texture) +
                   " is neither a bare name nor ..\\texture\\NAME.png: the binary form holds only a bare NAME");
        return *name;
    }

    [[noreturn]] void refuse(const std::string& detail) const { throw MeshError(path_, detail); }

private:
    // Held by reference, so a Checks must not outlive the path string it was given.
    const std::string& path_;
};

// Fields in the file's byte order (little-endian), whatever the machine's.
class WmsOut {
public:
    explicit WmsOut(OutBuffer& out) : out_(out) {}

    void int32(int32_t v) {
        // Shifting the unsigned value gives defined results for negative values too: -1 is written
        // as FF FF FF FF.
        const auto u = static_cast<uint32_t>(v);
        char* p = out_.room(4);
        // The low byte goes first: 0x01020304 is written as 04 03 02 01.
        for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
        out_.advanceTo(p + 4);
    }
    // The float's bits are written unchanged: 1.0f is 0x3F800000, written as 00 00 80 3F.
    void float32(float v) { int32(std::bit_cast<int32_t>(v)); }
    // Checked to fit an Int32 before anything was written.
    void count(std::size_t n) { int32(static_cast<int32_t>(n)); }

    // The length, then each byte as a character of two bytes, the high one 0.
    void text(std::string_view s) {
        // The cast inside count is exact only because checkWritableWMS has already limited every
        // text to INT32_MAX characters.
        count(s.size());
        // Each character takes two bytes, so a chunk of kMostRoom / 2 characters never asks the
        // buffer for more than kMostRoom bytes.
        constexpr std::size_t kChunk = OutBuffer::kMostRoom / 2;
        for (std::size_t at = 0; at < s.size(); at += kChunk) {
            const std::size_t n = std::min(kChunk, s.size() - at);
            char* p = out_.room(2 * n);
            for (std::size_t i = 0; i < n; ++i) {
                *p++ = s[at + i];
                *p++ = '\0';
            }
            out_.advanceTo(p);
        }
    }

    // Elements whose fields have the file's order and size (asserted in
    // mesh_record.h), written as they lie in memory: a big array goes to
    // the file in one piece.
    template <class T>
    void records(std::span<const T> elements) {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
        if (elements.empty()) return;  // no data() to copy from
        const auto* bytes = reinterpret_cast<const char*>(elements.data());
        // On a little-endian machine the elements already lie in memory in the file's byte order,
        // so their bytes are handed to the buffer in one call.
        if constexpr (std::endian::native == std::endian::little) {
            out_.text({bytes, elements.size_bytes()});
        } else {
            // On a big-endian machine each 4-byte field is read back and written again through
            // int32, which puts it in file order; this relies on every field being 4 bytes wide.
            for (std::size_t at = 0; at < elements.size_bytes(); at += 4) {
                int32_t field;
                std::memcpy(&field, bytes + at, 4);
                int32(field);
            }
        }
    }
    template <class T>
    void counted(const std::vector<T>& elements) {
        count(elements.size());
        records(std::span<const T>(elements));
    }

    void colour(const Colour& c) {
        // The colour's floats are written one after another, in their order in Colour.
        for (const float f : c) float32(f);
    }

private:
    OutBuffer& out_;
};

// In the file's order; a text writes its own length.
void writeMaterial(WmsOut& out, const Material& m) {
    // The rows are in binary order, and each length row comes just before its text row, so the
    // length that text() writes lands where the binary form expects it.
    for (const MaterialField& f : kMaterialFields) {
        switch (f.kind) {
        case MaterialFieldKind::whole:
            out.int32(m.*f.whole);
            break;
        case MaterialFieldKind::real:
            out.float32(m.*f.real);
            break;
        case MaterialFieldKind::colour:
            out.colour(m.*f.colour);
            break;
        case MaterialFieldKind::text:
            out.text(m.*f.text);
            break;
        case MaterialFieldKind::texture:
            // The dereference relies on checkWritableWMS having refused any texture that
            // storedTexture cannot store.
            out.text(*storedTexture(m.*f.text));
            break;
        case MaterialFieldKind::length:
        // Length rows are covered by their text's own count, and the unkept row has no field in
        // the binary form.
        case MaterialFieldKind::unkept:
            break;
        }
    }
}

// In the order readWMS reads.
void writeBody(OutBuffer& buffer, const MeshRecord& mesh) {
    WmsOut out(buffer);
    out.text(headerOf(mesh));
    out.counted(mesh.positionVertices);
    // The number of lists comes first, then for each list its own count and its entries.
    out.count(mesh.boneWeights.size());
    for (std::size_t i = 0; i < mesh.boneWeights.size(); ++i) {
        const std::span<const BoneWeight> list = mesh.boneWeights.of(i);
        out.count(list.size());
        out.records(list);
    }
    out.count(mesh.boneNames.size());
    for (const std::string& name : mesh.boneNames) out.text(name);
    out.count(mesh.textureVertexArrays.size());
    for (const TextureVertexArray& set : mesh.textureVertexArrays) {
        out.count(set.entries.size());
        for (const TextureVertex& t : set.entries) {
            // Only u and v are written; checkWritableWMS has refused every vertex whose w is not
            // 0.
            out.float32(t.u);
            out.float32(t.v);
        }
    }
    out.counted(mesh.normalVertices);
    out.counted(mesh.triangles);
    out.count(mesh.textureTriangleArrays.size());
    for (const TextureTriangleArray& set : mesh.textureTriangleArrays) out.counted(set.entries);
    out.count(mesh.materials.size());
    for (const Material& m : mesh.materials) writeMaterial(out, m);
}

}  // namespace

// Nothing is written before this check passes, so a mesh that does not fit leaves no partial
// output.
void checkWritableWMS(const MeshRecord& mesh, const std::string& path) {
    const Checks check(path);
    check.text(headerOf(mesh), [] { return std::string("the mesh's header text"); });
    check.count(mesh.positionVertices.size(), "position vertices");
    check.count(mesh.boneWeights.size(), "bone weight lists");
    // No list can be longer than all of them together: looked at one by one
    // only then, rather than a text made for each of a million lists.
    if (mesh.boneWeights.allEntries().size() > kMostCount)
        for (std::size_t i = 0; i < mesh.boneWeights.size(); ++i)
            check.count(mesh.boneWeights.of(i).size(), "bone weights for vertex " + std::to_string(i + 1));
    check.count(mesh.boneNames.size(), "bone names");
    for (std::size_t i = 0; i < mesh.boneNames.size(); ++i)
        check.text(mesh.boneNames[i], [i] { return "the name of bone " + std::to_string(i); });
    check.count(mesh.textureVertexArrays.size(), "texture vertex arrays");
    for (std::size_t k = 0; k < mesh.textureVertexArrays.size(); ++k) {
        const std::vector<TextureVertex>& entries = mesh.textureVertexArrays[k].entries;
        const std::string set = "UV set " + std::to_string(k + 1);
        check.count(entries.size(), "texture vertices in " + set);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].w != 0)
                check.refuse("texture vertex " + std::to_string(i + 1) + " of " + set + " holds a third value (w = " +
                             floatText(entries[i].w) + "), which the binary form has no field for");
    }
    check.count(mesh.normalVertices.size(), "normals");
    check.count(mesh.triangles.size(), "triangles");
    check.count(mesh.textureTriangleArrays.size(), "texture triangle arrays");
    for (std::size_t k = 0; k < mesh.textureTriangleArrays.size(); ++k)
        check.count(mesh.textureTriangleArrays[k].entries.size(),
                    "texture triangles in UV set " + std::to_string(k + 1));
    check.count(mesh.materials.size(), "materials");
    for (std::size_t i = 0; i < mesh.materials.size(); ++i) {
        const Material& m = mesh.materials[i];
        const std::string which = "material " + std::to_string(i + 1);
        check.text(m.className, [&] { return "the class name of " + which; });
        check.text(m.name, [&] { return "the name of " + which; });
        // A texture that cannot be stored is refused inside check.texture; for one that can, the
        // length of the stored name is what gets checked.
        check.text(check.texture(m, which), [&] { return "the texture name of " + which; });
    }
}

void writeWMS(const std::string& path, const MeshRecord& mesh, Feedback& feedback, Replaced replaced) {
    // Checked before the file is opened, so a refused mesh never touches path.
    checkWritableWMS(mesh, path);
    AtomicFile file(path, feedback.progress());
    OutBuffer out(file);
    writeBody(out, mesh);
    // All the buffered bytes must reach the file before commit replaces anything at path.
    out.flush();
    file.commit(replaced);
    feedback.message(shownText(path) + " written");
}

std::string wmsBytes(const MeshRecord& mesh, const std::string& path) {
    checkWritableWMS(mesh, path);
    OutBuffer out;
    writeBody(out, mesh);
    // The held bytes are copied into the returned string.
    return std::string(out.held());
}

}  // namespace qmc
