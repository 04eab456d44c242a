// Makes character-like meshes of any size for tests, examples and
// benchmarks: a displaced, UV-mapped sphere with normals, three materials
// in bands, a dozen bones (one deleted), 1-4 weights per vertex and a
// second (radiosity) UV set. Values have few decimal digits, so that they
// survive the text form unchanged.
#pragma once

#include <cstdint>

#include "model/mesh_record.h"

namespace qmc::test {

struct GeneratorOptions {
    int rings = 8;      // bands from pole to pole
    int segments = 12;  // slices around
    uint32_t seed = 1;
    bool radiosity = true;
    bool hat = false;  // a hexagon of 6 more vertices and 4 more triangles
};

// (rings + 1) * (segments + 1) vertices, 2 * rings * segments triangles
// (plus the hat's).
MeshRecord generateCharacter(const GeneratorOptions& options);

// mesh with `count` textured materials more, each on a triangle of its own
// (a copy of triangle 0), as a mesh of many small pieces has them.
MeshRecord withMoreMaterials(MeshRecord mesh, int count);

// mesh with bone names up to `count` bones, each vertex weighting one of
// them wholly.
MeshRecord withManyBones(MeshRecord mesh, int count);

}  // namespace qmc::test
