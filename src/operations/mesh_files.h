// Reading a mesh of any kind the program knows, by the name's extension,
// for the commands that only look at it (info, check, the preview).
#pragma once

#include <string>

#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/mesh_summary.h"

namespace qmc {

// ".obj" through the OBJ loader (with its libraries), ".glb"/".gltf" through
// the glTF loader, ".ams"/".wms" as game meshes, in any letter case. Throws
// MeshError for any other name or a file that cannot be read.
MeshRecord readAnyMeshFile(const std::string& path, Feedback& feedback);

// What "info" shows of the file: read as readAnyMeshFile reads it (the same
// messages, debug lines and failures), keeping none of the big arrays but
// their counts (MeshArrays::none). A glTF file is read whole.
MeshSummary summarizeMeshFile(const std::string& path, Feedback& feedback);

}  // namespace qmc
