// Reading a whole file into memory, for the readers that want all of its
// bytes at once (small files: material libraries, glTF).
#pragma once

#include <string>

#include "formats/common/input_file.h"

namespace qmc {

// Reads the whole file (up to the size it had when opened). Throws
// MeshError naming the file when it cannot be opened or read.
std::string readFileBytes(const std::string& path);

}  // namespace qmc
