// Reads a Wavefront MTL material library.
#pragma once

#include <string>

#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

// Appends one material per "newmtl" with the game's defaults, then its
// colours and texture. A missing file adds nothing and says nothing; one
// that cannot be loaded shows the line loader's message through feedback.
void readMTL(const std::string& path, MeshRecord& mesh, Feedback& feedback);

}  // namespace qmc
