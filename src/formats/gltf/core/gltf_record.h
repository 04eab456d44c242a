// What to-gltf stores beyond glTF itself, so that from-gltf gives the game
// mesh back exactly, and where it keeps it.
//
// The editor sees an ordinary skinned mesh. For the way back, the glTF
// mesh's extras hold, under "quorvex":
//   "className", "classNameLength"  the game mesh's own header;
//   "bones"   every bone name at its game number ("" for a deleted bone):
//             from-gltf numbers the skin's joints by name against it;
//   "record"  what the glTF content does not say of the game mesh
//             (GameRecord): the game's numbers of every glTF vertex, the
//             order, materials and smoothing groups of the triangles, the
//             weight lists glTF cannot hold as they are, and arrays with
//             entries no triangle uses. Everything else comes from the glTF
//             attributes themselves, so the file carries little twice.
// Each material's extras hold every game field (gltf_materials.h).
//
// An editor keeps extras only when told to, and whatever it exports is a
// new file: new vertex order, vertices split at seams, its own accessors.
// So the record counts only while its check, a fingerprint of the mesh's
// structure, its joint names, the recorded names, the record and the bytes
// of every accessor, still fits. Otherwise from-gltf rebuilds the game mesh
// from the glTF content alone and takes from extras only what names and
// material fields give. The check is the last accessor of the buffer, so a
// writer can stream the buffer after the JSON and add the check at its end.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/gltf/core/gltf_accessor.h"
#include "formats/gltf/core/gltf_library.h"

namespace qmc {

inline constexpr const char* kExtrasKey = "quorvex";

// Accessor numbers are -1 where there is nothing to store (glTF has no
// empty accessors). Whole numbers that may be negative in the game are
// stored as UNSIGNED_INT with their 32-bit two's complement bits.
struct GameRecord {
    int check = -1;             // SCALAR UNSIGNED_INT, two: the fingerprint, low half first
    int32_t positionCount = 0;  // every position is some glTF vertex's
    int32_t normalCount = 0;
    int normals = -1;                          // VEC3 FLOAT, the whole array when some normal is no corner's
    std::vector<int32_t> textureVertexCounts;  // per texture vertex array
    std::vector<int> textureVertices;          // per array: VEC2 FLOAT (u, v) whole, or -1 when the vertices give all
    std::vector<int32_t> textureTriangles;     // per texture triangle array: its entry count
    int32_t weightListCount = 0;
    // The weight lists JOINTS/WEIGHTS do not hold as they are (see
    // gltf_writer.h): SCALAR UNSIGNED_INT list numbers and entry counts, the
    // entries' bone numbers (UNSIGNED_INT) and weights (FLOAT).
    int weightLists = -1, weightCounts = -1, weightBones = -1, weightValues = -1;
    int triangleRuns = -1;  // VEC3 UNSIGNED_INT per run of triangles alike: count, materialNr, smoothingGroup
    // Per primitive: SCALAR UNSIGNED_INT, for each glTF vertex the game's
    // position, normal and texture vertex numbers (one per texture triangle
    // array) of the triangle corners it stands for.
    std::vector<int> vertexNumbers;

    int numbersPerVertex() const { return 2 + static_cast<int>(textureTriangles.size()); }
};

tinygltf::Value recordValue(const GameRecord& record);
// nullopt when the value is not a record of this layout.
std::optional<GameRecord> recordFromValue(const tinygltf::Value& value);

// What a glTF mesh's extras hold under kExtrasKey, texts as the file spells
// them (UTF-8). What the extras lack, or hold in another shape, is absent.
struct GameExtras {
    std::optional<std::string> className;    // only a text counts
    std::optional<int32_t> classNameLength;  // 0 when there but no whole number
    bool recordsBones = false;               // "bones" is there, whatever it holds
    std::vector<std::string> bones;          // its texts, "" for any other entry
    std::optional<GameRecord> record;
};
GameExtras gameExtrasFrom(const tinygltf::Value& meshExtras);

// The structure part of the fingerprint: the mode, material, indices and
// attributes of every primitive of mesh meshIndex, the joint names, the
// recorded bone names and the record's own numbers.
void addStructure(Fingerprint& fingerprint, const tinygltf::Model& model, int meshIndex,
                  const std::vector<std::string>& jointNames, const std::vector<std::string>& recordedBones,
                  const GameRecord& record);

// The whole fingerprint of a file as read: the structure, then the bytes of
// every accessor but record.check, in accessor order. Throws MeshError when
// an accessor does not fit its buffer.
uint64_t recordCheck(const GltfData& data, int meshIndex, const std::vector<std::string>& jointNames,
                     const std::vector<std::string>& recordedBones, const GameRecord& record);

// The fingerprint the file holds at record.check; nullopt when there is no
// such accessor of two UNSIGNED_INT.
std::optional<uint64_t> storedCheck(const GltfData& data, const GameRecord& record);

// Whether the file is still as to-gltf wrote it: the fingerprint it holds
// is that of mesh meshIndex as read (false too when an accessor of the file
// does not fit its buffer: the rebuild then says which).
bool recordFits(const GltfData& data, int meshIndex, const std::vector<std::string>& jointNames,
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
