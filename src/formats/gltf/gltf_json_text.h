// The JSON text of the glTF model the writer builds: what the library
// writes for it, with the buffer the writer streams itself, in the layout
// of the JSON library (members sorted by name; two spaces per level, or
// none at all).
//
// The library would build the whole document as a tree first, and the
// tree of a mesh with 20 000 materials is some twenty times the size of its
// text. So the lists of the model (accessors, materials, nodes, ...) are
// handed to the library a few hundred elements at a time, and each part's
// text joins the rest as it is made: the text comes out as one tree would
// give it, in a fraction of the memory.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "formats/gltf/gltf_library.h"

namespace qmc {

// model's lists are moved out and back while it is written; buffers is the
// value of "buffers" (the model holds none).
std::string gltfJsonText(tinygltf::Model& model, const nlohmann::json& buffers, bool pretty);

}  // namespace qmc
