// Reading a mesh of any kind the program knows, by the name's extension,
// for the commands that only look at it (info, check, the preview).
#pragma once

#include <string>

#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/mesh_summary.h"

namespace qmc {

// An exchange file as the import loads it (loadMeshFile), a game mesh as
// the exports read it (readGameMesh), by the format table. Throws MeshError
// for any other name or a file that cannot be read.
MeshRecord readAnyMeshFile(const std::string& path, Feedback& feedback);

// What "info" shows of the file: read as readAnyMeshFile reads it (the same
// messages, debug lines and failures), keeping none of the big arrays but
// their counts (MeshArrays::none), through the format's summarize.
MeshSummary summarizeMeshFile(const std::string& path, Feedback& feedback);

}  // namespace qmc
