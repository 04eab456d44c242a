// "to-gltf" and "from-gltf" for one file each: the command line's glTF
// exchange, over operations/gltf_operations.h.
//
//   quorvex-mesh to-gltf   [--scale PERCENT] [--text] [--quiet] FILE...
//   quorvex-mesh from-gltf [--scale PERCENT] [--materials MESH] [--output FILE.ams] [--quiet] FILE.glb|FILE.gltf
#pragma once

#include <string>

#include "command_line.h"
#include "model/feedback.h"

namespace qmc::cli {

void toGltf(const std::string& file, const CommandLine& line, const std::string& scale, Feedback& feedback);
void fromGltf(const std::string& file, const CommandLine& line, const std::string& scale, Feedback& feedback);

}  // namespace qmc::cli
