// What to-gltf stores beyond glTF itself, so that from-gltf gives the game
// mesh back exactly, and where it keeps it.
//
// The editor sees an ordinary skinned mesh. For the way back, the glTF
// mesh's extras hold, under "quorvex":
//   "className", "classNameLength"  the game mesh's own header;
//   "bones"   every bone name at its game number ("" for a deleted bone):
//             from-gltf numbers the skin's joints by name against it;
//   "record"  the game mesh in the game's own numbering (GameRecord), in
//             accessors of the file's buffer, and "check".
// Each material's extras hold every game field (gltf_materials.h).
//
// An editor keeps extras only when told to, and whatever it exports is a
// new file: new vertex order, vertices split at seams, its own accessors.
// So the record counts only while "check", a fingerprint of the mesh's
// geometry, its joint names, the recorded names and the record itself, still
// fits. Otherwise from-gltf rebuilds the game mesh from the glTF content
// alone and takes from extras only what names and material fields give.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/gltf/gltf_accessor.h"
#include "formats/gltf/gltf_library.h"

namespace qmc {

inline constexpr const char* kExtrasKey = "quorvex";

// Accessor numbers; -1 where the game mesh has nothing of the kind (glTF
// has no empty accessors). Whole numbers that may be negative in the game
// are stored as UNSIGNED_INT with their 32-bit two's complement bits.
struct GameRecord {
    std::string check;
    int positions = -1;                     // VEC3 FLOAT, the position vertices
    int normals = -1;                       // VEC3 FLOAT, the normal vertices
    std::vector<int> textureVertices;       // per texture vertex array: VEC2 FLOAT (u, v), or -1
    std::vector<int64_t> textureTriangles;  // per texture triangle array: its entry count
    int weightCounts = -1;                  // SCALAR UNSIGNED_INT, the entry count of each weight list
    int weightBones = -1;                   // SCALAR UNSIGNED_INT, bone numbers of every entry in order
    int weightValues = -1;                  // SCALAR FLOAT, their weights
    int triangles = -1;                     // VEC2 UNSIGNED_INT per triangle: materialNr, smoothingGroup
    // Per primitive: SCALAR UNSIGNED_INT, for each glTF vertex the game's
    // position, normal and texture vertex numbers (one per texture triangle
    // array) of the triangle corners it stands for.
    std::vector<int> vertexNumbers;

    int numbersPerVertex() const { return 2 + static_cast<int>(textureTriangles.size()); }
};

tinygltf::Value recordValue(const GameRecord& record);
// nullopt when the value is not a record of this layout.
std::optional<GameRecord> recordFromValue(const tinygltf::Value& value);

// The fingerprint "check" holds: the mode, material, indices and attributes
// of every primitive of mesh meshIndex, the joint names, the recorded bone
// names and every accessor of the record. Throws MeshError when one of
// those accessors does not fit its buffer.
std::string recordCheck(const GltfData& data, int meshIndex, const std::vector<std::string>& jointNames,
                        const std::vector<std::string>& recordedBones, const GameRecord& record);

// The joint that stands for a deleted bone, which keeps its number:
// "(deleted bone 7)".
std::string deletedBoneName(int32_t number);
std::optional<int32_t> deletedBoneNumber(std::string_view jointName);

// Game fields as extras values. A float that JSON cannot hold (NaN,
// infinities) is the text "NAN", "INF" or "-INF".
tinygltf::Value floatValue(float value);
tinygltf::Value colourValue(const std::array<float, 4>& colour);
std::optional<float> floatFrom(const tinygltf::Value& value);
std::optional<int32_t> int32From(const tinygltf::Value& value);
std::optional<std::array<float, 4>> colourFrom(const tinygltf::Value& value);
// The value at key of an object value, or nullptr.
const tinygltf::Value* member(const tinygltf::Value& object, const std::string& key);

}  // namespace qmc
