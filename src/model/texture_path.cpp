/*
 * Builds the game's relative texture path and URI from a bare name, and takes texture strings
 * apart by each caller's rule. Building and unwrapping share one folder constant and one extension
 * constant, so wrappedTextureName gives back exactly the name that gameTexturePath was given.
 */
#include "model/texture_path.h"

#include "model/mesh_paths.h"
#include "model/words.h"

namespace qmc {
namespace {

constexpr std::string_view kFolder = "..\\texture\\";
constexpr std::string_view kExtension = kTextureExtension;

// The part after the last "\" (the game's own separator).
std::string_view afterLastBackslash(std::string_view texture) {
    const std::size_t slash = texture.rfind('\\');
    return slash == std::string_view::npos ? texture : texture.substr(slash + 1);
}

}  // namespace

std::string gameTexturePath(std::string_view name) {
    std::string path;
    path.reserve(kFolder.size() + name.size() + kExtension.size());
    path.append(kFolder).append(name).append(kExtension);
    return path;
}

std::string gameTextureUri(std::string_view name) {
    std::string uri = "../";
    uri.append(kTextureFolder).append("/").append(name).append(kExtension);
    return uri;
}

std::optional<std::string_view> wrappedTextureName(std::string_view texture) {
    // The size test keeps the length subtraction below from wrapping; "..\texture\.png" passes and
    // gives an empty name.
    if (texture.size() < kFolder.size() + kExtension.size() || !texture.starts_with(kFolder) ||
        !texture.ends_with(kExtension))
        return std::nullopt;
    return texture.substr(kFolder.size(), texture.size() - kFolder.size() - kExtension.size());
}

// Any "." or "\" counts, so "dark.wood" is taken as a game path, not a bare map name.
bool isGameTexturePath(std::string_view texture) { return texture.find_first_of(".\\") != std::string_view::npos; }

std::string_view textTextureName(std::string_view texture) {
    // Only a "." makes a path here: "a\b" stays whole, while "..\texture\dark.wood.png" is cut
    // after the last "\" and then at the first ".", giving "dark".
    if (texture.find('.') == std::string_view::npos) return texture;
    const std::string_view file = afterLastBackslash(texture);
    return file.substr(0, file.find('.'));
}

std::string_view mapFileTextureName(std::string_view mapFile) {
    const std::string_view file = mapFile.substr(fileNameStart(mapFile));
    return file.substr(0, file.find('.'));
}

// A name beginning with ".", or a path ending in a separator, gives an empty name, which counts as
// no file.
bool namesTextureFile(std::string_view texture) { return !mapFileTextureName(texture).empty(); }

std::string_view materialNameFromTexture(std::string_view texture) {
    // Word 1 with "." as the separator also stops at a tab, and drops one "," that a "." follows.
    return getWord(afterLastBackslash(texture), 1, '.');
}

}  // namespace qmc
