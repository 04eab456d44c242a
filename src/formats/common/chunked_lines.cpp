#include "formats/common/chunked_lines.h"

#include <algorithm>

namespace qmc {
namespace {

// A small file gets a block of its own size: a 300-byte library must not
// cost a block of megabytes.
std::size_t blockFor(std::size_t size, std::size_t largest) {
    constexpr std::size_t kSmallest = 4096;
    if (size >= largest) return largest;
    return std::max(size + 1, std::min(kSmallest, largest));
}

}  // namespace

ChunkedLines::ChunkedLines(const std::string& path, std::size_t blockSize, Progress* progress)
    : file_(std::make_unique<InputFile>(path, progress)),
      blockSize_(blockFor(file_->size(), blockSize)),
      progress_(progress) {}

void ChunkedLines::restart() {
    file_ = std::make_unique<InputFile>(file_->path(), progress_);
    buffer_.drop(buffer_.size());
    handedOut_ = 0;
}

bool ChunkedLines::next(std::string_view& chunk) {
    // The partial line at the end of the last chunk moves to the front.
    buffer_.drop(handedOut_);
    handedOut_ = 0;
    bool atEnd = file_->left() == 0;
    // Bytes before this are known to hold no line end (but a CR at the end).
    std::size_t searched = 0;
    for (;;) {
        // Cut after the last line end that is certainly complete: a CR at the
        // very end may be the first half of a CR LF.
        const char* data = buffer_.data();
        const std::size_t size = buffer_.size();
        std::size_t cut = atEnd ? size : 0;
        for (std::size_t i = size; i > searched && cut == 0; --i) {
            const char c = data[i - 1];
            if (c == '\n' || (c == '\r' && i < size)) cut = i;
        }
        if (cut > 0) {
            handedOut_ = cut;
            chunk = std::string_view(data, cut);
            return true;
        }
        if (atEnd) return false;
        searched = size > 0 ? size - 1 : 0;
        // Up to a block in all, so that the buffer keeps its size; a line
        // longer than a block makes it grow.
        const std::size_t wanted = size < blockSize_ ? blockSize_ - size : blockSize_;
        if (buffer_.fill(*file_, wanted) < wanted) atEnd = true;
    }
}

}  // namespace qmc
