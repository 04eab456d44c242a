// A bounds-checked forward cursor over a ".wms" file's bytes, either all in
// memory or streamed from the file a block at a time. Every read names what
// it reads, so that a file that ends early fails with a message saying what
// was missing and where.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "formats/common/input_file.h"
#include "formats/common/read_buffer.h"

namespace qmc {

class WmsCursor {
public:
    // All the bytes are in memory.
    WmsCursor(std::string_view bytes, const std::string& path);
    // Streams the file at path in blocks of blockSize bytes; throws
    // MeshError when it cannot be opened. progress: see InputFile.
    WmsCursor(const std::string& path, std::size_t blockSize, Progress* progress = nullptr);
    ~WmsCursor();
    WmsCursor(const WmsCursor&) = delete;
    WmsCursor& operator=(const WmsCursor&) = delete;

    int32_t readInt32(const char* what);
    float readFloat32(const char* what);
    // A count: not negative, and elementSize bytes for each element must
    // still be in the file.
    int32_t readCount(const char* what, std::size_t elementSize);
    // length characters of two bytes each; the high byte is dropped.
    std::string readFixedString(int32_t length, const char* what);

    // count records of recordSize bytes each, stored as they are into out
    // (little-endian Int32 and Float32 fields: the layout of the mesh's
    // elements on the machines the program runs on).
    void readRecords(void* out, std::size_t count, std::size_t recordSize, const char* what);

    // Passes over count records of recordSize bytes each, failing as
    // readRecords would when they are not all there. What is streamed goes
    // through the one block buffer: no memory for them.
    void skipRecords(std::size_t count, std::size_t recordSize, const char* what);

    // Hands each of count records of recordSize bytes to use(const char*).
    template <class Use>
    void eachRecord(std::size_t count, std::size_t recordSize, const char* what, Use use) {
        if (size_ - position() < count * recordSize) endsEarly(size_, what);
        while (count > 0) {
            need(recordSize, what);
            const std::size_t here = std::min(count, (window_.size() - pos_) / recordSize);
            for (std::size_t i = 0; i < here; ++i, pos_ += recordSize) use(window_.data() + pos_);
            count -= here;
        }
    }

    // Offset in the file of the next byte to read.
    std::size_t position() const { return start_ + pos_; }
    // Bytes after the position, as far as the file's size is known.
    std::size_t remaining() const { return size_ - position(); }

private:
    // At least n bytes after the position in the window, or a MeshError.
    void need(std::size_t n, const char* what) {
        if (window_.size() - pos_ < n) refill(n, what);
    }
    void refill(std::size_t n, const char* what);
    // A read from the file gave fewer bytes than its size promised.
    [[noreturn]] void shortRead(const char* what);
    [[noreturn]] void endsEarly(std::size_t end, const char* what) const;

    const std::string& path_;
    std::string_view window_;  // bytes from the file offset start_
    std::size_t start_ = 0;
    std::size_t pos_ = 0;              // within window_
    std::size_t size_ = 0;             // of the file, as far as it is known
    std::unique_ptr<InputFile> file_;  // none when all the bytes are in memory
    ReadBuffer buffer_;                // the window's bytes when streaming
    std::size_t blockSize_ = 0;
};

}  // namespace qmc
