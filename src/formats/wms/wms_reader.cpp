#include "formats/wms/wms_reader.h"

#include <cstring>

#include "formats/common/file_bytes.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_text.h"

namespace qmc {

void WmsCursor::need(std::size_t n, const char* what) const {
    if (bytes_.size() - pos_ < n)
        throw MeshError(path_, "the file ends early at byte offset " + std::to_string(bytes_.size()) + " while reading " +
                                   what + " at byte offset " + std::to_string(pos_));
}

int32_t WmsCursor::readInt32(const char* what) {
    need(4, what);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + pos_);
    pos_ += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

float WmsCursor::readFloat32(const char* what) {
    const uint32_t bits = static_cast<uint32_t>(readInt32(what));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int32_t WmsCursor::readCount(const char* what, std::size_t elementSize) {
    const std::size_t at = pos_;
    const int32_t count = readInt32(what);
    if (count < 0)
        throw MeshError(path_, "the " + std::string(what) + " at byte offset " + std::to_string(at) + " is negative (" +
                                   std::to_string(count) + ")");
    const std::size_t left = bytes_.size() - pos_;
    if (static_cast<std::size_t>(count) > left / elementSize)
        throw MeshError(path_, "the " + std::string(what) + " at byte offset " + std::to_string(at) + " is " +
                                   std::to_string(count) + ", more than the " + std::to_string(left) +
                                   " bytes left in the file can hold");
    return count;
}

std::string WmsCursor::readFixedString(int32_t length, const char* what) {
    std::string text;
    if (length == 0) return text;
    need(static_cast<std::size_t>(length) * 2, what);
    text.resize(static_cast<std::size_t>(length));
    const char* p = bytes_.data() + pos_;
    for (int32_t i = 0; i < length; ++i) text[static_cast<std::size_t>(i)] = p[2 * i];
    pos_ += static_cast<std::size_t>(length) * 2;
    return text;
}

namespace {

// Fixed size of a material without its three strings: 3 string lengths, 2
// unnamed values, flags, 12 colour values, power, 2 blend factors, 4 repeats
// and offsets, four bytes each.
constexpr std::size_t kMaterialFixedBytes = 100;

class WmsReader {
public:
    WmsReader(std::string_view bytes, const std::string& path, Feedback& feedback)
        : in_(bytes, path), feedback_(feedback) {}

    MeshRecord read(const std::string& path) {
        mesh_.meshName = meshNameOf(path);
        mesh_.classNameLength = in_.readCount("header length", 2);
        mesh_.className = in_.readFixedString(mesh_.classNameLength, "the header text");
        line(mesh_.className);

        const int32_t vertices = in_.readCount("position vertex count", 12);
        line("No of vertices: " + intText(vertices));
        mesh_.positionVertices.resize(static_cast<std::size_t>(vertices));
        for (Vector3& v : mesh_.positionVertices) v = vector("a position vertex");

        const int32_t lists = in_.readCount("bone weight list count", 4);
        line("Bone Weights: " + intText(lists));
        mesh_.boneWeights.resize(static_cast<std::size_t>(lists));
        for (BoneWeightList& list : mesh_.boneWeights) {
            list.entries.resize(static_cast<std::size_t>(in_.readCount("bone weight entry count", 8)));
            for (BoneWeight& w : list.entries) {
                w.boneNr = in_.readInt32("a bone weight");
                w.weight = in_.readFloat32("a bone weight");
            }
        }
        line(intText(static_cast<int64_t>(in_.position()) + 1));

        const int32_t bones = in_.readCount("bone name count", 4);
        line("Number of Bones: " + intText(bones));
        mesh_.boneNames.resize(static_cast<std::size_t>(bones));
        for (std::string& name : mesh_.boneNames) name = in_.readFixedString(in_.readCount("bone name length", 2), "a bone name");

        const int32_t uvArrays = in_.readCount("texture vertex array count", 4);
        line("No of Texture Vertex Arrays: " + intText(uvArrays));
        mesh_.textureVertexArrays.resize(static_cast<std::size_t>(uvArrays));
        for (std::size_t k = 0; k < mesh_.textureVertexArrays.size(); ++k) {
            auto& entries = mesh_.textureVertexArrays[k].entries;
            const int32_t n = in_.readCount("texture vertex count", 8);
            line("  No of uv coords in array " + intText(static_cast<int64_t>(k) + 1) + ": " + intText(n));
            entries.resize(static_cast<std::size_t>(n));
            for (TextureVertex& t : entries) {
                t.u = in_.readFloat32("a texture vertex");
                t.v = in_.readFloat32("a texture vertex");
            }
        }

        const int32_t normals = in_.readCount("normal count", 12);
        line("Number of Vertex Normals: " + intText(normals));
        mesh_.normalVertices.resize(static_cast<std::size_t>(normals));
        for (Vector3& v : mesh_.normalVertices) v = vector("a normal");

        const int32_t triangles = in_.readCount("triangle count", 32);
        line("Number of polygons: " + intText(triangles));
        mesh_.triangles.resize(static_cast<std::size_t>(triangles));
        for (Triangle& t : mesh_.triangles) {
            t.smoothingGroup = in_.readInt32("a triangle");
            t.materialNr = in_.readInt32("a triangle");
            for (int32_t& n : t.positionVertexNr) n = in_.readInt32("a triangle");
            for (int32_t& n : t.normalVertexNr) n = in_.readInt32("a triangle");
        }

        const int32_t uvFaceArrays = in_.readCount("texture triangle array count", 4);
        line("Number of texture triangle arrays: " + intText(uvFaceArrays));
        mesh_.textureTriangleArrays.resize(static_cast<std::size_t>(uvFaceArrays));
        for (TextureTriangleArray& a : mesh_.textureTriangleArrays) {
            const int32_t n = in_.readCount("texture triangle count", 12);
            line("  Number of texture triangles: " + intText(n));
            a.entries.resize(static_cast<std::size_t>(n));
            for (TextureTriangle& t : a.entries)
                for (int32_t& nr : t.textureVertexNr) nr = in_.readInt32("a texture triangle");
        }

        const int32_t materials = in_.readCount("material count", kMaterialFixedBytes);
        line("Number of materials: " + intText(materials));
        mesh_.materials.resize(static_cast<std::size_t>(materials));
        for (std::size_t i = 0; i < mesh_.materials.size(); ++i) material(mesh_.materials[i], i + 1);

        line("Done!");
        return std::move(mesh_);
    }

private:
    void line(std::string_view text) { feedback_.debugLine(text); }

    Vector3 vector(const char* what) {
        Vector3 v;
        v.x = in_.readFloat32(what);
        v.y = in_.readFloat32(what);
        v.z = in_.readFloat32(what);
        return v;
    }

    Colour colour() {
        Colour c;
        for (float& f : c) f = in_.readFloat32("a material colour");
        return c;
    }

    void material(Material& m, std::size_t number) {
        m.classNameLength = in_.readCount("material class name length", 2);
        line("Material name length: " + intText(m.classNameLength));
        m.className = in_.readFixedString(m.classNameLength, "a material class name");
        line("Material " + intText(static_cast<int64_t>(number)) + ": " + m.className);
        m.unknown1 = in_.readInt32("a material");
        line(" ?: " + intText(m.unknown1));
        m.nameLength = in_.readCount("material name length", 2);
        m.name = in_.readFixedString(m.nameLength, "a material name");
        line(" Name: " + m.name);
        m.flags = in_.readInt32("a material");
        line(" Type: " + intText(m.flags));
        m.ambient = colour();
        m.diffuse = colour();
        m.specular = colour();
        m.power = in_.readFloat32("a material");
        line(" Power: " + floatText(m.power));
        m.textureLength = in_.readCount("texture name length", 2);
        line(" Name length: " + intText(m.textureLength));
        m.texture = "..\\texture\\" + in_.readFixedString(m.textureLength, "a texture name") + ".png";
        line(" Texture: " + m.texture);
        m.unknown2 = in_.readInt32("a material");
        line(" Unknown: " + intText(m.unknown2));
        m.srcBlend = in_.readInt32("a material");
        line(" srcBlend: " + intText(m.srcBlend));
        m.dstBlend = in_.readInt32("a material");
        line(" dstBlend: " + intText(m.dstBlend));
        m.uRepeat = in_.readFloat32("a material");
        line(" uRepeat: " + floatText(m.uRepeat));
        m.vRepeat = in_.readFloat32("a material");
        line(" vRepeat: " + floatText(m.vRepeat));
        m.uOffset = in_.readFloat32("a material");
        line(" uOffset: " + floatText(m.uOffset));
        m.vOffset = in_.readFloat32("a material");
        line(" vOffset: " + floatText(m.vOffset));
    }

    WmsCursor in_;
    Feedback& feedback_;
    MeshRecord mesh_;
};

}  // namespace

MeshRecord readWMSBytes(std::string_view bytes, const std::string& path, Feedback& feedback) {
    return WmsReader(bytes, path, feedback).read(path);
}

MeshRecord readWMS(const std::string& path, Feedback& feedback) {
    const std::string bytes = readFileBytes(path);
    return readWMSBytes(bytes, path, feedback);
}

}  // namespace qmc
