// Reading a glTF file and its buffers into memory (see gltf_file.h): the
// .glb container, the JSON measured before it is parsed, buffers through
// the shared opener.
#include "formats/gltf/read/gltf_file.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "formats/common/input_file.h"
#include "formats/gltf/core/gltf_base64.h"
#include "formats/gltf/core/gltf_json_cost.h"
#include "formats/gltf/core/gltf_text.h"
#include "formats/gltf/read/gltf_draco.h"
#include "formats/gltf/read/gltf_images.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "runtime/bulk_array.h"

namespace qmc {
namespace {

using Json = nlohmann::json;

constexpr uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;   // "BIN\0"
uint32_t le32(std::string_view bytes, std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t{static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)])} << (8 * i);
    return v;
}

struct Container {
    std::string_view json;
    std::string_view bin;
    bool binary = false;
    bool hasBin = false;
};

Container splitContainer(std::string_view bytes, const std::string& path) {
    Container c;
    if (bytes.size() < 4 || bytes.substr(0, 4) != "glTF") {
        c.json = bytes;
        if (c.json.substr(0, 3) == "\xEF\xBB\xBF") c.json.remove_prefix(3);  // a byte order mark some tools write
        return c;
    }
    c.binary = true;
    if (bytes.size() < 12) throw MeshError(path, "the file is cut short inside its 12-byte binary glTF header");
    if (const uint32_t version = le32(bytes, 4); version != 2)
        throw MeshError(path, "is binary glTF version " + std::to_string(version) + "; only version 2 is read");
    const uint32_t length = le32(bytes, 8);
    if (length > bytes.size())
        throw MeshError(path, "the file is cut short: its header says " + std::to_string(length) + " bytes, it has " +
                                  std::to_string(bytes.size()));
    bytes = bytes.substr(0, length);
    std::size_t at = 12;
    for (int chunk = 0; at < bytes.size(); ++chunk) {
        if (bytes.size() - at < 8)
            throw MeshError(path, "the chunk header at byte " + std::to_string(at) + " is cut short");
        const uint32_t size = le32(bytes, at);
        const uint32_t type = le32(bytes, at + 4);
        at += 8;
        if (size > bytes.size() - at)
            throw MeshError(path, "the chunk at byte " + std::to_string(at - 8) + " claims " + std::to_string(size) +
                                      " bytes; the file has " + std::to_string(bytes.size() - at) + " after it");
        const std::string_view content = bytes.substr(at, size);
        if (chunk == 0 && type != kJsonChunk) throw MeshError(path, "the first chunk is not the JSON chunk");
        if (chunk == 0) c.json = content;
        if (chunk == 1 && type == kBinChunk) {
            c.bin = content;
            c.hasBin = true;
        }
        at += size;
    }
    if (at == 12) throw MeshError(path, "the file has no JSON chunk");
    return c;
}

std::string jsonError(const std::exception& e) {
    std::string what = e.what();
    if (const std::size_t end = what.find("] "); what.rfind("[json.exception", 0) == 0 && end != std::string::npos)
        what.erase(0, end + 2);
    return what;
}

// A URI that names a file relative to the glTF file: no scheme, no drive,
// no root.
bool isRelativeFile(std::string_view uri) {
    if (uri.empty() || uri[0] == '/' || uri[0] == '\\') return false;
    const std::size_t colon = uri.find(':');
    return colon == std::string_view::npos || uri.find_first_of("/\\") < colon;
}

