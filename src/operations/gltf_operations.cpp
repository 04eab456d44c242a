// The glTF operations (see gltf_operations.h).
#include "operations/gltf_operations.h"

#include "formats/format_table.h"
#include "operations/export_operations.h"
#include "operations/mesh_import.h"

namespace qmc {

std::string convertToGLTF(const std::string& inputPath, const Scale& exportScale, Feedback& feedback, GltfForm form,
                          Replaced replaced) {
    // The form picks the extension, and the format table's entry for that extension supplies the
    // writer: binary gives ".glb", any other form ".gltf".
    const MeshFormat& output = formatWithExtension(form == GltfForm::binary ? ".glb" : ".gltf");
    // Reading, scaling and writing are shared with the other game-mesh exports; only the output
    // format differs.
    return exportGameMesh(inputPath, exportScale, output, feedback, replaced);
}

std::vector<std::string> loadGLTFFile(const std::string& path, MeshRecord& currentMesh, Feedback& feedback,
                                      const std::string& materialsFrom) {
    // Uses the same loader as the other mesh formats, given the table's glTF format; materialsFrom
    // and the returned paths pass through unchanged.
    return loadMeshFile(formatWriting(FileFormat::gltf), path, currentMesh, feedback, materialsFrom);
}

}  // namespace qmc
