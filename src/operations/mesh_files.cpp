/*
 * Picks a reader by the path's entry in the format table. Game meshes, and names that no format
 * claims, go to readGameMesh; exchange files go to the import's loadMeshFile. summarizeMeshFile
 * follows the same split but asks the format for a summary, and for exchange files it repeats the
 * count report and cancel check that the import does.
 */
#include "operations/mesh_files.h"

#include "formats/format_table.h"
#include "operations/export_operations.h"
#include "operations/mesh_import.h"
#include "runtime/progress.h"

namespace qmc {

MeshRecord readAnyMeshFile(const std::string& path, Feedback& feedback) {
    const MeshFormat* format = formatOf(path);
    if (!format || isGameMesh(*format)) return readGameMesh(path, feedback);
    MeshRecord mesh;
    loadMeshFile(path, mesh, feedback);
    return mesh;
}

MeshSummary summarizeMeshFile(const std::string& path, Feedback& feedback) {
    const MeshFormat* format = formatOf(path);
    // A name that no format claims is read in full and then summarized.
    if (!format) return summaryOf(readGameMesh(path, feedback));
    MeshSummary summary = format->summarize(path, feedback);
    // As loading it for the import tells them.
    if (!isGameMesh(*format)) {
        reportCounts(summary, feedback);
        checkCancel(feedback.progress());
    }
    return summary;
}

}  // namespace qmc