// Whether a relative name climbs out of its folder. "\\" counts as a
// separator too: on Windows it is one, and a file meant for one system
// should not reach further on another.
bool leavesFolder(std::string_view name) {
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// The file a buffer's URI names, beside the glTF file or below it. A
// buffer file is opened by name, so a name that a NUL byte would cut short,
// or that reaches anywhere else on the disk, is refused before anything is
// opened.
std::string bufferFileName(const std::string& uri, const std::string& path, const std::string& what) {
    const std::string name = pathFromUri(uri);
    std::string shown = "\"";  // built step by step: GCC 12 misreads "x" + string + "y" (-Wrestrict)
    shown.append(shownText(excerpt(uri))).append("\"");
    if (name.find('\0') != std::string::npos)
        throw MeshError(path, what + " names " + shown + ", which holds a NUL byte: no file has such a name");
    if (!isRelativeFile(name))
        throw MeshError(path, what + " names " + shown + ", which is not a file name relative to the glTF file");
    if (leavesFolder(name))
        throw MeshError(path, what + " names " + shown +
                                  ", which climbs folders with \"..\"; only files in the glTF file's folder or "
                                  "below it are read");
    return name;
}

const Json* memberOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string stringMember(const Json& object, const char* key) {
    const Json* v = memberOf(object, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// File systems calls the library could make if it were handed a buffer or
// an image after all: every one refuses.
bool refuseExists(const std::string&, void*) { return false; }
std::string refuseExpand(const std::string&, void*) { return {}; }
bool refuseRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*) {
    if (err) *err += "files are read by the caller\n";
    return false;
}
bool refuseWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "files are written by the caller\n";
    return false;
}

// The library's model of the JSON text (buffers and images taken out).
void loadModel(tinygltf::Model& model, const std::string& text, const std::string& path) {
    tinygltf::TinyGLTF library;
    library.SetFsCallbacks({&refuseExists, &refuseExpand, &refuseRead, &refuseWrite, nullptr});
    std::string error, warning;
    if (text.size() > 0xFFFFFFFFu) throw MeshError(path, "the JSON is larger than 4 GB");
    if (!library.LoadASCIIFromString(&model, &error, &warning, text.data(), static_cast<unsigned>(text.size()), "")) {
        const std::string first = error.substr(0, error.find('\n'));
        throw MeshError(path,
                        "the glTF content cannot be read: " + (first.empty() ? "unknown fault" : shownText(first)));
    }
    if (model.asset.version.rfind("2.", 0) != 0)
        throw MeshError(path,
                        "is glTF version \"" + shownText(excerpt(model.asset.version)) + "\"; only version 2 is read");
    for (const std::string& extension : model.extensionsRequired) {
        // These change nothing the reader takes, or only widen the number types it reads anyway.
        // Compressed meshes are decoded once the buffers are read (gltf_draco.h).
        const bool harmless = extension == "KHR_mesh_quantization" || extension == "KHR_texture_transform" ||
                              extension.rfind("KHR_materials_", 0) == 0 || extension == kDracoExtension;
        if (!harmless)
            throw MeshError(
                path, "needs the extension " + shownText(excerpt(extension)) + ", which this program cannot read");
    }
}

}  // namespace

// A .glb of a million triangles is no small file: it is read into memory
// that is neither zero-filled first nor touched page by page.
std::string_view GltfFile::readFile(const std::string& file, std::size_t limit) {
    InputFile in(file);
    const std::size_t size = std::min(in.size(), limit);
    std::unique_ptr<char[]>& bytes = files_.emplace_back(new char[size > 0 ? size : 1]);
    adviseLargePages(bytes.get(), size);
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = in.read(bytes.get() + got, size - got);
        if (n == 0) break;  // cut short meanwhile: what there is
        got += n;
    }
    filesRead.push_back(file);
    inputBytes += got;
    return {bytes.get(), got};
}

GltfFile::GltfFile(const std::string& gltfPath) : path(gltfPath) {
    const std::string_view bytes = readFile(path, SIZE_MAX);
    const Container container = splitContainer(bytes, path);
    std::vector<BufferEntry> entries;
    const std::string text = libraryJson(container.json, entries);
    loadModel(model, text, path);
    readBuffers(entries, container.hasBin ? std::optional<std::string_view>(container.bin) : std::nullopt);
    ReadBudget budget = gltfReadBudget(inputBytes);
    budget.spend(jsonCost, 1);
    decodedCost = decodeDracoPrimitives(model, buffers, decoded_, budget, path);
    nameEmbeddedImages(model, images);
}

