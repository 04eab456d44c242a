// Embedded glTF images: their texture names and their bytes (see
// gltf_images.h).
#include "formats/gltf/read/gltf_images.h"

#include <array>
#include <unordered_map>
#include <unordered_set>

#include "formats/common/texture_png.h"
#include "formats/gltf/core/gltf_base64.h"
#include "formats/gltf/core/gltf_text.h"
#include "formats/gltf/read/gltf_file.h"
#include "model/mesh_error.h"
#include "model/shown_text.h"
#include "runtime/ascii.h"

namespace qmc {
namespace {

constexpr std::size_t kLongestName = 64;

bool isEmbedded(const GltfImage& image) { return image.uri.empty() || image.uri.starts_with("data:"); }

// The image each material shows as its texture, -1 for none or one that
// does not exist (the material's own reading says so).
int shownImage(const tinygltf::Model& model, const tinygltf::Material& material, std::size_t imageCount) {
    const int t = material.pbrMetallicRoughness.baseColorTexture.index;
    if (t < 0 || static_cast<std::size_t>(t) >= model.textures.size()) return -1;
    const int source = model.textures[static_cast<std::size_t>(t)].source;
    return source >= 0 && static_cast<std::size_t>(source) < imageCount ? source : -1;
}

std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = asciiLower(c);
    return out;
}

// Without an extension a picture file would have: an editor names an
// embedded image after the file it came from.
std::string_view withoutImageExtension(std::string_view name) {
    static constexpr std::array<std::string_view, 13> kExtensions = {
        ".png", ".jpg", ".jpeg", ".webp", ".ktx2", ".ktx", ".bmp", ".tga", ".gif", ".dds", ".tif", ".tiff", ".exr"};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return name;
    const std::string extension = folded(name.substr(dot));
    for (const std::string_view known : kExtensions)
        if (extension == known) return name.substr(0, dot);
    return name;
}

bool isDeviceName(std::string_view name) {
    const std::string n = folded(name);
    if (n == "con" || n == "prn" || n == "aux" || n == "nul") return true;
    return n.size() == 4 && (n.starts_with("com") || n.starts_with("lpt")) && n[3] >= '1' && n[3] <= '9';
}

// A byte of the game's code page that a file name cannot hold: control
// characters (the five bytes the code page leaves undefined come back as
// such), those Windows keeps for itself, and "." (the game's text form
// ends a texture name at the first one).
bool unfit(unsigned char b) {
    if (b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) return true;
    return std::string_view("<>:\"/\\|?*.").find(static_cast<char>(b)) != std::string_view::npos;
}

// Takes name, or name_2, name_3 ... when that is taken in any letter case.
// Each name counts on from where it stopped, so that a file of a thousand
// images of one name never tries a million names.
std::string unique(const std::string& name, std::unordered_set<std::string>& taken,
                   std::unordered_map<std::string, int>& nextOf) {
    std::string candidate = name;
    int& next = nextOf.try_emplace(folded(name), 2).first->second;
    while (taken.contains(folded(candidate))) candidate = name + "_" + std::to_string(next++);
    taken.insert(folded(candidate));
    return candidate;
}

std::string described(const GltfFile& file, std::size_t index) {
    std::string text = shownText(file.path);
    text.append(": image ").append(std::to_string(index)).append(" (\"");
    text.append(shownText(excerpt(file.images[index].name))).append("\")");
    return text;
}

// The bytes of an embedded image, or empty with why in problem.
std::string_view bytesOf(const GltfFile& file, const GltfImage& image, std::string& decoded, std::string& problem) {
    if (image.bufferView >= 0) {
        const std::vector<tinygltf::BufferView>& views = file.model.bufferViews;
        const std::string what = "buffer view " + std::to_string(image.bufferView);
        if (static_cast<std::size_t>(image.bufferView) >= views.size()) {
            problem = "names " + what + ", which does not exist (the file has " + std::to_string(views.size()) + ")";
            return {};
        }
        const tinygltf::BufferView& view = views[static_cast<std::size_t>(image.bufferView)];
        if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= file.buffers.size()) {
            problem = "has its bytes in " + what + ", whose buffer " + std::to_string(view.buffer) + " does not exist";
            return {};
        }
        const std::string_view buffer = file.buffers[static_cast<std::size_t>(view.buffer)];
        if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) {
            problem = "has its bytes in " + what + ", which reaches past the end of its buffer";
            return {};
        }
        return buffer.substr(view.byteOffset, view.byteLength);
    }
    if (image.uri.empty()) {
        problem = "has neither a URI nor a buffer view";
        return {};
    }
    bool valid = false;
    if (const auto data = base64DataUri(image.uri)) decoded = base64Decoded(data->text, valid);
    if (!valid) problem = "has a data URI that is not base64";
    return decoded;
}

}  // namespace

