// Primitives compressed with KHR_draco_mesh_compression, decoded into plain
// accessors before the reader looks at them: each decoded array becomes a
// buffer of its own, with a bufferView, and the primitive's accessors keep
// their numbers but point to it. The accessors' count, type and component
// type in the JSON describe the decoded data, as the extension says; a
// file whose compressed data holds something else fails.
//
// A few compressed bytes can stand for millions of triangles, so the counts
// the compressed data announces are checked against the JSON and against
// the memory bound before anything is decoded. Decoding takes some 60 bytes
// per triangle and 80 per vertex and attribute while it runs (measured with
// the library on meshes of 180000 triangles), and the decoded arrays stay:
// a compressed mesh reads within the bound of every reader as long as it is
// no more than about 60 times smaller than what it decodes to, beyond the
// bound's fixed part. A compressed stream may hold attributes the JSON does
// not name; those are decoded too and only their number is unchecked.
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
