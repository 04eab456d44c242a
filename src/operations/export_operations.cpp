/*
 * Reads a game mesh through the format table and hands it to another format's writer, reporting
 * counts to the debug output on the way. readForExport checks that the input exists, reads it,
 * refuses outputs that would overwrite it, and scales it. exportGameMesh and convertToOBJ build on
 * readForExport, while convertGameMesh turns one game form into the other without scaling. Output
 * is named from the input path with its extension stripped, so it lands beside the input.
 */
#include "operations/export_operations.h"

#include <filesystem>

#include "formats/common/file_identity.h"
#include "formats/common/input_file.h"
#include "formats/format_table.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_text.h"

namespace qmc {

namespace {

// Counts are passed apart from the record so that a MeshSummary, which keeps its other fields in
// rest, prints the same five lines.
void countLines(int32_t vertices, int32_t polygons, const MeshRecord& rest, int32_t boneWeights, Feedback& feedback) {
    feedback.debugLine("Vertices: " + intText(vertices));
    feedback.debugLine("Polygons: " + intText(polygons));
    feedback.debugLine("Materials: " + intText(rest.numMaterials()));
    feedback.debugLine("Bone Names: " + intText(rest.numBoneNames()));
    feedback.debugLine("Bone Weights: " + intText(boneWeights));
}

}  // namespace

void reportCounts(const MeshRecord& mesh, Feedback& feedback) {
    countLines(mesh.numPositionVertices(), mesh.numTriangles(), mesh, mesh.numBoneWeights(), feedback);
}

void reportCounts(const MeshSummary& summary, Feedback& feedback) {
    countLines(summary.positionVertices, summary.triangles, summary.rest, summary.boneWeights, feedback);
}

MeshRecord readGameMesh(const std::string& path, Feedback& feedback) {
    const MeshFormat* format = formatOf(path);
    // A matching format without a game reader falls through to the same error as an unknown name.
    if (format && format->readGame) return format->readGame(path, feedback, MeshArrays::all);
    throw MeshError(path, "is not a game mesh (the name must end in " + extensionsOf(isGameMesh) + ")");
}

MeshRecord readForExport(const std::string& inputPath, const Scale& exportScale, Feedback& feedback,
                         const MeshFormat& output) {
    feedback.clearDebug();
    std::error_code ec;
    // An empty path is refused before the file system is asked. A link loop gets its own message;
    // other errors, and folders, read as "no such file".
    if (inputPath.empty() || !std::filesystem::is_regular_file(toFsPath(inputPath), ec))
        throw MeshError(inputPath, ec == std::errc::too_many_symbolic_link_levels ? kLinkLoop : "no such file");
    MeshRecord mesh = readGameMesh(inputPath, feedback);
    // Each written file takes the input's name with its own extension; a writer entry with an
    // empty extension is skipped.
    for (const WrittenFile& written : output.writes)
        if (!written.extension.empty())
            refuseToOverwriteInput(*stripExtension(inputPath) + std::string(written.extension), {inputPath});
    checkScale(mesh, exportScale, inputPath, feedback);
    // The mesh is returned already scaled, so callers write it as it is.
    scalePositions(mesh, exportScale);
    return mesh;
}

std::string exportGameMesh(const std::string& inputPath, const Scale& exportScale, const MeshFormat& output,
                           Feedback& feedback, Replaced replaced) {
    MeshRecord mesh = readForExport(inputPath, exportScale, feedback, output);
    reportCounts(mesh, feedback);
    // The writer gets the input path without its extension and adds its own.
    return output.write(mesh, *stripExtension(inputPath), feedback, replaced);
}

std::string convertToOBJ(const std::string& inputPath, const Scale& exportScale, Feedback& feedback,
                         Replaced replaced) {
    return exportGameMesh(inputPath, exportScale, formatWriting(FileFormat::obj), feedback, replaced);
}

namespace {

// One form of the game mesh becomes the other beside it, unscaled.
std::string convertGameMesh(const std::string& inputPath, FileFormat from, FileFormat to, Feedback& feedback,
                            Replaced replaced) {
    const MeshFormat& input = formatWriting(from);
    // The name is checked against the source format before reading, so a ".ams" given to
    // convertToAMS is refused rather than read.
    if (!namesFormat(inputPath, from))
        throw MeshError(inputPath,
                        "is not " + std::string(input.kind) + " (the name must end in " + extensionsOf(from) + ")");
    const MeshFormat& output = formatWriting(to);
    const std::string base = *stripExtension(inputPath);
    // Only the first written file is checked here, unlike readForExport, which checks each file
    // with an extension.
    refuseToOverwriteInput(base + std::string(output.writes[0].extension), {inputPath});
    MeshRecord mesh = input.readGame(inputPath, feedback, MeshArrays::all);
    reportCounts(mesh, feedback);
    return output.write(mesh, base, feedback, replaced);
}

}  // namespace

std::string convertToAMS(const std::string& inputPath, Feedback& feedback, Replaced replaced) {
    return convertGameMesh(inputPath, FileFormat::wms, FileFormat::ams, feedback, replaced);
}

std::string convertToWMS(const std::string& inputPath, Feedback& feedback, Replaced replaced) {
    return convertGameMesh(inputPath, FileFormat::ams, FileFormat::wms, feedback, replaced);
}

}  // namespace qmc
