// Materials between the game and glTF.
//
// A game material becomes a glTF material with what glTF has words for:
// its name, the diffuse colour as base colour, the "2 Sided" flag as
// doubleSided, and its texture as an image at "../texture/NAME.png" (the
// game keeps its textures in a "texture" folder beside the folder of its
// meshes; the image is only named, never copied or embedded). Every game
// field is also kept, whole, in the material's extras.
//
// On the way back, what the glTF material says wins where it differs from
// what the game fields would show (an edit in the editor), and the extras
// give everything else: see gameMaterial().
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "formats/gltf/core/gltf_accessor.h"
#include "formats/gltf/core/gltf_library.h"
#include "model/mesh_record.h"

namespace qmc {

// The texture of m in model, added with its image unless a material before
// named the same file (one image per texture name, shared by the materials
// that use it; byName keeps which); -1 when m has no texture.
int addGltfTexture(tinygltf::Model& model, const Material& m, std::unordered_map<std::string, int>& byName);

// The glTF material of m, showing texture (or none when -1).
tinygltf::Material gltfMaterial(const Material& m, int texture);

// What a glTF file says of an image, kept aside from the library's model
// (which never holds images, see gltf_file.h).
struct GltfImage {
    std::string name;
    std::string uri;      // empty for an image embedded in a buffer
    int bufferView = -1;  // where an embedded image's bytes are, or -1
    std::string mimeType;
};

// The game material of glTF material `index`:
// - the name is the glTF name (in the game's code page);
// - the diffuse colour, texture and "2 Sided" flag are the game fields
//   below unless the glTF material shows something else, which then wins; a
//   material without a texture keeps the texture of the fields below, since
//   an editor drops a texture whose file it cannot find;
// - every other field comes from the material's extras, else from
//   `fallback` (the material of the same name in another mesh, or nullptr),
//   else it is what a material library gives (makeLibraryMaterial).
// A texture names the image's file without folder and extension: the file
// of its URI, or for an image embedded in a buffer (as editors export
// them) the image's name. Throws MeshError naming data.path when the
// material names a texture or image that does not exist. Adds to
// `unwritable` the glTF texts the game's code page cannot hold.
Material gameMaterial(const GltfData& data, const std::vector<GltfImage>& images, int index, const Material* fallback,
                      std::vector<std::string>& unwritable);

// Whether the glTF material has game fields in its extras.
bool hasGameFields(const tinygltf::Material& material);

}  // namespace qmc
