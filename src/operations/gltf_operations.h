// glTF exchange: the character mesh's way through a 3D editor with its bone
// weights, both UV sets and the game's material fields intact. The OBJ
// operations stay as they are; these sit beside them.
#pragma once

#include <string>
#include <vector>

#include "formats/common/atomic_file.h"
#include "formats/gltf/write/gltf_writer.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/scale.h"

namespace qmc {

// "Convert to glTF": clears the debug output, reads the game mesh (.ams or
// .wms), scales a copy by exportScale as "Convert to OBJ" does and writes
// ".glb" beside the input (or ".gltf" + ".bin", both or neither). Returns
// the path written.
std::string convertToGLTF(const std::string& inputPath, const Scale& exportScale, Feedback& feedback,
                          GltfForm form = GltfForm::binary, Replaced replaced = Replaced::discard);

// "Load glTF File": reads a .glb or .gltf into a fresh record that replaces
// currentMesh once complete (a failure leaves it as it was), then sends the
// five count lines. materialsFrom, when given, is a game mesh (usually the
// original) whose material of the same name gives each material the game
// fields the file's extras lack, and whose bone names number the joints of
// a file that records none (an editor exports extras only when told to).
// Returns every file read (the glTF file, its buffer files, materialsFrom),
// so that the caller never writes over one of them. "Convert" (saveAsAMS)
// then writes the game mesh as for an OBJ file.
std::vector<std::string> loadGLTFFile(const std::string& path, MeshRecord& currentMesh, Feedback& feedback,
                                      const std::string& materialsFrom = {});

}  // namespace qmc
