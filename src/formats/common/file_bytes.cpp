#include "formats/common/file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "model/mesh_error.h"

namespace qmc {

namespace {

// A small file gets a block of its own size: a 300-byte library must not
// cost a block of megabytes, written full of zeros before it is read into.
std::size_t blockFor(std::size_t size, std::size_t largest) {
    constexpr std::size_t kSmallest = 4096;
    if (size >= largest) return largest;
    return std::max(size + 1, std::min(kSmallest, largest));
}

}  // namespace

ChunkedLines::ChunkedLines(const std::string& path, std::size_t blockSize)
    : file_(path), blockSize_(blockFor(file_.size(), blockSize)) {}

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
        const std::size_t got = file_.read(data_.get() + size_, blockSize_);
        size_ += got;
        if (got < blockSize_) atEnd_ = true;
    }
}

std::string readFileBytes(const std::string& path) {
    InputFile file(path);
    std::string bytes(file.size(), '\0');
    bytes.resize(file.read(bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace qmc
