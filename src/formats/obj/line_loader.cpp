// The line loader's failure numbers are the ones the game's modders know
// from the old tool's message boxes: 53 no such file, 75 no access (or a
// folder), 62 nothing to read.
#include "formats/obj/line_loader.h"

#include <filesystem>
#include <system_error>

#include "formats/common/file_bytes.h"
#include "formats/common/input_file.h"
#include "model/shown_text.h"

namespace qmc {
namespace {

std::string loaderText(int number, const std::string& description) {
    // A number that is not negative leaves room for its sign, hence two
    // blanks after the colon.
    return std::string("Error #: ") + (number < 0 ? "" : " ") + std::to_string(number) + " " + description;
}

}  // namespace

LineLoadError::LineLoadError(const std::string& path, int number, const std::string& description)
    : MeshError(path, loaderText(number, description), loaderText(number, description) + ": " + shownPath(path)),
      number_(number) {}

namespace {

constexpr int kNotFound = 53;
constexpr int kAccess = 75;
constexpr int kPastEnd = 62;

void checkLoadable(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(toFsPath(path), ec);
    if (status.type() == std::filesystem::file_type::not_found) throw LineLoadError(path, kNotFound, "File not found");
    if (ec == std::errc::too_many_symbolic_link_levels)
        throw LineLoadError(path, kAccess, std::string("Path/File access error (the name ") + kLinkLoop + ")");
    // A folder, and a device or pipe that a library name may point at,
    // whose reading may never end.
    if (ec || status.type() != std::filesystem::file_type::regular)
        throw LineLoadError(path, kAccess, "Path/File access error");
}

}  // namespace

std::string readLines(const std::string& path) {
    checkLoadable(path);
    std::string bytes;
    try {
        bytes = readFileBytes(path);
    } catch (const MeshError&) {
        throw LineLoadError(path, kAccess, "Path/File access error");
    }
    if (bytes.empty()) throw LineLoadError(path, kPastEnd, "Input past end of file");
    return bytes;
}

LineLoader::LineLoader(const std::string& path, std::size_t blockSize, Progress* progress, bool readAhead)
    : path_(path) {
    checkLoadable(path);
    try {
        chunks_.emplace(path, blockSize, progress, readAhead);
    } catch (const MeshError&) {
        throw LineLoadError(path, kAccess, "Path/File access error");
    }
}

void LineLoader::restart() {
    checkLoadable(path_);
    try {
        chunks_->restart();
    } catch (const MeshError&) {
        throw LineLoadError(path_, kAccess, "Path/File access error");
    }
}

bool LineLoader::next(std::string_view& chunk) {
    bool more = false;
    try {
        more = chunks_->next(chunk);
    } catch (const MeshError&) {
        throw LineLoadError(path_, kAccess, "Path/File access error");
    }
    if (!more && !any_) throw LineLoadError(path_, kPastEnd, "Input past end of file");
    any_ = true;
    return more;
}

}  // namespace qmc
