// A hash set of numbered items that live elsewhere (vertices in an output
// array): a slot holds an item's number + 1, 0 when empty, so the table
// keeps no key twice. Open addressing; the slot comes from the high bits of
// the hash, which must be well mixed (mixBits) and seeded (unknowableSeed).
// Doubles at half full.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <random>
#include <vector>

#include "runtime/bulk_array.h"

namespace qmc {

// A seed for the hashes of one table that no file can know. The table
// probes linearly, and items made to hash to one slot (easy, mixBits being
// public and invertible) would make every insertion walk all the others:
// seeded hashes keep that to chance. Which items are equal, and so any
// result, never depends on the seed.
inline uint64_t unknowableSeed() {
    try {
        std::random_device device;
        return uint64_t{device()} << 32 ^ device();
    } catch (const std::exception&) {
        return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

inline uint64_t mixBits(uint64_t h) {
    h ^= h >> 31;
    h *= 0x7FB5D329728EA185u;
    h ^= h >> 27;
    h *= 0x81DADEF4BC2DD44Du;
    return h ^ (h >> 33);
}

// A float as a key: its bits, but 0 and -0 are the same coordinate (an
// editor's axis turns and a mirroring node make one of the other).
inline uint32_t keyBits(float f) {
    if (f == 0) return 0;
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Three coordinates (0 for what a point lacks) as one seeded hash. Always
// inlined: a rebuild makes four of them per vertex.
[[gnu::always_inline]] inline uint64_t vectorHash(float x, float y, float z, uint64_t seed) {
    return mixBits((uint64_t{keyBits(x)} << 32 | keyBits(y)) ^ mixBits(keyBits(z) + seed));
}

// HashOf(number) gives the hash of an item already in the table (to move it
// when the table grows).
template <class HashOf>
class IndexTable {
public:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    IndexTable(std::size_t expected, HashOf hashOf) : hashOf_(hashOf) {
        resize(std::bit_ceil(std::max<std::size_t>(16, 2 * expected)));
    }

    // The item with this hash for which same(number) holds, or kNone; then
    // insertLastFound() puts a new item where the search ended.
    template <class Same>
    uint32_t find(uint64_t hash, Same same) {
        const std::size_t mask = slots_.size() - 1;
        for (slot_ = static_cast<std::size_t>(hash >> shift_);; slot_ = (slot_ + 1) & mask) {
            const uint32_t entry = slots_[slot_];
            if (entry == 0) return kNone;
            if (same(entry - 1)) return entry - 1;
        }
    }
    // Fetches the slot where a search for hash starts into the cache ahead
    // of the search: the slots are many megabytes, and a search that waits
    // for its slot waits for memory. Always inlined: out of line, GCC finds
    // the function free of effects and drops the calls.
    [[gnu::always_inline]] void prefetch(uint64_t hash) const { __builtin_prefetch(slots_.data() + (hash >> shift_)); }
    // The second step, once that slot has come: fetches the item it holds,
    // which the search compares first (addressOf(number) says where an item
    // is). A search that finds its item waits for it otherwise.
    template <class AddressOf>
    [[gnu::always_inline]] void prefetchItem(uint64_t hash, AddressOf addressOf) const {
        if (const uint32_t entry = slots_[static_cast<std::size_t>(hash >> shift_)]; entry != 0)
            __builtin_prefetch(addressOf(entry - 1));
    }
    void insertLastFound(uint32_t number) {
        slots_[slot_] = number + 1;
        if (++used_ * 2 > slots_.size()) resize(2 * slots_.size());
    }

private:
    void resize(std::size_t size) {
        std::vector<uint32_t> old;
        old.swap(slots_);
        reserveLarge(slots_, size);
        slots_.assign(size, 0);
        shift_ = 64 - std::countr_zero(size);
        for (const uint32_t entry : old) {
            if (entry == 0) continue;
            std::size_t slot = static_cast<std::size_t>(hashOf_(entry - 1) >> shift_);
            while (slots_[slot] != 0) slot = (slot + 1) & (size - 1);
            slots_[slot] = entry;
        }
    }

    HashOf hashOf_;
    std::vector<uint32_t> slots_;
    int shift_ = 0;
    std::size_t slot_ = 0;
    std::size_t used_ = 0;
};

// How many items ahead a look-up fetches its table slot: about what the
// memory's latency takes to cover at a look-up's pace.
inline constexpr std::size_t kTableLookAhead = 8;

// The hashes of the items ahead of the one being looked up, for the two
// steps of a table's prefetch: a slot kTableLookAhead items ahead, and half
// as far ahead the item that slot holds (then in the cache), which the
// look-up compares first.
class LookAhead {
public:
    // Before item v of n is looked up; hashOf(a): the hash item a will be
    // looked up with (a wrong one merely wastes a fetch).
    template <class HashOf, class Table, class AddressOf>
    void before(std::size_t v, std::size_t n, HashOf hashOf, const Table& table, AddressOf addressOf) {
        if (v == 0)
            for (std::size_t a = 0; a < std::min(n, kTableLookAhead); ++a) table.prefetch(hashes_[a] = hashOf(a));
        if (const std::size_t a = v + kTableLookAhead; a < n) table.prefetch(hashes_[a % kRing] = hashOf(a));
        if (const std::size_t a = v + kTableLookAhead / 2; a < n) table.prefetchItem(hashes_[a % kRing], addressOf);
    }

private:
    static constexpr std::size_t kRing = 2 * kTableLookAhead;
    std::array<uint64_t, kRing> hashes_{};
};

}  // namespace qmc
