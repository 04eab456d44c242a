#include "formats/common/file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "model/mesh_error.h"

namespace qmc {

std::filesystem::path toFsPath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

namespace {

std::FILE* openForReading(const std::string& path) {
    std::error_code ec;
    const auto fsPath = toFsPath(path);
    if (std::filesystem::is_directory(fsPath, ec)) throw MeshError(path, "is a folder, not a file");
#ifdef _WIN32
    std::FILE* file = _wfopen(fsPath.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(fsPath.c_str(), "rb");
#endif
    if (!file) throw MeshError(path, std::string("cannot open the file: ") + std::strerror(errno));
    return file;
}

// A small file gets a block of its own size: a 300-byte library must not
// cost a block of megabytes, written full of zeros before it is read into.
std::size_t blockFor(const std::string& path, std::size_t largest) {
    constexpr std::size_t kSmallest = 4096;
    std::error_code ec;
    const auto size = std::filesystem::file_size(toFsPath(path), ec);
    if (ec || size >= largest) return largest;
    return std::max(static_cast<std::size_t>(size) + 1, std::min(kSmallest, largest));
}

}  // namespace

ChunkedLines::ChunkedLines(const std::string& path, std::size_t blockSize)
    : path_(path), file_(openForReading(path)), blockSize_(blockFor(path, blockSize)) {}

ChunkedLines::~ChunkedLines() { std::fclose(file_); }

bool ChunkedLines::next(std::string_view& chunk) {
    buffer_.erase(0, handedOut_);
    handedOut_ = 0;
    // Bytes before this are known to hold no line end (but a CR at the end).
    std::size_t searched = 0;
    for (;;) {
        // Cut after the last line end that is certainly complete: a CR at the
        // very end may be the first half of a CR LF.
        std::size_t cut = atEnd_ ? buffer_.size() : 0;
        for (std::size_t i = buffer_.size(); i > searched && cut == 0; --i) {
            const char c = buffer_[i - 1];
            if (c == '\n' || (c == '\r' && i < buffer_.size())) cut = i;
        }
        if (cut > 0) {
            handedOut_ = cut;
            chunk = std::string_view(buffer_.data(), cut);
            return true;
        }
        if (atEnd_) return false;
        const std::size_t used = buffer_.size();
        searched = used > 0 ? used - 1 : 0;
        buffer_.resize(used + blockSize_);
        const std::size_t got = std::fread(buffer_.data() + used, 1, blockSize_, file_);
        buffer_.resize(used + got);
        if (got < blockSize_) {
            if (std::ferror(file_)) throw MeshError(path_, std::string("cannot read the file: ") + std::strerror(errno));
            atEnd_ = true;
        }
    }
}

std::string readFileBytes(const std::string& path) {
    std::error_code ec;
    const auto fsPath = toFsPath(path);
    std::unique_ptr<FILE, int (*)(FILE*)> file(openForReading(path), &std::fclose);
    std::string bytes;
    const auto size = std::filesystem::file_size(fsPath, ec);
    if (!ec) bytes.reserve(static_cast<std::size_t>(size));
    const std::size_t block = blockFor(path, 1 << 20);
    std::size_t used = 0;
    for (;;) {
        bytes.resize(used + block);
        const std::size_t got = std::fread(bytes.data() + used, 1, block, file.get());
        used += got;
        if (got < block) break;
    }
    const bool failed = std::ferror(file.get()) != 0;
    bytes.resize(used);
    if (failed) throw MeshError(path, std::string("cannot read the file: ") + std::strerror(errno));
    return bytes;
}

}  // namespace qmc
