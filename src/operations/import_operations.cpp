#include "operations/import_operations.h"

#include <algorithm>

#include "formats/ams/ams_writer.h"
#include "formats/common/file_identity.h"
#include "formats/format_table.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_text.h"
#include "operations/export_operations.h"
#include "operations/mesh_alignment.h"
#include "operations/mesh_import.h"
#include "operations/nearest_vertex.h"
#include "operations/texture_files.h"
#include "runtime/bulk_array.h"
#include "runtime/in_parallel.h"
#include "runtime/progress.h"

namespace qmc {
namespace {

// The source of a take-over: a game mesh by its name, read keeping the
// arrays the take-over uses; nothing for any other name.
MeshRecord readSource(const std::string& path, Feedback& feedback, MeshArrays arrays) {
    const MeshFormat* format = formatOf(path);
    if (format && format->readGame) return format->readGame(path, feedback, arrays);
    return {};
}

// Fails unless the source has a weight list for vertex.
void checkSourceList(const MeshRecord& source, int32_t vertex, const std::string& path) {
    if (vertex >= source.numBoneWeights())
        throw MeshError(path, "vertex " + intText(vertex + 1) + " has no bone weight list (the mesh has only " +
                                  intText(source.numBoneWeights()) + ")");
}

}  // namespace

void loadOBJFile(const std::string& objPath, MeshRecord& currentMesh, Feedback& feedback) {
    loadMeshFile(formatWriting(FileFormat::obj), objPath, currentMesh, feedback);
}

std::string amsOutputPath(const std::string& loadedPath, const std::string& outputPath) {
    if (!outputPath.empty()) return outputPath;
    const auto base = stripExtension(loadedPath);
    if (!base)
        throw MeshError(loadedPath, "the file name has no extension, so there is no name for the game mesh to write");
    return *base + ".ams";
}

std::string saveAsAMS(const MeshRecord& currentMesh, const std::string& loadedPath, const Scale& importScale,
                      Feedback& feedback, const std::string& outputPath, Replaced replaced,
                      const TextureImages& textures) {
    const std::string output = amsOutputPath(loadedPath, outputPath);
    refuseToOverwriteInput(output, {loadedPath});
    checkScale(currentMesh, importScale, loadedPath, feedback);
    TextureFiles pictures(output, textures, currentMesh.materials, feedback);
    pictures.commit();
    if (importScale.leavesPositions() && !pictures.renames()) {
        writeAMS(output, currentMesh, feedback, replaced);
    } else {
        MeshRecord copy = currentMesh;
        if (!importScale.leavesPositions()) scalePositions(copy, importScale);
        pictures.rename(copy.materials);
        writeAMS(output, copy, feedback, replaced);
    }
    pictures.keep();
    return output;
}

namespace {

// A nearest-vertex search costs about a microsecond: a check per this many
// keeps a Cancel prompt and costs nothing measurable.
constexpr std::size_t kMatchesBetweenChecks = 16384;

struct Matches {
    std::vector<int32_t> chosen;  // of each target vertex, the source vertex whose list it takes, or -1
    BoneMatchCounts counts;
    std::vector<std::uint8_t> calculated;  // of each target vertex, 1 when it takes the nearest vertex's list
};

Matches matchVertices(const MeshRecord& source, const std::vector<Vector3>& targetPositions,
                      const std::string& sourcePath, Progress* progress = nullptr) {
    // Shares as a million vertices take them, a tenth of them moved: the
    // index's sort is the biggest step.
    ProgressSteps steps(progress);
    steps.step(0.0, 0.45);
    VertexIndex index(source.positionVertices);
    steps.step(0.45, 0.55);
    Matches m{index.exactAll(targetPositions), {}, {}};
    const bool nearest = std::find(m.chosen.begin(), m.chosen.end(), -1) != m.chosen.end();
    steps.step(0.55, 0.8);
    if (nearest) index.prepareNearest();
    BoneMatchCounts halves[2];
    const std::size_t n = targetPositions.size();
    reserveLarge(m.calculated, n);
    m.calculated.assign(n, 0);
    steps.step(0.8, 1.0);
    if (progress && nearest) progress->begin(n);
    overHalves(n, kMatchOnTwoThreadsFrom, [&](std::size_t from, std::size_t to) {
        BoneMatchCounts& counts = halves[from == 0 ? 0 : 1];
        for (std::size_t i = from; i < to; ++i) {
            if (i % kMatchesBetweenChecks == 0 && progress) {
                if (nearest)
                    progress->advance(std::min(kMatchesBetweenChecks, to - i));
                else
                    progress->check();
            }
            if (m.chosen[i] >= 0) {
                ++counts.exact;
            } else if ((m.chosen[i] = index.nearest(targetPositions[i])) >= 0) {
                ++counts.calculated;
                m.calculated[i] = 1;
            }
        }
    });
    m.counts = {halves[0].exact + halves[1].exact, halves[0].calculated + halves[1].calculated};
    // Nothing is taken over before every chosen vertex is known to have a list.
    for (const int32_t j : m.chosen)
        if (j >= 0) checkSourceList(source, j, sourcePath);
    return m;
}

// Of each target vertex, the list of its chosen source vertex, else the
// list it had (none beyond those it had).
BoneWeights takenOver(const BoneWeights& from, const std::vector<int32_t>& chosen, const BoneWeights& kept) {
    auto listOf = [&](std::size_t i) {
        if (const int32_t j = chosen[i]; j >= 0) return from.of(static_cast<std::size_t>(j));
        return i < kept.size() ? kept.of(i) : std::span<const BoneWeight>{};
    };
    std::size_t entries = 0;
    for (std::size_t i = 0; i < chosen.size(); ++i) entries += listOf(i).size();
    BoneWeights weights;
    weights.reserve(chosen.size(), entries);
    for (std::size_t i = 0; i < chosen.size(); ++i) weights.addList(listOf(i));
    return weights;
}

// The share of the bar reading a take-over's source takes: on a million
// vertices the text form reads about twice as long as the take-over after
// it runs, the binary form a sixth as long.
double sourceReadShare(const std::string& sourcePath) {
    const MeshFormat* format = formatOf(sourcePath);
    return format && format->role == FormatRole::gameText ? 0.65 : 0.15;
}

bool importBonesInto(const std::string& sourcePath, MeshRecord& currentMesh, const Scale& importScale,
                     Feedback& feedback, std::vector<std::uint8_t>* calculated) {
    Progress* progress = feedback.progress();
    ProgressSteps steps(progress);
    const double readShare = sourceReadShare(sourcePath);
    steps.step(0.0, readShare);
    MeshRecord source = readSource(sourcePath, feedback, MeshArrays::forBones);
    if (source.numBoneNames() <= 0) {
        if (progress) progress->settle();
        feedback.failure("Please load a mesh with bones! (ie a Character mesh)");
        return false;
    }
    // The take-over needs the source's positions, lists and names only. Its
    // other arrays (most of a character mesh) go back now, so that the
    // index's and the lists' memory can be pages the system has just had
    // back, not fresh ones: on a million vertices, clearing fresh pages took
    // more time than matching them.
    source.triangles = {};
    source.textureTriangleArrays = {};
    source.textureVertexArrays = {};
    source.normalVertices = {};
    source.materials = {};
    feedback.message("NumBones: " + intText(source.numBoneNames()) +
                     "\r\nNumVertices: " + intText(currentMesh.numPositionVertices()) +
                     "\r\nNumBoneWeights: " + intText(source.numBoneWeights()));
    feedback.debugLine("Calculating bone weights...");

    // Match in the game's units: the positions as "Convert" will write them
    // (a scaled copy only when they change: a million positions are 12 MB of
    // fresh memory).
    const bool scaled = !importScale.leavesPositions();
    MeshRecord target;
    if (scaled) {
        target.positionVertices = currentMesh.positionVertices;
        SilentFeedback toldAtConvert;  // a percentage of 0 is worth one warning, at "Convert"
        checkScale(target, importScale, sourcePath, toldAtConvert);
        scalePositions(target, importScale);
    }
    const std::vector<Vector3>& targetPositions = scaled ? target.positionVertices : currentMesh.positionVertices;
    if (const auto warning = alignmentWarning(source.positionVertices, targetPositions, importScale))
        feedback.warning(*warning);

    steps.step(readShare, 0.97);
    Matches m = matchVertices(source, targetPositions, sourcePath, progress);
    steps.step(0.97, 1.0);
    BoneWeights weights = takenOver(source.boneWeights, m.chosen, currentMesh.boneWeights);
    checkCancel(progress);
    if (progress) progress->settle();

    // Told before the mesh changes: nothing after the change can fail.
    feedback.message("Exact weights: " + intText(m.counts.exact) +
                     "\r\nCalculated weights: " + intText(m.counts.calculated));
    currentMesh.boneWeights = std::move(weights);
    currentMesh.boneNames = std::move(source.boneNames);
    if (calculated) *calculated = std::move(m.calculated);
    return true;
}

}  // namespace

BoneMatchCounts matchBoneWeights(const MeshRecord& source, const std::vector<Vector3>& targetPositions,
                                 BoneWeights& weights, const std::string& sourcePath) {
    const Matches m = matchVertices(source, targetPositions, sourcePath);
    weights = takenOver(source.boneWeights, m.chosen, weights);
    return m.counts;
}

bool importBones(const std::string& sourcePath, MeshRecord& currentMesh, const Scale& importScale, Feedback& feedback) {
    return importBonesInto(sourcePath, currentMesh, importScale, feedback, nullptr);
}

bool importBones(const std::string& sourcePath, MeshRecord& currentMesh, const Scale& importScale, Feedback& feedback,
                 std::vector<std::uint8_t>& calculated) {
    return importBonesInto(sourcePath, currentMesh, importScale, feedback, &calculated);
}

bool importRadiosity(const std::string& sourcePath, MeshRecord& currentMesh, Feedback& feedback) {
    MeshRecord source = readSource(sourcePath, feedback, MeshArrays::all);
    if (source.numTextureTriangleArrays() < 2) {
        if (Progress* progress = feedback.progress()) progress->settle();
        feedback.failure("Please load a mesh with radiosity! (ie a Character mesh)");
        return false;
    }
    if (source.numTextureVertexArrays() < 2)
        throw MeshError(sourcePath,
                        "the mesh has a second set of texture triangles but no second set of texture vertices");
    checkCancel(feedback.progress());
    currentMesh.textureTriangleArrays.resize(2);
    currentMesh.textureVertexArrays.resize(2);
    currentMesh.textureTriangleArrays[1] = std::move(source.textureTriangleArrays[1]);
    currentMesh.textureVertexArrays[1] = std::move(source.textureVertexArrays[1]);
    return true;
}

}  // namespace qmc
