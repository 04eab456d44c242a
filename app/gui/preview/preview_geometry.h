// What the preview sends to the graphics card, built from a MeshRecord
// without any OpenGL: one vertex per distinct corner (a position together
// with the normal and the texture vertices a triangle gives it there), and
// three vertex numbers per triangle, grouped by material so that each
// material is one draw of a run of them.
//
// Corners that agree in all four numbers share a vertex, so a smooth mesh
// has about as many vertices as positions: less to send, and the graphics
// card (or Mesa's software renderer) shades each vertex once rather than
// once per triangle. Finding the equal corners keeps a short list per
// position vertex: everything here takes time in proportion to the mesh.
#pragma once

#include <cstdint>
#include <vector>

#include "model/mesh_record.h"

namespace qmc::gui {

// One vertex as the shaders read it. The normal is packed in signed bytes
// (-127..127 for -1..1; the fourth byte is padding); all zero when the
// file gives the corner none, and the fragment shader takes the face's.
struct PreviewVertex {
    float position[3];
    std::int8_t normal[4];
    float uv1[2];
    float uv2[2];
};
static_assert(sizeof(PreviewVertex) == 32);

// The triangles of one material: indices [first, first + count).
// materialNr is -1 for the triangles whose material number names none.
struct MaterialRun {
    std::int32_t materialNr = -1;
    std::int32_t first = 0;
    std::int32_t count = 0;
};

struct PreviewBounds {
    Vector3 min{}, max{};
    bool empty = true;

    Vector3 centre() const;
    // Half the diagonal: the radius of a sphere around centre() that holds the mesh.
    float radius() const;
};

struct PreviewGeometry {
    std::vector<PreviewVertex> vertices;
    // Of each vertex above, the number of the position vertex it stands for.
    std::vector<std::int32_t> vertexPosition;
    // Three vertex numbers per drawn triangle.
    std::vector<std::uint32_t> indices;
    // In material order, the triangles without a valid material last; runs
    // without triangles are left out.
    std::vector<MaterialRun> runs;
    PreviewBounds bounds;
    // Triangles not drawn: a position number out of range, or a position
    // that is not a finite number (after scaling).
    std::int32_t skippedTriangles = 0;
    bool hasUv1 = false;
    bool hasUv2 = false;
};

// Positions are multiplied by scale (the import percentage / 100, as
// "Convert" will write them). A corner without texture coordinates in a set
// takes (0, 0) there.
PreviewGeometry buildPreviewGeometry(const MeshRecord& mesh, float scale = 1.0f);

// Two vertex numbers per edge of every drawn triangle, for the wireframe.
std::vector<std::uint32_t> wireframeIndices(const PreviewGeometry& geometry);

// Of each vertex of geometry, the weight bone has at its position vertex
// (the sum of its entries for bone, 0 without any), for the heat map.
std::vector<float> boneWeightPerVertex(const MeshRecord& mesh, const PreviewGeometry& geometry, std::int32_t bone);

// Of each vertex of geometry, 1 when flags marks its position vertex, else 0.
std::vector<float> flagPerVertex(const std::vector<std::uint8_t>& flags, const PreviewGeometry& geometry);

}  // namespace qmc::gui
