// A picture a file brings inside itself for a material's texture (a glTF
// file's embedded images), carried from the read of the file to the write
// of the game mesh, which puts it into the game's texture folder
// (operations/texture_files.h). Plain data beside the mesh, not in it: a
// mesh is the same mesh whichever pictures came with it.
#pragma once

#include <string>
#include <vector>

namespace qmc {

struct TextureImage {
    // The texture name the materials give it, in the game's code page: no
    // folder, no extension, fit for a file name on every system.
    std::string name;
    std::string png;  // the picture as a PNG file
    friend bool operator==(const TextureImage&, const TextureImage&) = default;
};

using TextureImages = std::vector<TextureImage>;

}  // namespace qmc
