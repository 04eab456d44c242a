#include "runtime/bulk_array.h"

#include <algorithm>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qmc {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// More than the allocator puts in front of a block and rounds it up by.
constexpr std::size_t kHeader = 64;

#if defined(__linux__)
// Linux 6.1 on (older kernels refuse it, which costs only the call).
#ifdef MADV_COLLAPSE
constexpr int kCollapse = MADV_COLLAPSE;
#else
constexpr int kCollapse = 25;
#endif
#endif

}  // namespace

void adviseLargePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = kLargePage;
    // Only large pages inside the range, since the advice applies to pages
    // the allocator may share with other blocks; but a range that starts
    // just after a large page's start or ends just before one's end (by the
    // allocator's header, see largePageCapacity) takes that page too.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLarge - 1 - kHeader) & ~(kLarge - 1);
    const std::uintptr_t last = (begin + bytes + kHeader) & ~(kLarge - 1);
    if (last <= first) return;
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    // The advice only applies to memory not touched yet, but the allocator
    // has written its header into the first page: turn that one into a large
    // page now, else the rest of it is touched page by page.
    if (first < begin) madvise(reinterpret_cast<void*>(first), kLarge, kCollapse);
#else
    (void)data;
    (void)bytes;
#endif
}

std::size_t largePageCapacity(std::size_t n, std::size_t elementSize) {
    constexpr std::size_t kFrom = std::size_t{1} << 19;
    if (elementSize == 0 || n > (SIZE_MAX - kLargePage) / elementSize) return n;
    const std::size_t bytes = n * elementSize;
    if (bytes < kFrom) return n;
    const std::size_t pages = (bytes + kHeader + kLargePage - 1) / kLargePage;
    return std::max(n, (pages * kLargePage - kHeader) / elementSize);
}

void FreeLargeBytes::operator()(char* bytes) const {
    if (aligned)
        ::operator delete[](bytes, std::align_val_t{kLargePage});
    else
        delete[] bytes;
}

LargeBytes allocateLargeBytes(std::size_t& bytes) {
    if (bytes < kLargePage) return LargeBytes(new char[bytes], FreeLargeBytes{false});
    bytes = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    LargeBytes block(static_cast<char*>(::operator new[](bytes, std::align_val_t{kLargePage})), FreeLargeBytes{true});
    adviseLargePages(block.get(), bytes);
    return block;
}

}  // namespace qmc
