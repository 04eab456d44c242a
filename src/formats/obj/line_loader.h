// Loads a whole text file for the Wavefront readers.
//
// A file that cannot be opened or read, or that is empty, gives the line
// loader's own message, "Error #: " + number + " " + description, which the
// desktop program shows as it stands.
#pragma once

#include <string>

#include "model/mesh_error.h"

namespace qmc {

class LineLoadError : public MeshError {
public:
    LineLoadError(const std::string& path, int number, const std::string& description);
    int number() const { return number_; }

private:
    int number_;
};

// The file's bytes, to be walked with LineCursor (CR LF, LF and CR end lines).
// Throws LineLoadError.
std::string readLines(const std::string& path);

}  // namespace qmc
