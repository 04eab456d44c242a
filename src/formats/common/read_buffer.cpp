/*
 * Keeps bytes read but not yet used: drop() shifts the unused tail to the front, and fill() or
 * append() add bytes behind it, each first going through makeRoom(), which only ever enlarges the
 * allocation.
 */
#include "formats/common/read_buffer.h"

#include <algorithm>
#include <cstring>

namespace qmc {

void ReadBuffer::drop(std::size_t used) {
    used = std::min(used, size_);
    if (used > 0 && used < size_) std::memmove(data_.get(), data_.get() + used, size_ - used);
    size_ -= used;
}

void ReadBuffer::makeRoom(std::size_t bytes) {
    if (capacity_ - size_ >= bytes) return;
    // Example: a 64 KB buffer holding 60 KB and asked for 64 KB more gets max(128 KB, 124 KB),
    // that is 128 KB.
    std::size_t capacity = std::max(2 * capacity_, size_ + bytes);
    LargeBytes bigger = allocateLargeBytes(capacity);
    if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
}

void ReadBuffer::append(const char* bytes, std::size_t n) {
    if (n == 0) return;
    makeRoom(n);
    std::memcpy(data_.get() + size_, bytes, n);
    size_ += n;
}

std::size_t ReadBuffer::fill(InputFile& file, std::size_t bytes) {
    makeRoom(bytes);
    const std::size_t got = file.read(data_.get() + size_, bytes);
    size_ += got;
    return got;
}

}  // namespace qmc
