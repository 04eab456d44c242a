// Growing a mesh array by a count known in advance, for readers that then
// fill the new elements in place.
#pragma once

#include <cstddef>
#include <vector>

namespace qmc {

// Asks the system to back [data, data + bytes) with large pages where it can:
// touching a big fresh array page by page costs more than parsing into it.
// Only a hint; the memory and its contents stay as they are.
void adviseLargePages(void* data, std::size_t bytes);

// Makes array `more` elements longer, the new ones default-valued, and
// returns the first of them.
template <class T>
T* extendBy(std::vector<T>& array, std::size_t more) {
    const std::size_t at = array.size();
    array.reserve(at + more);
    adviseLargePages(array.data() + at, more * sizeof(T));
    array.resize(at + more);
    return array.data() + at;
}

}  // namespace qmc
