// The binary game mesh layout for test data, through the program's own
// writer (formats/wms/wms_writer.h): the tests, the example generator and
// the benchmarks make such files without a file's safety steps.
#pragma once

#include <string>

#include "model/mesh_record.h"

namespace qmc::test {

// The bytes of mesh in the binary layout; throws MeshError for a mesh the
// binary form cannot hold.
std::string wmsBytes(const MeshRecord& mesh);

void writeWMSFile(const std::string& path, const MeshRecord& mesh);

}  // namespace qmc::test
