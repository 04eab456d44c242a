#include "support/wms_writer.h"
#include "model/texture_path.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace qmc::test {
namespace {

struct Bytes {
    std::string out;
    void i32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int s = 0; s < 32; s += 8) out.push_back(static_cast<char>((u >> s) & 0xFF));
    }
    void f32(float v) {
        int32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        i32(bits);
    }
    void str(const std::string& s) {
        i32(static_cast<int32_t>(s.size()));
        for (char c : s) {
            out.push_back(c);
            out.push_back('\0');
        }
    }
    void vec(const Vector3& v) {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    void colour(const Colour& c) {
        for (float f : c) f32(f);
    }
};

std::string bareTexture(const std::string& texture) {
    return std::string(wrappedTextureName(texture).value_or(texture));
}

}  // namespace

std::string wmsBytes(const MeshRecord& m) {
    Bytes b;
    b.str(m.className);
    b.i32(m.numPositionVertices());
    for (const auto& v : m.positionVertices) b.vec(v);
    b.i32(m.numBoneWeights());
    for (std::size_t i = 0; i < m.boneWeights.size(); ++i) {
        const auto list = m.boneWeights.of(i);
        b.i32(static_cast<int32_t>(list.size()));
        for (const auto& w : list) {
            b.i32(w.boneNr);
            b.f32(w.weight);
        }
    }
    b.i32(m.numBoneNames());
    for (const auto& name : m.boneNames) b.str(name);
    b.i32(m.numTextureVertexArrays());
    for (const auto& a : m.textureVertexArrays) {
        b.i32(static_cast<int32_t>(a.entries.size()));
        for (const auto& t : a.entries) {
            b.f32(t.u);
            b.f32(t.v);
        }
    }
    b.i32(m.numNormalVertices());
    for (const auto& v : m.normalVertices) b.vec(v);
    b.i32(m.numTriangles());
    for (const auto& t : m.triangles) {
        b.i32(t.smoothingGroup);
        b.i32(t.materialNr);
        for (int32_t n : t.positionVertexNr) b.i32(n);
        for (int32_t n : t.normalVertexNr) b.i32(n);
    }
    b.i32(m.numTextureTriangleArrays());
    for (const auto& a : m.textureTriangleArrays) {
        b.i32(static_cast<int32_t>(a.entries.size()));
        for (const auto& t : a.entries)
            for (int32_t n : t.textureVertexNr) b.i32(n);
    }
    b.i32(m.numMaterials());
    for (const auto& mat : m.materials) {
        b.str(mat.className);
        b.i32(mat.unknown1);
        b.str(mat.name);
        b.i32(mat.flags);
        b.colour(mat.ambient);
        b.colour(mat.diffuse);
        b.colour(mat.specular);
        b.f32(mat.power);
        b.str(bareTexture(mat.texture));
        b.i32(mat.unknown2);
        b.i32(mat.srcBlend);
        b.i32(mat.dstBlend);
        b.f32(mat.uRepeat);
        b.f32(mat.vRepeat);
        b.f32(mat.uOffset);
        b.f32(mat.vOffset);
    }
    return b.out;
}

void writeWMSFile(const std::string& path, const MeshRecord& mesh) {
    std::ofstream out(path, std::ios::binary);
    const std::string bytes = wmsBytes(mesh);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace qmc::test
