/*
 * Loads an OBJ file through Assimp with triangulation and sums the faces of all its meshes; 0 when
 * Assimp cannot read it.
 */
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "baselines.h"

namespace qmc::bench {

std::size_t loadWithAssimp(const std::string& objPath) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(objPath, aiProcess_Triangulate);
    if (!scene) return 0;
    std::size_t faces = 0;
    for (unsigned i = 0; i < scene->mNumMeshes; ++i) faces += scene->mMeshes[i]->mNumFaces;
    return faces;
}

}  // namespace qmc::bench
