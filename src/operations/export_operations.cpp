#include "operations/export_operations.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "formats/ams/ams_reader.h"
#include "formats/ams/ams_writer.h"
#include "formats/common/file_identity.h"
#include "formats/common/input_file.h"
#include "formats/obj/obj_writer.h"
#include "formats/wms/wms_reader.h"
#include "formats/wms/wms_writer.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_parse.h"
#include "model/number_text.h"

namespace qmc {

namespace {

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

void scalePositions(MeshRecord& mesh, std::string_view percentText) {
    if (percentText == "100") return;
    const float factor = static_cast<float>(parseNumber(percentText) / 100.0);
    for (Vector3& v : mesh.positionVertices) {
        v.x *= factor;
        v.y *= factor;
        v.z *= factor;
    }
}

void checkScale(const MeshRecord& mesh, std::string_view percentText, const std::string& path, Feedback& feedback) {
    if (percentText == "100") return;
    const double percent = parseNumber(percentText);
    const float factor = static_cast<float>(percent / 100.0);
    if (!std::isfinite(percent) || !std::isfinite(factor))
        throw MeshError(path, "the percentage " + excerpt(percentText) + " is too large");
    float largest = 0;
    for (const Vector3& v : mesh.positionVertices)
        for (const float c : {v.x, v.y, v.z})
            if (std::isfinite(c)) largest = std::max(largest, std::fabs(c));
    if (std::isinf(largest * std::fabs(factor)))
        throw MeshError(path, "the percentage " + excerpt(percentText) + " makes the coordinate " + floatText(largest) +
                                  " too large for its field");
    if (factor == 0 && !mesh.positionVertices.empty())
        feedback.warning("the percentage \"" + excerpt(percentText) + "\" is 0 as a number: every position becomes 0");
}

MeshRecord readGameMesh(const std::string& path, Feedback& feedback) {
    if (hasExtension(path, ".wms")) return readWMS(path, feedback);
    if (hasExtension(path, ".ams")) return readAMS(path, feedback);
    throw MeshError(path, "is not a game mesh (the name must end in .ams or .wms)");
}

MeshRecord readForExport(const std::string& inputPath, std::string_view exportPercent, Feedback& feedback,
                         std::initializer_list<const char*> outputExtensions) {
    feedback.clearDebug();
    std::error_code ec;
    if (inputPath.empty() || !std::filesystem::is_regular_file(toFsPath(inputPath), ec))
        throw MeshError(inputPath, ec == std::errc::too_many_symbolic_link_levels ? kLinkLoop : "no such file");
    MeshRecord mesh = readGameMesh(inputPath, feedback);
    for (const char* extension : outputExtensions)
        refuseToOverwriteInput(*stripExtension(inputPath) + extension, {inputPath});
    checkScale(mesh, exportPercent, inputPath, feedback);
    scalePositions(mesh, exportPercent);
    return mesh;
}

std::string convertToOBJ(const std::string& inputPath, std::string_view exportPercent, Feedback& feedback,
                         Replaced replaced) {
    MeshRecord mesh = readForExport(inputPath, exportPercent, feedback, {".obj", ".mtl"});
    reportCounts(mesh, feedback);
    const std::string base = *stripExtension(inputPath);
    writeOBJ(mesh, base, feedback, replaced);
    return base + ".obj";
}

std::string convertToAMS(const std::string& inputPath, Feedback& feedback, Replaced replaced) {
    if (!hasExtension(inputPath, ".wms"))
        throw MeshError(inputPath, "is not a binary game mesh (the name must end in .wms)");
    const std::string output = *stripExtension(inputPath) + ".ams";
    refuseToOverwriteInput(output, {inputPath});
    const MeshRecord mesh = readWMS(inputPath, feedback);
    reportCounts(mesh, feedback);
    writeAMS(output, mesh, feedback, replaced);
    return output;
}

std::string convertToWMS(const std::string& inputPath, Feedback& feedback, Replaced replaced) {
    if (!hasExtension(inputPath, ".ams"))
        throw MeshError(inputPath, "is not a text game mesh (the name must end in .ams)");
    const std::string output = *stripExtension(inputPath) + ".wms";
    refuseToOverwriteInput(output, {inputPath});
    const MeshRecord mesh = readAMS(inputPath, feedback);
    reportCounts(mesh, feedback);
    writeWMS(output, mesh, feedback, replaced);
    return output;
}

}  // namespace qmc