std::string textureFileName(std::string_view utf8) {
    const std::size_t folder = utf8.find_last_of("/\\");
    if (folder != std::string_view::npos) utf8.remove_prefix(folder + 1);
    bool lossless = true;
    std::string name = gameFromUtf8(withoutImageExtension(utf8), lossless);
    for (char& c : name)
        if (unfit(static_cast<unsigned char>(c))) c = '_';
    if (name.size() > kLongestName) name.resize(kLongestName);
    // Windows drops blanks at the end of a name; blanks in front are easily missed.
    const std::size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    if (isDeviceName(name)) name += '_';
    return name;
}

void nameEmbeddedImages(const tinygltf::Model& model, std::vector<GltfImage>& images) {
    std::unordered_set<std::string> taken;
    std::unordered_map<std::string, int> nextOf;
    for (const GltfImage& image : images)
        if (!isEmbedded(image)) {
            bool lossless = true;
            taken.insert(folded(gameFromUtf8(bareFileName(pathFromUri(image.uri)), lossless)));
        }
    std::vector<const std::string*> materialOf(images.size(), nullptr);
    for (const tinygltf::Material& material : model.materials)
        if (const int shown = shownImage(model, material, images.size()); shown >= 0 && !materialOf[shown])
            materialOf[static_cast<std::size_t>(shown)] = &material.name;
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (!isEmbedded(images[i])) continue;
        std::string name = textureFileName(images[i].name);
        if (name.empty() && materialOf[i]) name = textureFileName(*materialOf[i]);
        if (name.empty()) name = "image " + std::to_string(i);
        images[i].name = utf8FromGame(unique(name, taken, nextOf));
    }
}

TextureImages embeddedTextures(const GltfFile& file, Feedback& feedback) {
    std::vector<bool> shown(file.images.size(), false);
    for (const tinygltf::Material& material : file.model.materials)
        if (const int image = shownImage(file.model, material, file.images.size()); image >= 0)
            shown[static_cast<std::size_t>(image)] = true;
    TextureImages textures;
    for (std::size_t i = 0; i < file.images.size(); ++i) {
        const GltfImage& image = file.images[i];
        if (!shown[i] || !isEmbedded(image)) continue;
        std::string decoded, problem, png;
        const std::string_view bytes = bytesOf(file, image, decoded, problem);
        if (problem.empty() && pictureKind(bytes) == PictureKind::other) {
            problem = "is neither PNG nor JPEG";
            if (!image.mimeType.empty()) problem.append(" (\"").append(excerpt(image.mimeType)).append("\")");
            problem += ", which the game cannot show";
        } else if (problem.empty()) {
            png = texturePng(bytes, problem);
        }
        if (!problem.empty()) {
            std::string line = described(file, i);
            line.append(" ").append(shownText(problem));
            line += ": its materials name the texture, but no file is written for it";
            feedback.warning(line);
            continue;
        }
        bool lossless = true;
        textures.push_back({gameFromUtf8(image.name, lossless), std::move(png)});
    }
    return textures;
}

}  // namespace qmc
