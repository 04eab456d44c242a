// The "Export Meshes" operations and the small procedures the import side
// shares with them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "formats/common/atomic_file.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/mesh_summary.h"

namespace qmc {

// Five count lines: vertices, polygons, materials, bone names, bone weights.
void reportCounts(const MeshRecord& mesh, Feedback& feedback);
void reportCounts(const MeshSummary& summary, Feedback& feedback);

// Multiplies every position by percentText / 100 (Float32 arithmetic).
// Exactly "100" leaves the mesh untouched.
void scalePositions(MeshRecord& mesh, std::string_view percentText);

// Before scalePositions: throws MeshError naming path when percentText is
// not a finite number or would make a coordinate of mesh too large for
// Float32, as any number too large for its field does; warns through
// feedback when it puts every position at 0 (a percentage that is not a
// number reads as 0).
void checkScale(const MeshRecord& mesh, std::string_view percentText, const std::string& path, Feedback& feedback);

// Reads a game mesh by its extension (".wms" binary, ".ams" text, any
// letter case). Throws MeshError for any other name.
MeshRecord readGameMesh(const std::string& path, Feedback& feedback);

// What every export does first: clears the debug output and reads the game
// mesh at inputPath, scaled by exportPercent (checkScale, scalePositions),
// after checking that none of the outputs (inputPath's name with these
// extensions) is the input itself.
MeshRecord readForExport(const std::string& inputPath, std::string_view exportPercent, Feedback& feedback,
                         std::initializer_list<const char*> outputExtensions);

// "Convert to OBJ": clears the debug output, reads the game mesh, scales a
// copy by exportPercent and writes ".obj" + ".mtl" beside the input (both or
// neither). Returns the OBJ path written.
std::string convertToOBJ(const std::string& inputPath, std::string_view exportPercent, Feedback& feedback,
                         Replaced replaced = Replaced::discard);

// "Convert to AMS": a ".wms" becomes a ".ams" beside it, unscaled. Returns
// the path written.
std::string convertToAMS(const std::string& inputPath, Feedback& feedback, Replaced replaced = Replaced::discard);

// "Convert to WMS": a ".ams" becomes a ".wms" beside it, unscaled. Returns
// the path written.
std::string convertToWMS(const std::string& inputPath, Feedback& feedback, Replaced replaced = Replaced::discard);

}  // namespace qmc
