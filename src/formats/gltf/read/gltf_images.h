// Images inside a glTF file (in a buffer view or a data URI, as editors
// embed them), on their way into the game's texture folder.
//
// The game knows a texture by a bare name, the file "..\texture\NAME.png"
// beside the mesh's folder. An image inside a file has no file name, so it
// gets one here: the image's name, else the name of the first material
// that shows it, else "image N" (N as messages number images, from 0); made
// fit for a file name on Windows and Linux in the game's code page
// (textureFileName), and told apart from every other texture name of the
// file in any letter case ("wood", "wood_2"). Images the file names by a
// URI keep their file's name and are not copied.
//
// The bytes are taken only for the import's write (embeddedTextures):
// reading the file for its counts or its preview decodes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/gltf/core/gltf_library.h"
#include "formats/gltf/core/gltf_materials.h"
#include "model/feedback.h"
#include "model/texture_image.h"

namespace qmc {

class GltfFile;

// Sets the name of every image inside the file (in UTF-8, as the file's
// texts) to its texture name, as above.
void nameEmbeddedImages(const tinygltf::Model& model, std::vector<GltfImage>& images);

// A text (UTF-8) as a texture file's name without extension, in the game's
// code page: folders and an image extension ("textures/wood.png") left out;
// characters the code page lacks, control characters, "." and those Windows
// keeps for itself (<>:"/\|?*) as "_"; no blanks at either end; a name that
// Windows keeps for a device ("con", "lpt1") with "_" after it; at most 64
// bytes. Empty when nothing is left.
std::string textureFileName(std::string_view utf8);

// Every image inside the file that a material shows as its texture, once,
// as a PNG under its texture name. One that cannot be (neither PNG nor
// JPEG, broken, too large, its bytes not where it says) gets a warning
// naming the file and the image and is left out: its materials still name
// it, and the mesh still converts.
TextureImages embeddedTextures(const GltfFile& file, Feedback& feedback);

}  // namespace qmc
