// Writes a mesh as a Wavefront OBJ file with its MTL material library.
#pragma once

#include <string>

#include "formats/common/atomic_file.h"
#include "formats/common/format_in_order.h"
#include "model/feedback.h"
#include "model/mesh_record.h"

namespace qmc {

// Writes basePath + ".obj" and basePath + ".mtl" (both complete before either
// replaces an existing file), then sends the message "File written as: ",
// CR, basePath, ".obj". A material without a name is named from its texture,
// in mesh itself. Throws MeshError when a file cannot be written.
// split: how big runs of lines are formatted on two threads (tests vary it).
void writeOBJ(MeshRecord& mesh, const std::string& basePath, Feedback& feedback, Replaced replaced = Replaced::discard,
              const FormatSplit& split = {});

}  // namespace qmc
