// The one way the streaming readers refill their buffer from a file: the
// bytes not yet used move to the front, then more are read behind them. The
// line reader hands out whole lines from it, the binary reader records.
//
// The buffer is allocated once and reused for every block (and, through
// ChunkedLines::restart, every pass): fresh memory costs a page fault per
// 4 KB touched, which on a virtual machine costs more than reading the bytes.
#pragma once

#include <cstddef>

#include "formats/common/input_file.h"
#include "runtime/bulk_array.h"

namespace qmc {

class ReadBuffer {
public:
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }

    // Drops the first `used` bytes: the rest moves to the front.
    void drop(std::size_t used);

    // Reads up to `bytes` more from file behind what the buffer holds,
    // growing it when needed (at least doubling, so that a line far longer
    // than a block costs a few copies, not one per block). Returns the bytes
    // read: fewer only at the end of the file. Throws MeshError when reading
    // fails.
    std::size_t fill(InputFile& file, std::size_t bytes);

    // Copies n bytes behind what the buffer holds, growing it when needed.
    void append(const char* bytes, std::size_t n);

private:
    void makeRoom(std::size_t bytes);

    LargeBytes data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

}  // namespace qmc
