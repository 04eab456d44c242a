// How much memory a reader may spend on what a few bytes of a file can
// make many of: a two-byte line that opens a material (some 180 bytes in
// memory), a weight list or a UV set, a bone numbered 999999 that makes a
// million names. Dense elements (vertices, triangles, weights) cost at most
// a few times the bytes of their lines and need no budget.
//
// The budget is 16 bytes per byte of input plus 16 MB. Arrays grow by
// doubling, so at the moment of growing they hold up to three times their
// content: what the budget allows stays below 64 times the input plus
// 64 MB, the bound every reader keeps. A real mesh spends far less (a 300 MB
// text mesh reads in about 120 MB).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace qmc {

class ReadBudget {
public:
    explicit ReadBudget(std::size_t inputBytes = 0) : limit_(kPerByte * inputBytes + kBase) {}

    // Spends count elements of elementSize bytes; false when that goes past
    // the budget (the caller fails, saying what there is too much of).
    bool spend(std::size_t count, std::size_t elementSize) {
        const std::size_t bytes = count * elementSize;
        if (bytes > limit_ - spent_) return false;
        spent_ += bytes;
        return true;
    }

    // Whether spend(count, elementSize) would succeed, spending nothing.
    bool affords(std::size_t count, std::size_t elementSize) const {
        return count <= (limit_ - spent_) / std::max<std::size_t>(elementSize, 1);
    }
    // "too many materials (2400000) for a file of 17000000 bytes"
    static std::string tooMany(const std::string& what, std::size_t count, std::size_t inputBytes) {
        return "too many " + what + " (" + std::to_string(count) + ") for a file of " + std::to_string(inputBytes) +
               " bytes";
    }

private:
    static constexpr std::size_t kPerByte = 16;
    static constexpr std::size_t kBase = std::size_t{16} << 20;
    std::size_t limit_;
    std::size_t spent_ = 0;
};

}  // namespace qmc
