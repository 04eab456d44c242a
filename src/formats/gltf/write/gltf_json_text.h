// The JSON text of the glTF model the writer builds: what the library
// writes for it, with the buffer the writer streams itself, in the layout
// of the JSON library (members sorted by name; two spaces per level, or
// none at all).
//
// The library would build the whole document as a tree first, and the
// tree of a mesh with 20 000 materials is some twenty times the size of its
// text. So the lists of the model (accessors, materials, nodes, ...) are
// handed to the library a few hundred elements at a time, and each slice's
// text joins the rest as it is made: the text comes out as one tree would
// give it, in a fraction of the memory.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "formats/gltf/core/gltf_library.h"

namespace qmc {

// A list whose elements are made only as they are written, a slice at a
// time, and gone again after (a material with the game's fields in its
// extras is some 8 kB in the library's model).
struct MadeMaterials {
    std::size_t count = 0;
    // Appends materials [first, last) to out.
    std::function<void(std::size_t first, std::size_t last, std::vector<tinygltf::Material>& out)> make;
};

// model's lists are moved out and back while it is written; buffers is the
// value of "buffers" (the model holds none); the materials are made by
// `materials` (the model holds none).
std::string gltfJsonText(tinygltf::Model& model, const nlohmann::json& buffers, const MadeMaterials& materials,
                         bool pretty);

}  // namespace qmc
