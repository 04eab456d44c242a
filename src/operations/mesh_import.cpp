/*
 * Builds game meshes from exchange files. loadMeshFile reads through the format's readExchange
 * into local objects, and moves them into the caller's mesh and textures only after the read, the
 * count report and the cancel check have all been reached. importToAMS chains that read with the
 * bone and radiosity take-overs and with saveAsAMS, checking every file read against the output
 * path.
 */
#include "operations/mesh_import.h"

#include <optional>

#include "formats/common/file_identity.h"
#include "model/mesh_error.h"
#include "operations/export_operations.h"
#include "operations/import_operations.h"
#include "runtime/progress.h"

namespace qmc {

std::vector<std::string> loadMeshFile(const MeshFormat& format, const std::string& path, MeshRecord& currentMesh,
                                      Feedback& feedback, const std::string& materialsFrom, TextureImages* textures) {
    std::optional<MeshRecord> original;
    // The materials source is read before the exchange file so that the reader can take from it
    // what that file lacks.
    if (!materialsFrom.empty()) original = readGameMesh(materialsFrom, feedback);
    std::vector<std::string> read;
    TextureImages pictures;
    MeshRecord loaded =
        format.readExchange(path, original ? &*original : nullptr, feedback, read, textures ? &pictures : nullptr);
    reportCounts(loaded, feedback);
    checkCancel(feedback.progress());
    // currentMesh is assigned only after the cancel check, so a cancel that stops there leaves it
    // as it was.
    currentMesh = std::move(loaded);
    if (textures) *textures = std::move(pictures);
    // Added last so that the caller also refuses to write over the materials source.
    if (!materialsFrom.empty()) read.push_back(materialsFrom);
    return read;
}

std::vector<std::string> loadMeshFile(const std::string& path, MeshRecord& currentMesh, Feedback& feedback,
                                      const std::string& materialsFrom, TextureImages* textures) {
    const MeshFormat* format = formatOf(path);
    // A format without readExchange cannot be imported; the message lists the extensions of every
    // format that has one.
    if (!format || !format->readExchange)
        throw MeshError(path, "is not a file to import (the name must end in " +
                                  extensionsOf([](const MeshFormat& f) { return f.readExchange != nullptr; }) + ")");
    return loadMeshFile(*format, path, currentMesh, feedback, materialsFrom, textures);
}

std::string importToAMS(const ImportRequest& request, Feedback& feedback) {
    const std::string& input = request.input;
    const MeshFormat& format = formatWriting(request.format);
    if (!namesFormat(input, request.format))
        throw MeshError(input, "is not " + std::string(format.kind) + " (the name must end in " +
                                   extensionsOf(request.format) + ")");
    const std::string written = amsOutputPath(input, request.output);
    // Checked before reading, against the inputs named in the request; the loop below adds the
    // files the read itself reports, such as buffer files.
    refuseToOverwriteInput(written, {input, request.bonesFrom, request.radiosityFrom, request.materialsFrom});

    MeshRecord mesh;
    TextureImages textures;
    for (const std::string& read :
         loadMeshFile(*formatOf(input), input, mesh, feedback, request.materialsFrom, &textures))
        refuseToOverwriteInput(written, {read});
    // Bones are taken over using the import scale. A false result means the source has no bones,
    // and throwing here stops the import before anything is written.
    if (!request.bonesFrom.empty() && !importBones(request.bonesFrom, mesh, request.scale, feedback))
        throw MeshError(request.bonesFrom, "has no bones to take over");
    if (!request.radiosityFrom.empty() && !importRadiosity(request.radiosityFrom, mesh, feedback))
        throw MeshError(request.radiosityFrom, "has no second texture coordinate set (radiosity) to take over");
    return saveAsAMS(mesh, input, request.scale, feedback, request.output, request.replaced, textures);
}

}  // namespace qmc
