// The "Export Meshes" operations and the small procedures the import side
// shares with them.
#pragma once

#include <string>

#include "formats/common/atomic_file.h"
#include "formats/format_table.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/mesh_summary.h"
#include "model/scale.h"

namespace qmc {

// Five count lines: vertices, polygons, materials, bone names, bone weights.
void reportCounts(const MeshRecord& mesh, Feedback& feedback);
void reportCounts(const MeshSummary& summary, Feedback& feedback);

// Reads a game mesh by the format table (".wms" binary, ".ams" text, any
// letter case). Throws MeshError for any other name.
MeshRecord readGameMesh(const std::string& path, Feedback& feedback);

// What every export does first: clears the debug output and reads the game
// mesh at inputPath, scaled by exportScale (checkScale, scalePositions),
// after checking that none of the files output writes beside it is the
// input itself.
MeshRecord readForExport(const std::string& inputPath, const Scale& exportScale, Feedback& feedback,
                         const MeshFormat& output);

// An export: readForExport, the five count lines, then output's writer
// beside the input. Returns the path of the (first) file written.
std::string exportGameMesh(const std::string& inputPath, const Scale& exportScale, const MeshFormat& output,
                           Feedback& feedback, Replaced replaced = Replaced::discard);

// "Convert to OBJ": clears the debug output, reads the game mesh, scales a
// copy by exportScale and writes ".obj" + ".mtl" beside the input (both or
// neither). Returns the OBJ path written.
std::string convertToOBJ(const std::string& inputPath, const Scale& exportScale, Feedback& feedback,
                         Replaced replaced = Replaced::discard);

// "Convert to AMS": a ".wms" becomes a ".ams" beside it, unscaled. Returns
// the path written.
std::string convertToAMS(const std::string& inputPath, Feedback& feedback, Replaced replaced = Replaced::discard);

// "Convert to WMS": a ".ams" becomes a ".wms" beside it, unscaled. Returns
// the path written.
std::string convertToWMS(const std::string& inputPath, Feedback& feedback, Replaced replaced = Replaced::discard);

}  // namespace qmc
