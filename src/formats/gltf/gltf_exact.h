// The way back for a file as to-gltf wrote it: the game mesh from the
// record (gltf_record.h), exactly as it was. Positions, normals, texture
// vertices and weight lists are the record's arrays; triangles come in
// their game order with their materials and smoothing groups, and every
// corner takes the game numbers of the glTF vertex the primitive's indices
// name.
#pragma once

#include "formats/common/read_budget.h"
#include "formats/gltf/gltf_accessor.h"
#include "formats/gltf/gltf_record.h"
#include "model/mesh_record.h"

namespace qmc {

// Fills the geometry of out (positions, weight lists, normals, texture
// vertex and triangle arrays, triangles) from mesh meshIndex of data.
// Throws MeshError naming data.path when the record does not fit the
// file's primitives.
void takeRecord(const GltfData& data, int meshIndex, const GameRecord& record, MeshRecord& out, ReadBudget& budget);

}  // namespace qmc
