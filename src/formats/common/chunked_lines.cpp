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

ChunkedLines::ChunkedLines(const std::string& path, std::size_t blockSize)
    : file_(path), blockSize_(blockFor(file_.size(), blockSize)) {}

bool ChunkedLines::next(std::string_view& chunk) {
    // The partial line at the end of the last chunk moves to the front.
    buffer_.drop(handedOut_);
    handedOut_ = 0;
    bool atEnd = file_.left() == 0;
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
        if (buffer_.fill(file_, blockSize_) < blockSize_) atEnd = true;
    }
}

}  // namespace qmc
