// The glTF operations (see gltf_operations.h).
#include "operations/gltf_operations.h"

#include <filesystem>
#include <optional>

#include "formats/common/file_identity.h"
#include "formats/common/input_file.h"
#include "formats/gltf/gltf_file.h"
#include "formats/gltf/gltf_reader.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "operations/export_operations.h"

namespace qmc {

std::string convertToGLTF(const std::string& inputPath, std::string_view exportPercent, Feedback& feedback,
                          GltfForm form, Replaced replaced) {
    feedback.clearDebug();
    std::error_code ec;
    if (inputPath.empty() || !std::filesystem::is_regular_file(toFsPath(inputPath), ec))
        throw MeshError(inputPath, "no such file");
    MeshRecord mesh = readGameMesh(inputPath, feedback);
    const std::string base = *stripExtension(inputPath);
    if (form == GltfForm::binary) {
        refuseToOverwriteInput(base + ".glb", {inputPath});
    } else {
        refuseToOverwriteInput(base + ".gltf", {inputPath});
        refuseToOverwriteInput(base + ".bin", {inputPath});
    }
    checkScale(mesh, exportPercent, inputPath, feedback);
    scalePositions(mesh, exportPercent);
    reportCounts(mesh, feedback);
    return writeGLTF(mesh, base, form, feedback, replaced);
}

std::vector<std::string> loadGLTFFile(const std::string& path, MeshRecord& currentMesh, Feedback& feedback,
                                      const std::string& materialsFrom) {
    std::optional<MeshRecord> original;
    if (!materialsFrom.empty()) original = readGameMesh(materialsFrom, feedback);
    const GltfFile file(path);
    MeshRecord loaded = readGLTF(file, original ? &*original : nullptr, feedback);
    reportCounts(loaded, feedback);
    currentMesh = std::move(loaded);
    std::vector<std::string> read = file.filesRead;
    if (!materialsFrom.empty()) read.push_back(materialsFrom);
    return read;
}

}  // namespace qmc
