// The glTF operations (see gltf_operations.h).
#include "operations/gltf_operations.h"

#include <optional>

#include "formats/gltf/read/gltf_file.h"
#include "formats/gltf/read/gltf_reader.h"
#include "model/mesh_paths.h"
#include "operations/export_operations.h"
#include "runtime/progress.h"

namespace qmc {

std::string convertToGLTF(const std::string& inputPath, std::string_view exportPercent, Feedback& feedback,
                          GltfForm form, Replaced replaced) {
    MeshRecord mesh = form == GltfForm::binary ? readForExport(inputPath, exportPercent, feedback, {".glb"})
                                               : readForExport(inputPath, exportPercent, feedback, {".gltf", ".bin"});
    reportCounts(mesh, feedback);
    return writeGLTF(mesh, *stripExtension(inputPath), form, feedback, replaced);
}

std::vector<std::string> loadGLTFFile(const std::string& path, MeshRecord& currentMesh, Feedback& feedback,
                                      const std::string& materialsFrom) {
    std::optional<MeshRecord> original;
    if (!materialsFrom.empty()) original = readGameMesh(materialsFrom, feedback);
    const GltfFile file(path);
    MeshRecord loaded = readGLTF(file, original ? &*original : nullptr, feedback);
    reportCounts(loaded, feedback);
    checkCancel(feedback.progress());
    currentMesh = std::move(loaded);
    std::vector<std::string> read = file.filesRead;
    if (!materialsFrom.empty()) read.push_back(materialsFrom);
    return read;
}

}  // namespace qmc
