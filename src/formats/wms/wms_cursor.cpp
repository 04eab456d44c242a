/*
 * Reads a .wms file front to back through a window of bytes. The window is the whole file when it
 * was given in memory; otherwise it is a block held in buffer_, which refill slides forward.
 * position() is start_, the file offset of the window, plus pos_ within it. Each read calls need,
 * which refills only when the window is short. Values are assembled little-endian, and whole
 * arrays are copied into place and then turned to host order. Every failure throws MeshError
 * naming the file, what was being read and the offsets.
 */
#include "formats/wms/wms_cursor.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "model/mesh_error.h"

namespace qmc {
namespace {

// The fields are little-endian; on a big-endian machine each four-byte
// field of the records just stored is turned round.
void toHostOrder(void* data, std::size_t bytes) {
    // A compile-time branch, so on little-endian machines the call does nothing.
    if constexpr (std::endian::native == std::endian::big) {
        auto* p = static_cast<unsigned char*>(data);
        for (std::size_t i = 0; i + 4 <= bytes; i += 4) {
            std::swap(p[i], p[i + 3]);
            std::swap(p[i + 1], p[i + 2]);
        }
    } else {
        (void)data;
        (void)bytes;
    }
}

}  // namespace

WmsCursor::WmsCursor(std::string_view bytes, const std::string& path)
    : path_(path), window_(bytes), size_(bytes.size()) {}

WmsCursor::WmsCursor(const std::string& path, std::size_t blockSize, Progress* progress)
    : path_(path), file_(std::make_unique<InputFile>(path, progress)), blockSize_(std::max<std::size_t>(blockSize, 1)) {
    size_ = file_->size();
}

WmsCursor::~WmsCursor() = default;

void WmsCursor::endsEarly(std::size_t end, const char* what) const {
    throw MeshError(path_, "the file ends early at byte offset " + std::to_string(end) + " while reading " + what +
                               " at byte offset " + std::to_string(position()));
}

void WmsCursor::refill(std::size_t n, const char* what) {
    // In memory the window already holds every byte, so a short window there means the file ends
    // early.
    if (!file_ || size_ - position() < n) endsEarly(file_ ? size_ : window_.size(), what);
    // What is left of the window moves to the front, then the buffer is
    // filled up to a block (or to n, when a record is bigger than a block).
    const std::size_t left = window_.size() - pos_;
    // With 1 MiB blocks, 10 bytes left in the window and 32 needed, the buffer is filled to a full
    // block (or to what is left of the file). Only a record bigger than a block fills to n
    // instead.
    const std::size_t wanted = std::max(n, std::min(blockSize_, size_ - position()));
    start_ += pos_;
    pos_ = 0;
    buffer_.drop(buffer_.size() - left);
    buffer_.fill(*file_, wanted - left);
    window_ = std::string_view(buffer_.data(), buffer_.size());
    if (window_.size() < n) shortRead(what);
}

void WmsCursor::shortRead(const char* what) {
    // The file gave fewer bytes than its size said, so size_ is cut to the bytes actually seen
    // before failing.
    size_ = start_ + window_.size();  // it was shortened while being read
    endsEarly(size_, what);
}

int32_t WmsCursor::readInt32(const char* what) {
    need(4, what);
    const auto* p = reinterpret_cast<const unsigned char*>(window_.data() + pos_);
    pos_ += 4;
    // The bytes are assembled by shifts, so the value comes out the same on either byte order
    // without a swap.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

float WmsCursor::readFloat32(const char* what) {
    const uint32_t bits = static_cast<uint32_t>(readInt32(what));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

int32_t WmsCursor::readCount(const char* what, std::size_t elementSize) {
    const std::size_t at = position();
    const int32_t count = readInt32(what);
    if (count < 0)
        throw MeshError(path_, "the " + std::string(what) + " at byte offset " + std::to_string(at) + " is negative (" +
                                   std::to_string(count) + ")");
    const std::size_t left = size_ - position();
    // Dividing the bytes left avoids overflowing count * elementSize. For example, 100 bytes left
    // with 12-byte elements allows at most 8.
    if (static_cast<std::size_t>(count) > left / elementSize)
        throw MeshError(path_, "the " + std::string(what) + " at byte offset " + std::to_string(at) + " is " +
                                   std::to_string(count) + ", more than the " + std::to_string(left) +
                                   " bytes left in the file can hold");
    return count;
}

std::string WmsCursor::readFixedString(int32_t length, const char* what) {
    std::string text;
    if (length <= 0) return text;
    text.reserve(static_cast<std::size_t>(length));
    // Each character's first (low) byte is kept and the second is skipped.
    eachRecord(static_cast<std::size_t>(length), 2, what, [&](const char* p) { text.push_back(p[0]); });
    return text;
}

void WmsCursor::readRecords(void* out, std::size_t count, std::size_t recordSize, const char* what) {
    if (count == 0) return;
    const std::size_t bytes = count * recordSize;
    // Checked in full before anything is copied. In memory this also means the window alone covers
    // the records, so the file is read directly only when streaming.
    if (size_ - position() < bytes) endsEarly(size_, what);
    auto* to = static_cast<char*>(out);
    // What the window holds first, then the rest straight from the file into
    // its place: a big array is not copied through the buffer.
    const std::size_t fromWindow = std::min(bytes, window_.size() - pos_);
    std::memcpy(to, window_.data() + pos_, fromWindow);
    pos_ += fromWindow;
    if (fromWindow < bytes) {
        const std::size_t rest = bytes - fromWindow;
        start_ += pos_;
        pos_ = 0;
        // The window is emptied, so the next need refills from the file's new position.
        window_ = {};
        const std::size_t got = file_->read(to + fromWindow, rest);
        start_ += got;
        if (got < rest) shortRead(what);
    }
    toHostOrder(out, bytes);
}

void WmsCursor::skipRecords(std::size_t count, std::size_t recordSize, const char* what) {
    std::size_t left = count * recordSize;
    if (size_ - position() < left) endsEarly(size_, what);
    // Each need makes at least one byte available and the loop then consumes the whole window or
    // what is left, so long skips pass through the buffer a block at a time.
    while (left > 0) {
        need(1, what);
        const std::size_t here = std::min(left, window_.size() - pos_);
        pos_ += here;
        left -= here;
    }
}

}  // namespace qmc
