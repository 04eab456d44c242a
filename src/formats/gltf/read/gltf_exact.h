// The way back for a file as to-gltf wrote it: the game mesh exactly as it
// was, from the record (gltf_record.h) and the glTF content together. Each
// glTF vertex carries the game numbers of its position, normal and texture
// vertices, so the arrays are filled from the attributes at those numbers
// (or taken whole from the record where some entry is no vertex's), weight
// lists from JOINTS/WEIGHTS (joint j is bone j) unless the record holds
// them; triangles come in their game order with their materials and
// smoothing groups, each corner taking the numbers of the glTF vertex the
// primitive's indices name.
#pragma once

#include "formats/common/read_budget.h"
#include "formats/gltf/core/gltf_accessor.h"
#include "formats/gltf/core/gltf_record.h"
#include "model/mesh_record.h"

namespace qmc {

// Fills the geometry of out (positions, weight lists, normals, texture
// vertex and triangle arrays, triangles) from mesh meshIndex of data. The
// memory of the attribute bytes it has taken is given back on the way (it
// reads as zeros after), so that the file and the whole game mesh are
// never held at once. Throws MeshError naming data.path when the record
// does not fit the file's primitives.
void takeRecord(const GltfData& data, int meshIndex, const GameRecord& record, MeshRecord& out, ReadBudget& budget);

}  // namespace qmc
