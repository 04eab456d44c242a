/*
 * Reads a .wms mesh in the file's fixed order: header text, positions, bone weight lists, bone
 * names, texture vertex arrays, normals, triangles, texture triangle arrays and materials, each
 * section led by its count. WmsReader pulls everything through one WmsCursor and sends a debug
 * line per section through Feedback. Depending on MeshArrays, it reads each big array into the
 * MeshRecord or skips past it. The streamed entry points return either the record or a MeshSummary
 * of the counts with the record as its rest; readWMSBytes reads bytes already in memory.
 */
#include "formats/wms/wms_reader.h"

#include <cstring>
#include <type_traits>

#include "formats/wms/wms_cursor.h"
#include "model/material_fields.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_text.h"
#include "model/texture_path.h"
#include "runtime/bulk_array.h"

namespace qmc {

namespace {

// Fixed size of a material without its three strings: 3 string lengths, 2
// unnamed values, flags, 12 colour values, power, 2 blend factors, 4 repeats
// and offsets, four bytes each.
constexpr std::size_t kMaterialFixedBytes = 100;

// The big arrays are read straight into place: their elements have the
// file's field layout (asserted beside their declarations in mesh_record.h).

class WmsReader {
public:
    WmsReader(WmsCursor& in, Feedback& feedback, MeshArrays arrays = MeshArrays::all)
        : in_(in), feedback_(feedback), all_(arrays == MeshArrays::all), forBones_(arrays != MeshArrays::none) {}

    MeshRecord read(const std::string& path) {
        mesh_.meshName = meshNameOf(path);
        // The length is checked at 2 bytes per character because each header character takes two
        // bytes in the file.
        mesh_.classNameLength = in_.readCount("header length", 2);
        mesh_.className = in_.readFixedString(mesh_.classNameLength, "the header text");
        line(mesh_.className);

        const int32_t vertices = in_.readCount("position vertex count", 12);
        counts_.positionVertices = vertices;
        line("No of vertices: " + intText(vertices));
        // Positions are 12 bytes each in the file. They are kept whenever forBones_ is set, that
        // is, for every MeshArrays but none.
        array(mesh_.positionVertices, vertices, 12, "a position vertex", forBones_);

        const int32_t lists = in_.readCount("bone weight list count", 4);
        counts_.boneWeights = lists;
        line("Bone Weights: " + intText(lists));
        // The entries cannot take more than the bytes left after the lists'
        // counts: room for that many is reserved (pages are only touched as
        // they are filled), so that every list is read straight into place.
        if (forBones_)
            mesh_.boneWeights.reserve(static_cast<std::size_t>(lists),
                                      (in_.remaining() - 4 * static_cast<std::size_t>(lists)) / 8);
        // Each list is its own count followed by 8-byte entries. When the lists are kept,
        // readRecords fills the place addListToFill returns for n entries directly; otherwise the
        // entries are skipped through the block buffer.
        for (int32_t i = 0; i < lists; ++i) {
            const auto n = static_cast<std::size_t>(in_.readCount("bone weight entry count", 8));
            if (forBones_)
                in_.readRecords(mesh_.boneWeights.addListToFill(n), n, 8, "a bone weight");
            else
                in_.skipRecords(n, 8, "a bone weight");
        }
        // Logs the 1-based file offset of the first byte after the weight lists.
        line(intText(static_cast<int64_t>(in_.position()) + 1));

        const int32_t bones = in_.readCount("bone name count", 4);
        line("Number of Bones: " + intText(bones));
        // Bone names are read in every mode. Each one is a length checked at 2 bytes per
        // character, followed by its characters.
        mesh_.boneNames.resize(static_cast<std::size_t>(bones));
        for (std::string& name : mesh_.boneNames)
            name = in_.readFixedString(in_.readCount("bone name length", 2), "a bone name");

        const int32_t uvArrays = in_.readCount("texture vertex array count", 4);
        line("No of Texture Vertex Arrays: " + intText(uvArrays));
        mesh_.textureVertexArrays.resize(static_cast<std::size_t>(uvArrays));
        for (std::size_t k = 0; k < static_cast<std::size_t>(uvArrays); ++k) {
            const int32_t n = in_.readCount("texture vertex count", 8);
            line("  No of uv coords in array " + intText(static_cast<int64_t>(k) + 1) + ": " + intText(n));
            // Without MeshArrays::all the entries are skipped, and each of the resized arrays
            // stays empty.
            if (!all_) {
                in_.skipRecords(static_cast<std::size_t>(n), 8, "a texture vertex");
                continue;
            }
            // Not read with readRecords, because only u and v come from each 8-byte record; each
            // value is copied into its own field of the next element.
            TextureVertex* t = extendBy(mesh_.textureVertexArrays[k].entries, static_cast<std::size_t>(n));
            in_.eachRecord(static_cast<std::size_t>(n), 8, "a texture vertex", [&t](const char* p) {
                std::memcpy(&t->u, p, 4);
                std::memcpy(&t->v, p + 4, 4);
                ++t;
            });
        }

        const int32_t normals = in_.readCount("normal count", 12);
        line("Number of Vertex Normals: " + intText(normals));
        array(mesh_.normalVertices, normals, 12, "a normal", all_);

        // Triangles are 32 bytes each in the file. Like normals and texture triangles, they are
        // kept only with MeshArrays::all.
        const int32_t triangles = in_.readCount("triangle count", 32);
        counts_.triangles = triangles;
        line("Number of polygons: " + intText(triangles));
        array(mesh_.triangles, triangles, 32, "a triangle", all_);

        const int32_t uvFaceArrays = in_.readCount("texture triangle array count", 4);
        line("Number of texture triangle arrays: " + intText(uvFaceArrays));
        mesh_.textureTriangleArrays.resize(static_cast<std::size_t>(uvFaceArrays));
        for (std::size_t k = 0; k < static_cast<std::size_t>(uvFaceArrays); ++k) {
            const int32_t n = in_.readCount("texture triangle count", 12);
            line("  Number of texture triangles: " + intText(n));
            array(mesh_.textureTriangleArrays[k].entries, n, 12, "a texture triangle", all_);
        }

        // The count is checked against 100 bytes per material, the least one can take when its
        // three strings are empty.
        const int32_t materials = in_.readCount("material count", kMaterialFixedBytes);
        line("Number of materials: " + intText(materials));
        mesh_.materials.resize(static_cast<std::size_t>(materials));
        // Materials are numbered from 1 in their debug lines.
        for (std::size_t i = 0; i < mesh_.materials.size(); ++i) material(mesh_.materials[i], i + 1);

        line("Done!");
        return std::move(mesh_);
    }

