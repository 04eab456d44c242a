// A glTF file read into memory for the reader: a ".glb" (binary container
// of JSON and one buffer) or a ".gltf" (JSON text) with the buffers it
// names, which are ".bin" files beside it or data URIs inside it.
//
// The library parses the JSON into its model, but it is kept away from two
// things it does its own way: buffers (it copies every byte of them into
// its model, doubling the memory a large mesh takes, and opens buffer files
// by itself) and images (it would load or decode them). Both are taken out
// of the JSON it is given; buffers are read here, through the shared
// opener, and stay where they were read; of images only the names are
// kept, since the game names its textures and never needs their pixels.
//
// Before any parsing the JSON is measured: nesting deeper than 64 levels
// fails (the library converts extras recursively), as does JSON whose
// elements would take more memory than the bound of every reader allows.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/gltf/gltf_accessor.h"
#include "formats/gltf/gltf_library.h"
#include "formats/gltf/gltf_materials.h"

namespace qmc {

class GltfFile {
public:
    // Reads path and its buffer files. Throws MeshError naming the file at
    // fault when one cannot be read, a .glb is cut short or malformed, the
    // JSON is not valid glTF 2.0, a buffer is missing or shorter than it
    // claims, or the file needs an extension that changes how its data is
    // read (compression).
    explicit GltfFile(const std::string& path);
    GltfFile(const GltfFile&) = delete;
    GltfFile& operator=(const GltfFile&) = delete;

    GltfData data() const { return {model, buffers, path}; }

    std::string path;
    tinygltf::Model model;                  // with no buffers and no images
    std::vector<std::string_view> buffers;  // the bytes of buffer i
    std::vector<GltfImage> images;          // image i's name and URI
    std::vector<std::string> filesRead;     // path, then every buffer file
    std::size_t inputBytes = 0;             // everything read, for the memory bound

private:
    std::string_view readWhole(const std::string& file);

    // What buffers point into (a deque never moves its elements).
    std::deque<std::unique_ptr<char[]>> files_;
    std::deque<std::string> decoded_;
};

}  // namespace qmc
