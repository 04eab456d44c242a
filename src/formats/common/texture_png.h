// Pictures for the game's texture folder, which holds PNG files: a PNG is
// taken as it is (once it is known to decode), a JPEG is decoded and
// written again as PNG; nothing else is taken.
//
// Before anything is decoded its size is read from its header: a picture
// of more than kLargestTextureSide pixels on a side or kMostTexturePixels
// in all is refused, so that a few bytes claiming an enormous picture never
// take gigabytes of memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qmc {

inline constexpr int kLargestTextureSide = 16384;
inline constexpr std::size_t kMostTexturePixels = std::size_t{8192} * 8192;

enum class PictureKind { png, jpeg, other };

// By the first bytes, whatever a file says it holds.
PictureKind pictureKind(std::string_view bytes);

// The picture as the bytes of a PNG file; empty, with why in problem (a
// phrase that follows the picture's name: "is cut short ..."), when it is
// neither PNG nor JPEG, too large or broken.
std::string texturePng(std::string_view bytes, std::string& problem);

}  // namespace qmc
