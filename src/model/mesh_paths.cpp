/*
 * Finds folder separators and dots by searching backwards from the path's end, so each name is
 * worked out from the path text alone.
 */
#include "model/mesh_paths.h"

#include "model/words.h"

namespace qmc {

std::size_t fileNameStart(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::size_t diskFileNameStart(std::string_view path) {
#ifdef _WIN32
    return fileNameStart(path);
#else
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
#endif
}

std::optional<std::string> stripExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // A dot before the name's start belongs to a folder: in "a.b\car" the dot is at 1 and the name
    // starts at 4, so the result is nullopt.
    if (dot == std::string_view::npos || dot < fileNameStart(path)) return std::nullopt;
    return std::string(path.substr(0, dot));
}

std::string meshNameOf(std::string_view path) {
    const std::string_view name = path.substr(fileNameStart(path));
    // With no dot, rfind gives npos, and substr then keeps the whole name.
    return std::string(name.substr(0, name.rfind('.')));
}

bool hasExtension(std::string_view path, std::string_view lowerExt) {
    return path.size() >= lowerExt.size() && equalsLower(path.substr(path.size() - lowerExt.size()), lowerExt);
}

}  // namespace qmc
