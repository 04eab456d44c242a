// Primitives compressed with KHR_draco_mesh_compression, decoded into plain
// accessors before the reader looks at them: each decoded array becomes a
// buffer of its own, with a bufferView, and the primitive's accessors keep
// their numbers but point to it. The accessors' count, type and component
// type in the JSON describe the decoded data, as the extension says; a
// file whose compressed data holds something else fails.
//
// A few compressed bytes can stand for millions of triangles, so the counts
// the compressed data announces are checked against the JSON and against
// the memory bound before anything is decoded. Decoding takes up to some
// 64 bytes per triangle and 80 per vertex and attribute while it runs (see
// gltf_draco.cpp), and the decoded arrays stay. With five attributes that
// is some 260 bytes per triangle: a mesh reads when it has no more than
// about 60000 triangles, or when its compressed data takes 5.5 bytes or
// more per triangle (a character of a million triangles quantised to 11
// bits took 10); one compressed further fails, saying it decodes to too
// much for a file of its size. A compressed stream may hold attributes the
// JSON does not name; those are decoded too, and their number is not
// checked beforehand.
//
// Builds without the library (no Draco found when they were configured)
// fail on such a primitive with a message naming the extension.
#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "formats/common/read_budget.h"
#include "formats/gltf/core/gltf_library.h"

namespace qmc {

inline constexpr const char* kDracoExtension = "KHR_draco_mesh_compression";

// The library refuses a primitive whose indices have no bufferView, which
// is what a compressed primitive has: in the JSON it is given, the indices
// of such a primitive are moved into its extension entry, and
// decodeDracoPrimitives takes them back from there.
void setAsideDracoIndices(nlohmann::json& json);

// Decodes every compressed primitive of model from buffers, appending the
// decoded arrays to buffers (their bytes kept in storage). Spends what the
// decoded arrays hold from budget; returns that many bytes. Throws
// MeshError naming path and the primitive when the compressed data is
// missing, corrupt, or does not match the JSON, or is too large for the
// budget.
std::size_t decodeDracoPrimitives(tinygltf::Model& model, std::vector<std::string_view>& buffers,
                                  std::deque<std::string>& storage, ReadBudget& budget, const std::string& path);

}  // namespace qmc
