// Names derived from file paths. Both "\" and "/" separate folders, so that
// Windows paths behave the same on every platform.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qmc {

// Position just past the last folder separator ("\" or "/"), 0 if none.
std::size_t fileNameStart(std::string_view path);

// The same for a path of this system's disk: only "/" separates folders on
// Linux, where "\" may be part of a file's name.
std::size_t diskFileNameStart(std::string_view path);

// The path without the last extension of its file name ("C:\a.b\car.wms"
// gives "C:\a.b\car"); nullopt when the file name has no ".".
std::optional<std::string> stripExtension(std::string_view path);

// The file name without folder and without its last extension:
// "C:\my.meshes\car.ams" gives "car", "car.lod1.ams" gives "car.lod1".
std::string meshNameOf(std::string_view path);

// Whether path ends in lowerExt (".wms", ".obj" ...) in any letter case.
bool hasExtension(std::string_view path, std::string_view lowerExt);

}  // namespace qmc
