#include "formats/common/chunked_lines.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "runtime/progress.h"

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

ChunkedLines::ChunkedLines(const std::string& path, std::size_t blockSize, Progress* progress, bool readAhead)
    : file_(std::make_unique<InputFile>(path)),
      size_(file_->size()),
      blockSize_(blockFor(file_->size(), blockSize)),
      progress_(progress),
      readAhead_(readAhead) {
    if (progress_) progress_->begin(size_);
}

ChunkedLines::~ChunkedLines() { waitForReadAhead(); }

void ChunkedLines::restart() {
    // What the last pass read ahead, or failed to, belongs to that pass.
    waitForReadAhead();
    aheadFailure_ = nullptr;
    file_ = std::make_unique<InputFile>(file_->path());
    size_ = file_->size();
    if (progress_) progress_->begin(size_);
    buffer_.drop(buffer_.size());
    handedOut_ = 0;
    atEnd_ = false;
}

bool ChunkedLines::waitForReadAhead() {
    if (!reader_.joinable()) return false;
    reader_.join();
    return true;
}

void ChunkedLines::startReadingAhead() {
    const std::size_t rest = buffer_.size() - handedOut_;
    const std::size_t wanted = rest < blockSize_ ? blockSize_ - rest : blockSize_;
    // Only the bytes after the chunk are read here; the caller reads the
    // chunk meanwhile, and the file is this thread's until waited for.
    try {
        reader_ = std::thread([this, rest, wanted] {
            try {
                ahead_.drop(ahead_.size());
                ahead_.append(buffer_.data() + handedOut_, rest);
                aheadShort_ = ahead_.fill(*file_, wanted) < wanted;
            } catch (...) {
                aheadFailure_ = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had (the system's limit): the next block is read
        // when it is asked for, as without reading ahead.
    }
}

bool ChunkedLines::next(std::string_view& chunk) {
    checkCancel(progress_);
    bool atEnd = false;
    if (waitForReadAhead()) {
        if (aheadFailure_) std::rethrow_exception(std::exchange(aheadFailure_, nullptr));
        std::swap(buffer_, ahead_);
        atEnd = file_->left() == 0 || aheadShort_;
    } else {
        // The partial line at the end of the last chunk moves to the front.
        buffer_.drop(handedOut_);
        atEnd = file_->left() == 0;
    }
    handedOut_ = 0;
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
            atEnd_ = cut == size && file_->left() == 0;
            size_ = file_->size();
            if (progress_) progress_->advance(cut);
            if (readAhead_ && !atEnd_) startReadingAhead();
            return true;
        }
        if (atEnd) {
            atEnd_ = true;
            return false;
        }
        searched = size > 0 ? size - 1 : 0;
        checkCancel(progress_);  // a line of many blocks may take a while
        // Up to a block in all, so that the buffer keeps its size; a line
        // longer than a block makes it grow.
        const std::size_t wanted = size < blockSize_ ? blockSize_ - size : blockSize_;
        if (buffer_.fill(*file_, wanted) < wanted) atEnd = true;
    }
}

}  // namespace qmc
