// The one in-memory form of a mesh: plain data, no behaviour.
//
// Arrays are std::vector and their size is the count (numPositionVertices()
// and friends exist only so call sites read like the file formats). Numbers
// stored *inside* elements that point at other elements (vertex, normal,
// texture vertex, material numbers) are 0-based, -1 meaning "none".
// Text is kept as bytes of the game's single-byte code page.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "model/bone_weights.h"

namespace qmc {

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

struct TextureVertex {
    float u = 0, v = 0;
    // Carried along whole-element copies only; nothing sets or reads it.
    int32_t w = 0;
    friend bool operator==(const TextureVertex&, const TextureVertex&) = default;
};

struct TextureVertexArray {
    std::vector<TextureVertex> entries;
    friend bool operator==(const TextureVertexArray&, const TextureVertexArray&) = default;
};

struct TextureTriangle {
    std::array<int32_t, 3> textureVertexNr{};
    friend bool operator==(const TextureTriangle&, const TextureTriangle&) = default;
};

struct TextureTriangleArray {
    std::vector<TextureTriangle> entries;
    friend bool operator==(const TextureTriangleArray&, const TextureTriangleArray&) = default;
};

struct Triangle {
    int32_t smoothingGroup = 0;
    int32_t materialNr = 0;
    std::array<int32_t, 3> positionVertexNr{};
    std::array<int32_t, 3> normalVertexNr{};
    friend bool operator==(const Triangle&, const Triangle&) = default;
};

// Red, green, blue, alpha.
using Colour = std::array<float, 4>;

struct Material {
    int32_t classNameLength = 0;
    std::string className;
    int32_t unknown1 = 0;
    int32_t nameLength = 0;
    std::string name;
    int32_t flags = 0;
    Colour ambient{};
    Colour diffuse{};
    Colour specular{};
    float power = 0;
    int32_t textureLength = 0;
    // "..\texture\<name>.png" when read from a game mesh, the bare map name when
    // read from a material library.
    std::string texture;
    int32_t unknown2 = 0;
    int32_t srcBlend = 0;
    int32_t dstBlend = 0;
    float uRepeat = 0;
    float vRepeat = 0;
    float uOffset = 0;
    float vOffset = 0;
    friend bool operator==(const Material&, const Material&) = default;
};

struct MeshRecord {
    int32_t classNameLength = 0;
    std::string className;
    std::vector<Vector3> positionVertices;
    // boneWeights.of(i) belongs to positionVertices[i].
    BoneWeights boneWeights;
    // An empty name marks a deleted bone; the others keep their numbers.
    std::vector<std::string> boneNames;
    // UV set k is textureVertexArrays[k] together with textureTriangleArrays[k];
    // set 1 (index 0) is the main set, set 2 the radiosity set.
    std::vector<TextureVertexArray> textureVertexArrays;
    std::vector<Vector3> normalVertices;
    std::vector<Triangle> triangles;
    std::vector<TextureTriangleArray> textureTriangleArrays;
    std::vector<Material> materials;
    std::string meshName;

    int32_t numPositionVertices() const { return count(positionVertices); }
    int32_t numBoneWeights() const { return count(boneWeights); }
    int32_t numBoneNames() const { return count(boneNames); }
    int32_t numTextureVertexArrays() const { return count(textureVertexArrays); }
    int32_t numNormalVertices() const { return count(normalVertices); }
    int32_t numTriangles() const { return count(triangles); }
    int32_t numTextureTriangleArrays() const { return count(textureTriangleArrays); }
    int32_t numMaterials() const { return count(materials); }

    template <class V>
    static int32_t count(const V& v) {
        return static_cast<int32_t>(v.size());
    }

    friend bool operator==(const MeshRecord&, const MeshRecord&) = default;
};

// The binary reader (readWMS) fills the arrays of these four element types
// straight from the file's bytes: their fields must stay in the file's order
// and size (little-endian Int32 and Float32, no padding). Reordering the
// fields of Triangle would keep its size and scramble every triangle read.
static_assert(std::is_trivially_copyable_v<Vector3> && sizeof(Vector3) == 12);
static_assert(offsetof(Vector3, x) == 0 && offsetof(Vector3, y) == 4 && offsetof(Vector3, z) == 8);
static_assert(std::is_trivially_copyable_v<BoneWeight> && sizeof(BoneWeight) == 8);
static_assert(offsetof(BoneWeight, boneNr) == 0 && offsetof(BoneWeight, weight) == 4);
static_assert(std::is_trivially_copyable_v<TextureTriangle> && sizeof(TextureTriangle) == 12);
static_assert(offsetof(TextureTriangle, textureVertexNr) == 0);
static_assert(std::is_trivially_copyable_v<Triangle> && sizeof(Triangle) == 32);
static_assert(offsetof(Triangle, smoothingGroup) == 0 && offsetof(Triangle, materialNr) == 4 &&
              offsetof(Triangle, positionVertexNr) == 8 && offsetof(Triangle, normalVertexNr) == 20);

// The defaults a material gets when a material library defines it.
Material makeLibraryMaterial(std::string name);

}  // namespace qmc
