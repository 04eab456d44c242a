/*
 * Reads a whole file into one string, trimmed to the bytes actually read.
 */
#include "formats/common/file_bytes.h"

namespace qmc {

std::string readFileBytes(const std::string& path) {
    InputFile file(path);
    std::string bytes(file.size(), '\0');
    bytes.resize(file.read(bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace qmc
