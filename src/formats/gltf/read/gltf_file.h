// A glTF file read into memory for the reader: a ".glb" (binary container
// of JSON and one buffer) or a ".gltf" (JSON text) with the buffers it
// names, which are ".bin" files in its folder (or below it) or data URIs
// inside it. A buffer file is read only as far as its byteLength.
//
// The library parses the JSON into its model, but it is kept away from two
// things it does its own way: buffers (it copies every byte of them into
// its model, doubling the memory a large mesh takes, and opens buffer files
// by itself) and images (it would load or decode them). Both are taken out
// of the JSON it is given; buffers are read here, through the shared
// opener, and stay where they were read; of images only the names and
// where their bytes are are kept (gltf_images.h takes out the bytes of the
// ones inside the file, for the game's texture folder).
//
// Before any parsing the JSON is measured (gltf_json_cost.h): nesting
// deeper than 64 levels fails, as does JSON whose elements would take more
// memory than the bound of every reader allows.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/gltf/core/gltf_accessor.h"
#include "formats/gltf/core/gltf_library.h"
#include "formats/gltf/core/gltf_materials.h"

namespace qmc {

class GltfFile {
public:
    // Reads path and its buffer files. Throws MeshError naming the file at
    // fault when one cannot be read, a .glb is cut short or malformed, the
    // JSON is not valid glTF 2.0, a buffer is missing or shorter than it
    // claims, a buffer's URI leads out of the file's folder, is absolute or
    // holds a NUL byte, the file needs an extension that changes how its
    // data is read (other than the mesh compression gltf_draco.h decodes),
    // or a compressed primitive cannot be decoded.
    explicit GltfFile(const std::string& path);
    GltfFile(const GltfFile&) = delete;
    GltfFile& operator=(const GltfFile&) = delete;

    GltfData data() const { return {model, buffers, path}; }

    std::string path;
    tinygltf::Model model;                  // with no buffers and no images
    std::vector<std::string_view> buffers;  // the bytes of buffer i
    std::vector<GltfImage> images;          // image i: its texture name (gltf_images.h), URI, bytes
    std::vector<std::string> filesRead;     // path, then every buffer file
    std::size_t inputBytes = 0;             // everything read, for the memory bound
    std::size_t jsonCost = 0;               // what the model of the JSON took of that bound
    std::size_t decodedCost = 0;            // what decoded compressed primitives took of it

private:
    struct BufferEntry {
        std::size_t byteLength = 0;
        std::string uri;
    };

    // The JSON measured and parsed, its buffers and images taken out (into
    // `entries` and `images`), and written again for the library.
    std::string libraryJson(std::string_view json, std::vector<BufferEntry>& entries);
    // Each buffer's bytes: the .glb's binary chunk (`bin`, when it has one),
    // a data URI or a file.
    void readBuffers(const std::vector<BufferEntry>& entries, std::optional<std::string_view> bin);

    // The first `limit` bytes of file, or all of it when it is shorter: a
    // buffer is read only as far as its byteLength, whatever lies after it.
    std::string_view readFile(const std::string& file, std::size_t limit);

    // What buffers point into (a deque never moves its elements).
    std::deque<std::unique_ptr<char[]>> files_;
    std::deque<std::string> decoded_;
};

}  // namespace qmc
