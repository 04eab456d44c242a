// Embedded pictures into the game's texture folder (see texture_files.h).
#include "operations/texture_files.h"

#include <set>
#include <system_error>
#include <unordered_map>

#include "formats/common/file_bytes.h"
#include "formats/common/input_file.h"
#include "formats/gltf/core/gltf_text.h"
#include "model/mesh_error.h"
#include "model/texture_path.h"
#include "runtime/ascii.h"

namespace qmc {
namespace {

namespace fs = std::filesystem;

// Past this many names taken by other pictures, the folder is not one to
// fill further.
constexpr int kMostTries = 10000;

std::string textOf(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string folded(std::string_view name) {
    std::string out(name);
    for (char& c : out) c = asciiLower(c);
    return out;
}

// The entries of a folder by their names in lower case (the game's files
// come from Windows, where letter case tells no names apart), the exact
// spelling first when two differ only in case.
std::unordered_map<std::string, fs::path> entriesOf(const fs::path& folder) {
    std::unordered_map<std::string, fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& entry = it->path();
        entries.try_emplace(folded(textOf(entry.filename())), entry);
    }
    return entries;
}

// Whether the file at path holds exactly bytes.
bool holds(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != bytes.size() || ec) return false;
    try {
        return readFileBytes(textOf(path)) == bytes;
    } catch (const MeshError&) {
        return false;  // a file that cannot be read is no file to use either
    }
}

}  // namespace

TextureFiles::TextureFiles(const std::string& meshPath, const TextureImages& images,
                           const std::vector<Material>& materials, Feedback& feedback)
    : feedback_(feedback) {
    std::set<std::string> named;
    for (const Material& m : materials) named.emplace(textTextureName(m.texture));
    std::vector<const TextureImage*> wanted;
    for (const TextureImage& image : images)
        if (named.contains(image.name)) wanted.push_back(&image);
    if (wanted.empty()) return;
    try {
        findFolder(meshPath);
        place(wanted, feedback);
    } catch (...) {
        takeBack();  // a destructor never runs for what a constructor left unfinished
        throw;
    }
}

void TextureFiles::place(const std::vector<const TextureImage*>& wanted, Feedback& feedback) {
    std::unordered_map<std::string, fs::path> entries = entriesOf(folder_);
    // Each image may keep its own name; a renamed one takes none of theirs.
    std::set<std::string> claimed;
    for (const TextureImage* image : wanted) claimed.insert(folded(utf8FromGame(image->name) + ".png"));
    for (const TextureImage* image : wanted) {
        std::string name = image->name;
        fs::path other;  // the file of another picture under the image's own name
        for (int n = 2;; ++n) {
            const std::string file = utf8FromGame(name) + ".png";
            const auto there = entries.find(folded(file));
            if (there != entries.end() && other.empty()) other = there->second;
            if (there != entries.end() && holds(there->second, image->png)) {
                lines_.push_back("Texture " + textOf(there->second) + " is there already, the same picture");
                break;
            }
            if (there == entries.end() && (name == image->name || !claimed.contains(folded(file)))) {
                const fs::path target = folder_ / toFsPath(file);
                auto& written =
                    pending_.emplace_back(std::make_unique<AtomicFile>(textOf(target), feedback.progress()));
                written->write(image->png);
                claimed.insert(folded(file));
                entries.emplace(folded(file), target);
                lines_.push_back("Texture written: " + textOf(target));
                break;
            }
            if (n > kMostTries)
                throw MeshError(textOf(other), "holds another picture, and so do the next " +
                                                   std::to_string(kMostTries) + " names after it: the image \"" +
                                                   utf8FromGame(image->name) + "\" is not written");
            name = image->name + "_" + std::to_string(n);
        }
        if (name != image->name) {
            renamed_.emplace(image->name, name);
            warnings_.push_back(textOf(other) + " holds another picture: the image \"" + utf8FromGame(image->name) +
                                "\" goes to " + utf8FromGame(name) + ".png, and its materials name the texture \"" +
                                utf8FromGame(name) + "\"");
        }
    }
}

TextureFiles::~TextureFiles() {
    if (!kept_) takeBack();
}

void TextureFiles::findFolder(const std::string& meshPath) {
    fs::path meshFolder = toFsPath(meshPath).parent_path();
    if (meshFolder.empty()) meshFolder = ".";
    const fs::path gameFolder = (meshFolder / "..").lexically_normal();
    folder_ = gameFolder == "." ? fs::path(kTextureFolder) : gameFolder / fs::path(kTextureFolder);
    std::error_code ec;
    const fs::file_status status = fs::status(folder_, ec);
    if (fs::is_directory(status)) return;
    if (fs::exists(status))
        throw MeshError(textOf(folder_), "is in the place of the game's texture folder but is no folder");
    for (const auto& [name, entry] : entriesOf(gameFolder))
        if (name == kTextureFolder && fs::is_directory(entry, ec)) {
            folder_ = gameFolder == "." ? entry.filename() : entry;
            return;
        }
    madeFolder_ = fs::create_directory(folder_, ec);
    if (ec) throw MeshError(textOf(folder_), "cannot make the game's texture folder: " + ec.message());
}

void TextureFiles::rename(std::vector<Material>& materials) const {
    for (Material& m : materials)
        if (const auto it = renamed_.find(std::string(textTextureName(m.texture))); it != renamed_.end())
            m.texture = gameTexturePath(it->second);
}

void TextureFiles::commit() {
    for (const auto& file : pending_) {
        file->commit();
        placed_.push_back(file->path());
    }
}

void TextureFiles::keep() {
    kept_ = true;
    if (madeFolder_) feedback_.debugLine("Texture folder made: " + textOf(folder_));
    for (const std::string& line : lines_) feedback_.debugLine(line);
    for (const std::string& warning : warnings_) feedback_.warning(warning);
}

void TextureFiles::takeBack() {
    pending_.clear();  // what is not in place yet goes with its writer
    std::error_code ec;
    for (const std::string& file : placed_) fs::remove(toFsPath(file), ec);
    if (madeFolder_) fs::remove(folder_, ec);  // only when empty: nothing else went in meanwhile
}

}  // namespace qmc
