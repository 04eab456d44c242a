// The "Import Meshes" operations. They work on the caller's currentMesh and
// change it only when they complete: a failure leaves it as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formats/common/atomic_file.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/scale.h"
#include "model/texture_image.h"

namespace qmc {

// "Load OBJ File": reads the OBJ file with its library into a fresh record
// that replaces currentMesh once complete, then sends the five count lines.
// Throws LineLoadError (its text is the message to show) or MeshError.
void loadOBJFile(const std::string& objPath, MeshRecord& currentMesh, Feedback& feedback);

// Where "Convert" writes: outputPath when given, else the ".ams" beside the
// OBJ file. Throws MeshError when the OBJ file's name has no extension.
std::string amsOutputPath(const std::string& loadedPath, const std::string& outputPath = {});

// "Convert": writes a copy of currentMesh scaled by importScale as a ".ams"
// at amsOutputPath(), and the textures the loaded file held inside it into
// the game's texture folder (operations/texture_files.h; a texture whose
// name another picture has is renamed in the copy). currentMesh keeps the
// positions read from the OBJ file. The OBJ file itself is never written
// over. Returns the path written.
std::string saveAsAMS(const MeshRecord& currentMesh, const std::string& loadedPath, const Scale& importScale,
                      Feedback& feedback, const std::string& outputPath = {}, Replaced replaced = Replaced::discard,
                      const TextureImages& textures = {});

// "Import Bones": takes bone names and per-vertex weights over from a game
// mesh, matching currentMesh's positions scaled by importScale. Returns false
// (after the message "Please load a mesh with bones! ...") when the source has
// no bones; then currentMesh is unchanged.
bool importBones(const std::string& sourcePath, MeshRecord& currentMesh, const Scale& importScale, Feedback& feedback);
// The same, also telling which vertices took calculated weights (for the
// desktop program's preview): calculated[i] becomes 1 when vertex i took the
// nearest source vertex's list, 0 otherwise, sized to the vertex count. Left
// as it was unless the import completes.
bool importBones(const std::string& sourcePath, MeshRecord& currentMesh, const Scale& importScale, Feedback& feedback,
                 std::vector<std::uint8_t>& calculated);

struct BoneMatchCounts {
    int32_t exact = 0;       // target vertices with a source vertex at exactly their position
    int32_t calculated = 0;  // target vertices that took the nearest source vertex's weights
};

// The matching step of "Import Bones": list i of weights becomes a copy of
// the weight list of the lowest-numbered source vertex at targetPositions[i],
// else of the nearest one (Euclidean distance, ties to the lowest number).
// weights gets the target's vertex count of lists; lists of unmatched
// vertices are kept. Throws MeshError (naming sourcePath) when a chosen
// source vertex has no list.
BoneMatchCounts matchBoneWeights(const MeshRecord& source, const std::vector<Vector3>& targetPositions,
                                 BoneWeights& weights, const std::string& sourcePath);

// "Import Radiosity": takes UV set 2 over from a game mesh. Returns false
// (after the message "Please load a mesh with radiosity! ...") when the
// source has no second set.
bool importRadiosity(const std::string& sourcePath, MeshRecord& currentMesh, Feedback& feedback);

}  // namespace qmc
