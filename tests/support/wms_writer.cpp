#include "support/wms_writer.h"

#include <fstream>
#include <stdexcept>

#include "formats/wms/wms_writer.h"

namespace qmc::test {

std::string wmsBytes(const MeshRecord& mesh) { return qmc::wmsBytes(mesh, "test.wms"); }

// Straight to the file: test data needs no temporary file and no flush to
// the disk, and hundreds of tests write it.
void writeWMSFile(const std::string& path, const MeshRecord& mesh) {
    const std::string bytes = qmc::wmsBytes(mesh, path);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace qmc::test
