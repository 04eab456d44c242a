// "check": looks a game mesh, OBJ or glTF file over for what the game may
// choke on (see operations/mesh_check.h) and prints what it finds.
#pragma once

#include <string>

#include "console_feedback.h"

namespace qmc::cli {

// Reads the file like "info" (readAnyMeshFile) and prints one line per
// finding into output, or "no findings" (sharesCores: as for forEachFile's
// jobs). True when there are none. Throws
// MeshError when the file cannot be read.
bool checkFile(const std::string& file, Output& output, bool sharesCores);

}  // namespace qmc::cli
