// Where the preview finds a material's texture on disk: where the game
// finds it, "..\texture\NAME.png" from the mesh's folder, and failing that in
// a "texture" folder beside the mesh (a mod unpacked into one folder, like
// the bundled examples). Game files come from Windows, so the folder and
// the file are matched in any letter case.
#pragma once

#include <QImage>
#include <QString>
#include <string_view>

namespace qmc::gui {

// The name a material's texture text gives the file: the NAME of
// "..\texture\NAME.png" exactly, a bare map name as it is, the first part of
// any other path's file name ("C:\maps\stone.tga" gives "stone"). Empty
// when it names no file.
QString textureName(std::string_view texture);

// The PNG file for the texture name (textureName) of a mesh read from
// meshPath; empty when there is none.
QString findTextureFile(const QString& meshPath, const QString& name);

// The picture in file; a null image when it cannot be read or is no
// picture. Read as the core reads meshes: a name that has become a pipe or
// a device since it was found (which would never end, and hold up the
// window) is refused, and so is a file too big for a texture.
QImage readTextureImage(const QString& file);

}  // namespace qmc::gui