    // The counts of the big arrays read, kept or not.
    MeshSummary summary(MeshRecord rest) {
        // counts_ holds only the section counts that read set, so read must run before summary.
        MeshSummary s = counts_;
        s.rest = std::move(rest);
        return s;
    }

private:
    void line(std::string_view text) { feedback_.debugLine(text); }

    // count records of recordSize bytes into array, or past them when the
    // caller does not keep this kind of array.
    template <class T>
    void array(std::vector<T>& into, int32_t count, std::size_t recordSize, const char* what, bool keep) {
        // readCount has already rejected a negative count, so the conversion keeps its value.
        const auto n = static_cast<std::size_t>(count);
        if (keep)
            in_.readRecords(extendBy(into, n), n, recordSize, what);
        else
            in_.skipRecords(n, recordSize, what);
    }

    Colour colour() {
        Colour c;
        for (float& f : c) f = in_.readFloat32("a material colour");
        return c;
    }

    // The fields in the file's order, each with its debug line; a text's
    // length comes before it. The class name's line heads the material.
    void material(Material& m, std::size_t number) {
        int32_t length = 0;
        // kMaterialFields drives the walk. A length field stores its count both in the material
        // and in length, which the following text or texture field reads.
        for (const MaterialField& f : kMaterialFields) {
            const std::string what(f.binaryName);
            switch (f.kind) {
            case MaterialFieldKind::length:
                length = m.*f.whole = in_.readCount((what + " length").c_str(), 2);
                if (!f.debugLabel.empty()) line(std::string(f.debugLabel) + intText(m.*f.whole));
                break;
            case MaterialFieldKind::whole:
                m.*f.whole = in_.readInt32("a material");
                if (!f.debugLabel.empty()) line(std::string(f.debugLabel) + intText(m.*f.whole));
                break;
            case MaterialFieldKind::real:
                m.*f.real = in_.readFloat32("a material");
                if (!f.debugLabel.empty()) line(std::string(f.debugLabel) + floatText(m.*f.real));
                break;
            case MaterialFieldKind::colour:
                m.*f.colour = colour();
                break;
            case MaterialFieldKind::text:
            case MaterialFieldKind::texture: {
                std::string text = in_.readFixedString(length, ("a " + what).c_str());
                // A texture field's text goes through gameTexturePath before it is stored; any
                // other text is moved in as read.
                m.*f.text = f.kind == MaterialFieldKind::texture ? gameTexturePath(text) : std::move(text);
                if (f.text == &Material::className)
                    line("Material " + intText(static_cast<int64_t>(number)) + ": " + m.className);
                else if (!f.debugLabel.empty())
                    line(std::string(f.debugLabel) + m.*f.text);
                break;
            }
            case MaterialFieldKind::unkept:
                break;
            }
        }
    }

    WmsCursor& in_;
    Feedback& feedback_;
    const bool all_;
    // With MeshArrays::none both flags are false, and every big array is skipped, leaving the
    // header, bone names, materials and counts.
    const bool forBones_;  // or all: the positions and weight lists are kept
    MeshRecord mesh_;
    MeshSummary counts_;  // its rest unused
};

// The file streamed through a buffer of blockSize bytes.
MeshSummary readStreamed(const std::string& path, Feedback& feedback, std::size_t blockSize, MeshArrays arrays) {
    WmsCursor in(path, blockSize, feedback.progress());
    WmsReader reader(in, feedback, arrays);
    // read runs as the argument before summary copies counts_, so the summary holds this file's
    // counts.
    return reader.summary(reader.read(path));
}

// 1 MiB is the block each refill fills, unless less of the file is left or a single record needs
// more.
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

}  // namespace

// Keeps the arrays that arrays asks for and drops the counts.
MeshRecord readWMS(const std::string& path, Feedback& feedback, MeshArrays arrays) {
    return readStreamed(path, feedback, kBlockBytes, arrays).rest;
}

MeshSummary summarizeWMS(const std::string& path, Feedback& feedback) {
    // Skips every big array, so the whole file is still checked for its length while only the
    // block buffer holds its bytes.
    return readStreamed(path, feedback, kBlockBytes, MeshArrays::none);
}

MeshRecord readWMSBytes(std::string_view bytes, const std::string& path, Feedback& feedback) {
    // The cursor's window is the given bytes, so there is no block buffer, and every array is
    // read.
    WmsCursor in(bytes, path);
    return WmsReader(in, feedback).read(path);
}

MeshRecord readWMS(const std::string& path, Feedback& feedback) {
    return readStreamed(path, feedback, kBlockBytes, MeshArrays::all).rest;
}

// Reads with the given block size; a block size of 0 is raised to 1 by the cursor.
MeshRecord readWMS(const std::string& path, Feedback& feedback, std::size_t blockSize) {
    return readStreamed(path, feedback, blockSize, MeshArrays::all).rest;
}

}  // namespace qmc
