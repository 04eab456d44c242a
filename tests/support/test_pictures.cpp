// Test pictures through stb (see test_pictures.h).
#include "support/test_pictures.h"

#include <cstdlib>
#include <memory>

#include "robustness/gltf_glb_edit.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace qmc::test {
namespace {

// stb's write callback: each chunk it produces is appended to the std::string passed as context.
void appendTo(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace

Picture rampPicture(int width, int height) {
    Picture p{width, height, 3, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red ramps 0..255 across and green down; max(..., 1) avoids dividing by zero for a
            // size of 1. Width 4 gives red 0, 85, 170, 255.
            p.pixels.push_back(static_cast<unsigned char>(x * 255 / std::max(width - 1, 1)));
            p.pixels.push_back(static_cast<unsigned char>(y * 255 / std::max(height - 1, 1)));
            p.pixels.push_back(128);
        }
    return p;
}

std::string encodePng(const Picture& p) {
    std::string out;
    // The row stride is width * channels, since the pixels are packed without padding.
    stbi_write_png_to_func(&appendTo, &out, p.width, p.height, p.channels, p.pixels.data(), p.width * p.channels);
    return out;
}

std::string encodeJpeg(const Picture& p, int quality) {
    std::string out;
    stbi_write_jpg_to_func(&appendTo, &out, p.width, p.height, p.channels, p.pixels.data(), quality);
    return out;
}

Picture decodePicture(const std::string& bytes) {
    Picture p;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                            static_cast<int>(bytes.size()), &p.width, &p.height, &p.channels, 0);
    // A failed decode gives the default Picture, whose width 0 marks "no picture".
    if (!pixels) return {};
    // The last argument 0 to stbi_load_from_memory keeps the file's own channel count, which sets
    // the size to copy.
    p.pixels.assign(pixels, pixels + static_cast<std::size_t>(p.width) * p.height * p.channels);
    stbi_image_free(pixels);
    return p;
}

int largestDifference(const Picture& a, const Picture& b) {
    int largest = 0;
    // Only the common length is compared, so pictures of different sizes are not reported as
    // different.
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        largest = std::max(largest, std::abs(int{a.pixels[i]} - int{b.pixels[i]}));
    return largest;
}

std::string glbShowing(const std::vector<ShownImage>& images) {
    GltfBuilder b;
    // The three corners of one triangle, as a VEC3 accessor.
    const int positions = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    auto& j = b.glb.json;
    using Json = nlohmann::json;
    Json primitive = {{"attributes", {{"POSITION", positions}}}, {"material", 0}};
    j["meshes"] = Json::array({Json{{"primitives", Json::array({primitive})}}});
    j["nodes"] = Json::array({Json{{"mesh", 0}}});
    j["scenes"] = Json::array({Json{{"nodes", {0}}}});
    j["materials"] = Json::array();
    j["textures"] = Json::array();
    j["images"] = Json::array();
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Material i shows texture i, which shows image i, so the three stay in step with the
        // list.
        Json material = {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", i}}}}}};
        if (!images[i].materialName.empty()) material["name"] = images[i].materialName;
        j["materials"].push_back(material);
        j["textures"].push_back({{"source", i}});
        Json image = images[i].image;
        if (!images[i].bytes.empty()) {
            // Pads the binary chunk to a multiple of 4 before each image: a size of 9 gets 3 zero
            // bytes, and a size already aligned gets none.
            b.glb.bin.append((4 - b.glb.bin.size() % 4) % 4, '\0');
            j["bufferViews"].push_back(
                {{"buffer", 0}, {"byteOffset", b.glb.bin.size()}, {"byteLength", images[i].bytes.size()}});
            b.glb.bin += images[i].bytes;
            // Refers to the buffer view just pushed, the last one.
            image["bufferView"] = j["bufferViews"].size() - 1;
        }
        j["images"].push_back(image);
    }
    return b.bytes();
}

}  // namespace qmc::test
