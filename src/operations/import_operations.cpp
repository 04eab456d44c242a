#include "operations/import_operations.h"

#include <algorithm>

#include "formats/ams/ams_writer.h"
#include "formats/obj/obj_reader.h"
#include "model/in_parallel.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_text.h"
#include "operations/export_operations.h"
#include "operations/nearest_vertex.h"

namespace qmc {
namespace {

// The source of a take-over: a game mesh by its extension, or nothing.
MeshRecord readSource(const std::string& path, Feedback& feedback) {
    if (hasExtension(path, ".wms") || hasExtension(path, ".ams")) return readGameMesh(path, feedback);
    return {};
}

// Below this many target vertices a second thread costs more than it saves.
constexpr std::size_t kParallelFrom = 4096;

const BoneWeightList& sourceList(const MeshRecord& source, int32_t vertex, const std::string& path) {
    if (vertex >= source.numBoneWeights())
        throw MeshError(path, "vertex " + intText(vertex + 1) + " has no bone weight list (the mesh has only " +
                                  intText(source.numBoneWeights()) + ")");
    return source.boneWeights[static_cast<std::size_t>(vertex)];
}

}  // namespace

void loadOBJFile(const std::string& objPath, MeshRecord& currentMesh, Feedback& feedback) {
    MeshRecord loaded;
    readOBJ(objPath, loaded, feedback);
    reportCounts(loaded, feedback);
    currentMesh = std::move(loaded);
}

std::string saveAsAMS(const MeshRecord& currentMesh, const std::string& loadedPath, std::string_view importPercent,
                      Feedback& feedback, const std::string& outputPath) {
    std::string output = outputPath;
    if (output.empty()) {
        const auto base = stripExtension(loadedPath);
        if (!base)
            throw MeshError(loadedPath,
                            "the file name has no extension, so there is no name for the game mesh to write");
        output = *base + ".ams";
    }
    if (importPercent == "100") {
        writeAMS(output, currentMesh, feedback);
    } else {
        MeshRecord scaled = currentMesh;
        scalePositions(scaled, importPercent);
        writeAMS(output, scaled, feedback);
    }
    return output;
}

BoneMatchCounts matchBoneWeights(const MeshRecord& source, const std::vector<Vector3>& targetPositions,
                                 std::vector<BoneWeightList>& weights, const std::string& sourcePath) {
    VertexIndex index(source.positionVertices);
    const std::vector<int32_t> exact = index.exactAll(targetPositions);
    if (std::find(exact.begin(), exact.end(), -1) != exact.end()) index.prepareNearest();
    weights.resize(targetPositions.size());
    // Each target vertex is settled on its own: two threads take half each.
    auto settle = [&](std::size_t from, std::size_t to, BoneMatchCounts& counts) {
        for (std::size_t i = from; i < to; ++i) {
            if (const int32_t j = exact[i]; j >= 0) {
                weights[i] = sourceList(source, j, sourcePath);
                ++counts.exact;
            } else if (const int32_t k = index.nearest(targetPositions[i]); k >= 0) {
                weights[i] = sourceList(source, k, sourcePath);
                ++counts.calculated;
            }
        }
    };
    const std::size_t n = targetPositions.size();
    BoneMatchCounts first, second;
    if (n < kParallelFrom) {
        settle(0, n, first);
    } else {
        inParallel([&] { settle(0, n / 2, first); }, [&] { settle(n / 2, n, second); });
    }
    return {first.exact + second.exact, first.calculated + second.calculated};
}

bool importBones(const std::string& sourcePath, MeshRecord& currentMesh, std::string_view importPercent,
                 Feedback& feedback) {
    const MeshRecord source = readSource(sourcePath, feedback);
    if (source.numBoneNames() <= 0) {
        feedback.message("Please load a mesh with bones! (ie a Character mesh)");
        return false;
    }
    feedback.message("NumBones: " + intText(source.numBoneNames()) +
                     "\r\nNumVertices: " + intText(currentMesh.numPositionVertices()) +
                     "\r\nNumBoneWeights: " + intText(source.numBoneWeights()));
    feedback.debugLine("Calculating bone weights...");

    // Match in the game's units: the positions as "Convert" will write them.
    MeshRecord target;
    target.positionVertices = currentMesh.positionVertices;
    scalePositions(target, importPercent);

    std::vector<BoneWeightList> weights = currentMesh.boneWeights;
    const BoneMatchCounts counts = matchBoneWeights(source, target.positionVertices, weights, sourcePath);

    currentMesh.boneWeights = std::move(weights);
    currentMesh.boneNames = source.boneNames;
    feedback.message("Exact weights: " + intText(counts.exact) +
                     "\r\nCalculated weights: " + intText(counts.calculated));
    return true;
}

bool importRadiosity(const std::string& sourcePath, MeshRecord& currentMesh, Feedback& feedback) {
    MeshRecord source = readSource(sourcePath, feedback);
    if (source.numTextureTriangleArrays() < 2) {
        feedback.message("Please load a mesh with radiosity! (ie a Character mesh)");
        return false;
    }
    if (source.numTextureVertexArrays() < 2)
        throw MeshError(sourcePath,
                        "the mesh has a second set of texture triangles but no second set of texture vertices");
    currentMesh.textureTriangleArrays.resize(2);
    currentMesh.textureVertexArrays.resize(2);
    currentMesh.textureTriangleArrays[1] = std::move(source.textureTriangleArrays[1]);
    currentMesh.textureVertexArrays[1] = std::move(source.textureVertexArrays[1]);
    return true;
}

}  // namespace qmc
