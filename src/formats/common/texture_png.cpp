// PNG and JPEG pictures through stb, the one file that holds its code (see
// texture_png.h). Its functions are kept static to this file, and it reads
// nothing but memory, PNG and JPEG.
#include "formats/common/texture_png.h"

#include <climits>
#include <memory>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace qmc {
namespace {

// Deleter so that decoded pixels go back through stbi_image_free on every return path of
// texturePng.
struct FreePixels {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};
using Pixels = std::unique_ptr<stbi_uc, FreePixels>;

// Callback for stbi_write_png_to_func: each block of PNG output stb produces is appended to the
// std::string passed as context.
void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// stb's message for the last failure, or a fixed phrase when it gives none.
std::string reason() {
    const char* why = stbi_failure_reason();
    return why ? why : "unknown fault";
}

}  // namespace

PictureKind pictureKind(std::string_view bytes) {
    if (bytes.starts_with("\x89PNG\r\n\x1A\n")) return PictureKind::png;
    if (bytes.starts_with("\xFF\xD8\xFF")) return PictureKind::jpeg;
    return PictureKind::other;
}

std::string texturePng(std::string_view bytes, std::string& problem) {
    const PictureKind kind = pictureKind(bytes);
    const char* kindName = kind == PictureKind::png ? "PNG" : "JPEG";
    if (kind == PictureKind::other) {
        problem = "is neither PNG nor JPEG";
        return {};
    }
    // stb takes the length as an int, so anything longer than INT_MAX is refused before the cast
    // below.
    if (bytes.size() > INT_MAX) {
        problem = "is larger than 2 GB";
        return {};
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // stbi_info_from_memory fills width, height and channels from the header alone; no pixel
    // memory is taken yet.
    if (!stbi_info_from_memory(data, length, &width, &height, &channels)) {
        problem = std::string("is not a readable ") + kindName + " picture (" + reason() + ")";
        return {};
    }
    // The product is taken in size_t so it cannot overflow int: 16384 x 16384 is 268435456, over
    // kMostTexturePixels of 67108864, so that picture is refused although each side passes.
    if (width <= 0 || height <= 0 || width > kLargestTextureSide || height > kLargestTextureSide ||
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMostTexturePixels) {
        problem = "is " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels, more than a texture may have (at most " + std::to_string(kLargestTextureSide) +
                  " on a side and " + std::to_string(kMostTexturePixels) + " in all)";
        return {};
    }
    // A PNG is decoded only to know that the game can: its bytes are kept.
    const Pixels pixels(stbi_load_from_memory(data, length, &width, &height, &channels, 0));
    // The last argument 0 keeps the picture's own channel count, which the PNG writer below
    // reuses.
    if (!pixels) {
        problem = std::string("is a broken ") + kindName + " picture (" + reason() + ")";
        return {};
    }
    if (kind == PictureKind::png) return std::string(bytes);
    std::string png;
    // Rows are tightly packed, so the stride is width * channels bytes: a 100-pixel-wide 3-channel
    // JPEG gives rows of 300 bytes.
    if (!stbi_write_png_to_func(&appendTo, &png, width, height, channels, pixels.get(), width * channels)) {
        problem = "cannot be written as PNG";
        return {};
    }
    return png;
}

}  // namespace qmc
