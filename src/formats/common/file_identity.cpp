/*
 * Compares two names by the file they reach on disk, and refuses an output name that reaches one
 * of a command's inputs.
 */
#include "formats/common/file_identity.h"

#include <filesystem>
#include <system_error>

#include "formats/common/input_file.h"
#include "model/mesh_error.h"

namespace qmc {

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // Any error, such as a name that does not exist, counts as different files.
    return !a.empty() && !b.empty() && std::filesystem::equivalent(toFsPath(a), toFsPath(b), ec) && !ec;
}

void refuseToOverwriteInput(const std::string& output, std::initializer_list<std::string> inputs) {
    for (const std::string& input : inputs)
        if (sameFile(output, input))
            throw MeshError(output, "is also an input of this command (" + input +
                                        "); it is not written over, choose another output");
}

}  // namespace qmc