std::string GltfFile::libraryJson(std::string_view jsonText, std::vector<BufferEntry>& entries) {
    // Buffers read from files count towards the bound too, but their sizes
    // are known only later; the JSON is measured against the file itself.
    const JsonTally tally = tallyJson(jsonText, path);
    if (ReadBudget allowed = gltfReadBudget(inputBytes); !allowed.spend(tally.cost, 1))
        throw MeshError(path, tooManyJsonElements(tally, inputBytes));
    jsonCost = tally.cost;
    Json json;
    try {
        json = Json::parse(jsonText);
    } catch (const std::exception& e) {
        throw MeshError(path, "the JSON is not valid: " + shownText(jsonError(e)));
    }
    if (!json.is_object()) throw MeshError(path, "the JSON is not an object, so not glTF");

    if (const Json* list = memberOf(json, "buffers")) {
        if (!list->is_array()) throw MeshError(path, "\"buffers\" is not a list");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const Json& b = (*list)[i];
            const Json* length = b.is_object() ? memberOf(b, "byteLength") : nullptr;
            if (!length || !length->is_number_unsigned())
                throw MeshError(path, "buffer " + std::to_string(i) + " has no byteLength");
            entries.push_back({length->get<std::size_t>(), stringMember(b, "uri")});
        }
        json.erase("buffers");
    }
    if (const Json* list = memberOf(json, "images")) {
        if (!list->is_array()) throw MeshError(path, "\"images\" is not a list");
        for (const Json& image : *list) {
            GltfImage& kept = images.emplace_back();
            if (!image.is_object()) continue;
            kept = {stringMember(image, "name"), stringMember(image, "uri"), -1, stringMember(image, "mimeType")};
            if (const Json* view = memberOf(image, "bufferView"); view && view->is_number_unsigned())
                kept.bufferView = static_cast<int>(std::min<std::uint64_t>(view->get<std::uint64_t>(), INT_MAX));
        }
        json.erase("images");
    }
    setAsideDracoIndices(json);
    return json.dump();
}

void GltfFile::readBuffers(const std::vector<BufferEntry>& entries, std::optional<std::string_view> bin) {
    // A file that several buffers name, however they spell it, is read once,
    // as far as the longest of them reaches: otherwise a small .gltf naming
    // one large file a thousand times would read it a thousand times.
    const std::string folder = path.substr(0, diskFileNameStart(path));
    std::vector<std::string> fileOf(entries.size());
    std::vector<std::string> identityOf(entries.size());  // the file's number and size, else its name
    std::map<std::string, std::size_t> longest;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BufferEntry& entry = entries[i];
        if (entry.uri.empty() || entry.uri.rfind("data:", 0) == 0) continue;
        fileOf[i] = folder + bufferFileName(entry.uri, path, "buffer " + std::to_string(i));
        const FileStamp stamp = stampOf(fileOf[i]);
        identityOf[i] = stamp.file != 0 ? std::to_string(stamp.file) + ":" + std::to_string(stamp.size) : fileOf[i];
        longest[identityOf[i]] = std::max(longest[identityOf[i]], entry.byteLength);
    }
    std::map<std::string, std::string_view> filesByIdentity;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BufferEntry& entry = entries[i];
        const std::string what = "buffer " + std::to_string(i);
        std::string_view content;
        if (entry.uri.empty()) {
            if (i != 0 || !bin) throw MeshError(path, what + " has no URI and the file has no binary chunk for it");
            content = *bin;
        } else if (entry.uri.rfind("data:", 0) == 0) {
            const std::size_t comma = entry.uri.find(',');
            const std::string_view head = std::string_view(entry.uri).substr(0, comma);
            bool valid = comma != std::string::npos && head.size() >= 7 && head.substr(head.size() - 7) == ";base64";
            if (valid)
                content = decoded_.emplace_back(base64Decoded(std::string_view(entry.uri).substr(comma + 1), valid));
            if (!valid) throw MeshError(path, what + " has a data URI that is not base64");
        } else if (const auto known = filesByIdentity.find(identityOf[i]); known != filesByIdentity.end()) {
            content = known->second;
        } else {
            content = readFile(fileOf[i], longest[identityOf[i]]);
            filesByIdentity.emplace(identityOf[i], content);
        }
        if (content.size() < entry.byteLength)
            throw MeshError(path, what + " claims " + std::to_string(entry.byteLength) + " bytes; it has " +
                                      std::to_string(content.size()));
        buffers.push_back(content.substr(0, entry.byteLength));
    }
}

}  // namespace qmc
