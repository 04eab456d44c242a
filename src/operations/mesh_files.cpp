#include "operations/mesh_files.h"

#include "formats/ams/ams_reader.h"
#include "formats/obj/obj_reader.h"
#include "formats/wms/wms_reader.h"
#include "model/mesh_paths.h"
#include "operations/export_operations.h"
#include "operations/gltf_operations.h"
#include "operations/import_operations.h"
#include "runtime/progress.h"

namespace qmc {

MeshRecord readAnyMeshFile(const std::string& path, Feedback& feedback) {
    MeshRecord mesh;
    if (hasExtension(path, ".obj"))
        loadOBJFile(path, mesh, feedback);
    else if (hasExtension(path, ".glb") || hasExtension(path, ".gltf"))
        loadGLTFFile(path, mesh, feedback, {});
    else
        mesh = readGameMesh(path, feedback);
    return mesh;
}

MeshSummary summarizeMeshFile(const std::string& path, Feedback& feedback) {
    if (hasExtension(path, ".obj")) {
        MeshSummary summary;
        const ObjCounts made = countOBJ(path, summary.rest, feedback);
        summary.positionVertices = static_cast<int32_t>(made[ObjElement::position]);
        summary.triangles = static_cast<int32_t>(made[ObjElement::triangle]);
        reportCounts(summary, feedback);
        checkCancel(feedback.progress());
        return summary;
    }
    if (hasExtension(path, ".wms")) return summarizeWMS(path, feedback);
    if (hasExtension(path, ".ams")) return summarizeAMS(path, feedback);
    return summaryOf(readAnyMeshFile(path, feedback));
}

}  // namespace qmc
