#include "runtime/bulk_array.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qmc {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void adviseLargePages(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLarge = kLargePage;
    if (bytes < kLarge) return;
    // Only whole large pages inside the range: the advice applies to pages
    // the allocator may share with other blocks.
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kLarge - 1);
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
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
