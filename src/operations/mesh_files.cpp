#include "operations/mesh_files.h"

#include "model/mesh_paths.h"
#include "operations/export_operations.h"
#include "operations/gltf_operations.h"
#include "operations/import_operations.h"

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

}  // namespace qmc
