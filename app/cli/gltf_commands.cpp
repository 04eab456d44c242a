/*
 * Runs the glTF exchange for one file. toGltf hands the form chosen by --text and the backup rule
 * to convertToGLTF. fromGltf checks the input's extension and works out the .ams it will write. It
 * refuses that name when it is the input or the materials source, then saves the loaded mesh.
 */
#include "gltf_commands.h"

#include "command_outputs.h"

#include "formats/common/file_identity.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/mesh_record.h"
#include "operations/gltf_operations.h"
#include "operations/import_operations.h"

namespace qmc::cli {

void toGltf(const std::string& file, const CommandLine& line, const std::string& scale, Feedback& feedback) {
    convertToGLTF(file, scale, feedback, line.has("--text") ? GltfForm::text : GltfForm::binary, replacedOf(line));
}

void fromGltf(const std::string& file, const CommandLine& line, const std::string& scale, Feedback& feedback) {
    const std::string materials = line.value("--materials"), output = line.value("--output");
    if (!hasExtension(file, ".glb") && !hasExtension(file, ".gltf"))
        throw MeshError(file, "is not a glTF file (the name must end in .glb or .gltf)");
    const std::string written = amsOutputPath(file, output);
    refuseToOverwriteInput(written, {file, materials});
    MeshRecord mesh;
    // Each file loadGLTFFile reports having read is also refused as the output, before saveAsAMS
    // writes anything.
    for (const std::string& read : loadGLTFFile(file, mesh, feedback, materials))
        refuseToOverwriteInput(written, {read});
    saveAsAMS(mesh, file, scale, feedback, output, replacedOf(line));
}

}  // namespace qmc::cli
