// Writes the binary game mesh layout. The program only reads this form; the
// tests, the example generator and the benchmarks need to make such files.
#pragma once

#include <string>

#include "model/mesh_record.h"

namespace qmc::test {

// The bytes of mesh in the binary layout. A texture kept as
// "..\texture\<name>.png" is stored as <name>, the way the game stores it.
std::string wmsBytes(const MeshRecord& mesh);

void writeWMSFile(const std::string& path, const MeshRecord& mesh);

}  // namespace qmc::test
