// A rebuilt mesh that follows the game mesh it was made from.
//
// An editor writes a glTF file anew: its vertices in the editor's order,
// its triangles grouped by material, normals and texture coordinates one
// per value and each a little off (a normal packed into the editor's own
// form, a v coordinate turned into 1 - v and back). The rebuild takes that
// content as it is; given the original, what the modder left alone should
// come back as the game had it, numbers and smoothing groups included, so
// that an export without a change gives the original's bytes, and the
// file's changes show as changes only.
#pragma once

#include "model/mesh_record.h"

namespace qmc {

// rebuilt: the mesh rebuilt from an editor's file, its materials numbered
// like the original's (by name). Each of its triangles that has a triangle
// of the original with the same material and corner positions (its corners
// maybe turned) takes that triangle's place, smoothing group and numbers;
// a corner whose normal, texture coordinates or weights the editor changed
// beyond its own noise takes the rebuilt value. A vertex that moved keeps
// its number when its neighbours identify it. Triangles the original lacks
// follow the original's, in the rebuilt order; the original's triangles the
// file lacks are left out, and with them what only they used. Leaves
// rebuilt as it is when nothing of the original is found in it (another
// mesh, other units) or the two differ in their kinds of data (texture
// coordinate sets, weights). Linear in the mesh but for sorts.
void followOriginal(const MeshRecord& original, MeshRecord& rebuilt);

}  // namespace qmc
