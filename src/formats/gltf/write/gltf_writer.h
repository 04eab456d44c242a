// Writes a game mesh as glTF 2.0 for 3D editors: one mesh with one
// primitive per material, a skin whose joints are the bones (one per bone
// number, so that an editor shows an armature and one vertex group per
// bone, all below one node "<mesh> skeleton", the armature's own), the
// materials (gltf_materials.h), and what brings the game mesh back exactly
// (gltf_record.h).
//
// Coordinates are those of the OBJ export: positions and normals as they
// are, no change of axes, so a mesh lies the same in the editor whichever
// way it came. Texture coordinates are the game's (u, v) as they are: glTF
// counts v from the top of the image, as the game does (the OBJ export
// writes -v, since OBJ counts from the bottom; an editor shows both on the
// same texels, a whole tile apart in its UV view).
//
// Weights: glTF wants at most four per JOINTS/WEIGHTS set, each joint once,
// every weight positive and their sum 1. A game list that is already so
// (at most eight bones, sum 1 up to float rounding, 1e-6) is written as it
// is, in its order. Any other list the editor sees with repeated bones
// added up, entries without a joint or with a weight that is not positive
// left out, at most the eight largest (in their game order; a warning says
// how many vertices had more), divided by their sum; the record keeps it
// whole for the way back.
//
// Names that cannot stand on one line (material names, textures and class
// names, bone names) are refused as the other writers refuse them: JSON
// would escape a line break, but the name would come back from the editor
// to a text mesh, where it breaks the line.
#pragma once

#include <string>

#include "formats/common/atomic_file.h"
#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

enum class GltfForm {
    binary,  // one .glb file
    text,    // a .gltf file and its .bin, replaced together
};

// Writes basePath + ".glb", or basePath + ".gltf" and basePath + ".bin"
// (both complete before either replaces a file; the .gltf names the .bin by
// its file name as a URI, percent-encoded), then sends the message
// "<path> written". Returns the path of the .glb or .gltf. Throws MeshError
// when the mesh cannot be written (a name holding a line break or another
// control character, a triangle corner at a position that does not exist,
// more bones than glTF joints can number, a failed write), leaving existing
// files unchanged.
std::string writeGLTF(const MeshRecord& mesh, const std::string& basePath, GltfForm form, Feedback& feedback,
                      Replaced replaced = Replaced::discard);

}  // namespace qmc
