// Growing a mesh array by a count known in advance, for readers that then
// fill the new elements in place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace qmc {

// Asks the system to back [data, data + bytes) with large pages where it can:
// touching a big fresh array page by page costs more than parsing into it.
// Only a hint; the memory and its contents stay as they are.
void adviseLargePages(void* data, std::size_t bytes);

// Frees what allocateLargeBytes gave, the way it was allocated.
struct FreeLargeBytes {
    bool aligned = false;
    void operator()(char* bytes) const;
};
using LargeBytes = std::unique_ptr<char[], FreeLargeBytes>;

// Bytes for a buffer that is written before it is read, so not zero-filled.
// From 2 MB on the size is rounded up to whole large pages (bytes says the
// size given), aligned to them and advised large pages: a read buffer of a
// few MB then costs a few page faults instead of one per 4 KB.
LargeBytes allocateLargeBytes(std::size_t& bytes);

// A capacity of at least n elements of elementSize bytes that fills whole
// large pages, from 512 KB on (below, n itself). The allocator maps such a
// big block by itself, a small header in front, and the system aligns a
// mapping of whole large pages to them: the whole array can then be in large
// pages, not only the large pages that happen to lie inside it, at the cost
// of less than one large page of unused room.
std::size_t largePageCapacity(std::size_t n, std::size_t elementSize);

// Room for n elements, all of it advised large pages: the elements already
// there are moved into the new block after the advice, so that their pages
// too come large (std::vector::reserve would copy them before).
template <class T>
void reserveLarge(std::vector<T>& array, std::size_t n) {
    if (n <= array.capacity()) return;
    std::vector<T> bigger;
    bigger.reserve(largePageCapacity(n, sizeof(T)));
    adviseLargePages(bigger.data(), bigger.capacity() * sizeof(T));
    bigger.insert(bigger.end(), std::make_move_iterator(array.begin()), std::make_move_iterator(array.end()));
    array.swap(bigger);
}

// Makes array `more` elements longer, the new ones default-valued, and
// returns the first of them.
template <class T>
T* extendBy(std::vector<T>& array, std::size_t more) {
    const std::size_t at = array.size();
    reserveLarge(array, at + more);
    array.resize(at + more);
    return array.data() + at;
}

// Doubles the capacity of a full array (at least 16). Out of line: it runs
// once per doubling.
template <class T>
[[gnu::noinline]] void growLarge(std::vector<T>& array) {
    reserveLarge(array, array.capacity() < 16 ? 16 : 2 * array.capacity());
}

// array.push_back(value) for arrays that may grow big: capacity doubles as
// push_back's does, but each new block is advised large pages first.
template <class T>
void appendLarge(std::vector<T>& array, T value) {
    if (array.size() == array.capacity()) growLarge(array);
    array.push_back(std::move(value));
}

// Appends all of more: capacity at least doubles when it grows, as with
// appendLarge.
template <class T>
void appendAllLarge(std::vector<T>& array, const std::vector<T>& more) {
    if (array.capacity() - array.size() < more.size())
        reserveLarge(array, std::max(2 * array.capacity(), array.size() + more.size()));
    array.insert(array.end(), more.begin(), more.end());
}

}  // namespace qmc
