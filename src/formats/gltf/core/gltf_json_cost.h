// What a glTF file's JSON costs in memory once it is read, and what a file
// may spend: the reader measures every file with these before it parses
// it, and the writer measures what it writes with the same two functions,
// so that it never writes a file the reader would refuse.
//
// The cost follows the library's model (gltf_library.h): an object in one
// of the top-level lists ("materials", "nodes", ...) is an element of that
// list in the model, of its size, in a list that doubles as it grows;
// every other object is some smaller piece of an element (a primitive, an
// extras value) or a light; every other element of the JSON (a member, a
// list entry) is a node of the parsed JSON and a field of the model, up to
// about 240 bytes in extras, where the model keeps values of its own.
// What the writer makes per material, bone or primitive costs well below
// the bound per byte it writes for it, so a mesh of any number of them
// reads back.
//
// Reading a file may spend 48 times its size plus 16 MB: first on its JSON,
// then on what its compressed primitives decode to (gltf_draco.h), then on
// the mesh built from it (gltf_rebuild.h, gltf_exact.h) out of what is left. With the file's bytes and the JSON text itself, that stays below
// 64 times the input plus 64 MB, the bound every reader keeps.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "formats/common/read_budget.h"

namespace qmc {

struct JsonTally {
    std::size_t elements = 0;  // objects, lists, members and list entries
    std::size_t cost = 0;      // bytes, once in the model
};

inline constexpr int kDeepestJson = 64;

// One pass over the text, strings skipped. Throws MeshError naming path
// when the JSON nests deeper than kDeepestJson levels (the library converts
// extras recursively).
JsonTally tallyJson(std::string_view json, const std::string& path);

// What reading a glTF file of inputBytes (the file and its buffer files)
// may spend on its JSON and its mesh together.
inline ReadBudget gltfReadBudget(std::size_t inputBytes) { return ReadBudget(3 * inputBytes); }

// "too many JSON elements (1500000) for a file of 4500000 bytes"
std::string tooManyJsonElements(const JsonTally& tally, std::size_t inputBytes);

}  // namespace qmc
