/*
 * Loads an OBJ file through tinyobjloader with triangulation and counts its faces.
 */
#include <tiny_obj_loader.h>

#include "baselines.h"

namespace qmc::bench {

std::size_t loadWithTinyobj(const std::string& objPath) {
    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    // MTL files are sought in the OBJ file's folder: "a/big.obj" gives "a/". A name without "/"
    // gives "", since npos + 1 wraps to 0.
    config.mtl_search_path = objPath.substr(0, objPath.find_last_of('/') + 1);
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(objPath, config)) return 0;
    std::size_t faces = 0;
    for (const auto& shape : reader.GetShapes()) faces += shape.mesh.num_face_vertices.size();
    return faces;
}

}  // namespace qmc::bench
