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

namespace {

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
    // The partial line at the end of the last chunk moves to the front
    // (before the first block there is no buffer at all to move within).
    if (handedOut_ > 0) std::memmove(data_.get(), data_.get() + handedOut_, size_ - handedOut_);
    size_ -= handedOut_;
    handedOut_ = 0;
    // Bytes before this are known to hold no line end (but a CR at the end).
    std::size_t searched = 0;
    for (;;) {
        // Cut after the last line end that is certainly complete: a CR at the
        // very end may be the first half of a CR LF.
        std::size_t cut = atEnd_ ? size_ : 0;
        for (std::size_t i = size_; i > searched && cut == 0; --i) {
            const char c = data_[i - 1];
            if (c == '\n' || (c == '\r' && i < size_)) cut = i;
        }
        if (cut > 0) {
            handedOut_ = cut;
            chunk = std::string_view(data_.get(), cut);
            return true;
        }
        if (atEnd_) return false;
        searched = size_ > 0 ? size_ - 1 : 0;
        if (capacity_ - size_ < blockSize_) {  // a line longer than the buffer: grow it
            const std::size_t capacity = std::max(2 * capacity_, size_ + blockSize_);
            std::unique_ptr<char[]> bigger(new char[capacity]);
            if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
            data_ = std::move(bigger);
            capacity_ = capacity;
        }
        const std::size_t got = std::fread(data_.get() + size_, 1, blockSize_, file_);
        size_ += got;
        if (got < blockSize_) {
            if (std::ferror(file_))
                throw MeshError(path_, std::string("cannot read the file: ") + std::strerror(errno));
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
    const std::size_t block = blockFor(path, 1 << 20);
    // Room for the last, short read too: growing past the file's size would
    // copy the whole file once more.
    if (!ec) bytes.reserve(static_cast<std::size_t>(size) + block);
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
