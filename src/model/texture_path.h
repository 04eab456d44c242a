// The game's texture path, built and taken apart in one place.
//
// A game mesh names each material's texture by a bare name ("wood"); the
// game finds the file at "..\texture\wood.png" relative to the mesh. The
// readers of game meshes keep that whole path in Material::texture (so that
// an OBJ export points 3D editors at the file); a material read from a
// material library keeps the bare map name instead. Both forms live side by
// side in one record and every caller must take either.
//
// Taking a texture apart follows different rules for different callers, on
// purpose, and each rule has its function here:
//   - textTextureName: what the text form writes. Only "\" separates
//     folders (the game's own separator; a "/" may be part of a name), and
//     a text without any "." is already a bare name and stays whole.
//   - mapFileTextureName: what a library's "map_Kd" names. 3D editors write
//     "/" or "\", so both separate folders.
//   - namesTextureFile: whether the OBJ writer points "map_Kd" at a file;
//     both separators, as an editor reading the line would take them.
//   - materialNameFromTexture: the name an unnamed material gets in an OBJ
//     export, the file name's first word before a "." (only "\" separates).
//   - wrappedTextureName: the exact name gameTexturePath was given, for
//     writers that must give the name back unchanged ("dark.wood").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qmc {

// The folder beside the mesh's folder that holds the game's textures, and
// their extension: what a 3D preview looks for on disk.
inline constexpr std::string_view kTextureFolder = "texture";
inline constexpr std::string_view kTextureExtension = ".png";

// "..\texture\" + name + ".png".
std::string gameTexturePath(std::string_view name);

// The same path with "/" between its parts, as a glTF image's URI names it
// relative to the file (name already in URI form).
std::string gameTextureUri(std::string_view name);

// The name inside "..\texture\NAME.png" exactly; nullopt for any other form.
std::optional<std::string_view> wrappedTextureName(std::string_view texture);

// A game path (it has a folder or an extension) rather than a bare map name.
bool isGameTexturePath(std::string_view texture);

// "..\texture\dark.wood.png" gives "dark", "C:\maps\stone.tga" "stone",
// "stone" "stone".
std::string_view textTextureName(std::string_view texture);

// "C:\tex\dark.wood.png", "../tex/dark.wood.png" and "dark" all give "dark".
std::string_view mapFileTextureName(std::string_view mapFile);

// "..\texture\.png" and "" name no file.
bool namesTextureFile(std::string_view texture);

// "..\texture\wood.png" gives "wood".
std::string_view materialNameFromTexture(std::string_view texture);

}  // namespace qmc
