// What a writer can put on one line of a text file. The game's text form,
// OBJ and MTL all give a name the rest of its line, so a name holding a line
// break would end that line early and make the rest of it a line of its own
// (a material named "x\r\nmtllib /etc/passwd" would add a library). Such a
// name is refused before anything is written.
#pragma once

#include <string>
#include <string_view>

#include "model/mesh_record.h"

namespace qmc {

// No CR, LF or other control character below 0x20; tab is allowed.
bool isWritableText(std::string_view text);

// The text as a message can quote it: control characters as \r, \n, \t or
// \xNN, at most 40 characters of it.
std::string quotedForMessage(std::string_view text);

// Which names a writer puts into its files.
enum class NamesWritten {
    gameText,   // material class names, names, textures and bone names (also glTF's, which come back to it)
    wavefront,  // the mesh name, material names and textures
};

// Throws MeshError naming path and the first material or bone whose name
// cannot be written.
void checkWritableNames(const MeshRecord& mesh, const std::string& path, NamesWritten which);

}  // namespace qmc
