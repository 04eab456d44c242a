/*
 * Keeps every vertex's bone weight list in two arrays: entries_ holds all the entries, list after
 * list, and ends_[i] holds the end offset of list i. For example, the lists {a} and {b, c} give
 * entries_ [a, b, c] and ends_ [1, 3]. Every change keeps ends_ non-decreasing, with its last
 * value equal to entries_.size(). checkRoom limits the total to kMostEntries, so each end fits the
 * uint32_t it is stored in.
 */
#include "model/bone_weights.h"

#include <algorithm>
#include <string>

#include "model/mesh_error.h"
#include "runtime/bulk_array.h"

namespace qmc {

BoneWeights::BoneWeights(std::initializer_list<std::initializer_list<BoneWeight>> lists) {
    for (const auto& list : lists) addList(list);
}

void BoneWeights::checkRoom(std::size_t more) const {
    // Comparing against the room that is left, rather than adding, cannot overflow; the
    // subtraction never goes below 0 because the total is already kept within kMostEntries.
    if (more > kMostEntries - entries_.size())
        throw MeshError({}, "more than " + std::to_string(kMostEntries) + " bone weights in one mesh");
}

void BoneWeights::addList(std::span<const BoneWeight> entries) {
    checkRoom(entries.size());
    if (entries_.capacity() - entries_.size() < entries.size())
        reserveLarge(entries_, std::max(entries_.size() + entries.size(), 2 * entries_.capacity()));
    entries_.insert(entries_.end(), entries.begin(), entries.end());
    appendLarge(ends_, static_cast<uint32_t>(entries_.size()));
}

BoneWeight* BoneWeights::addListToFill(std::size_t count) {
    checkRoom(count);
    const std::size_t at = entries_.size();
    if (entries_.capacity() - at < count) reserveLarge(entries_, std::max(at + count, 2 * entries_.capacity()));
    // The new entries start as value-initialised BoneWeights; the pointer returned stays valid
    // only until entries_ grows again.
    entries_.resize(at + count);
    appendLarge(ends_, static_cast<uint32_t>(entries_.size()));
    return entries_.data() + at;
}

void BoneWeights::addToLastList(BoneWeight entry) {
    checkRoom(1);
    appendLarge(entries_, entry);
    // Only the last list grows, so no other end has to move.
    ++ends_.back();
}

void BoneWeights::reserve(std::size_t lists, std::size_t entries) {
    reserveLarge(ends_, ends_.size() + lists);
    // Capped so that a count taken from a file never reserves beyond kMostEntries.
    reserveLarge(entries_, entries_.size() + std::min(entries, kMostEntries - entries_.size()));
}

void BoneWeights::replace(std::size_t list, std::span<const BoneWeight> entries) {
    const std::size_t from = start(list), to = ends_[list];
    const std::size_t was = to - from;
    if (entries.size() > was) checkRoom(entries.size() - was);
    if (entries.size() > was)
        entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(to), entries.size() - was, BoneWeight{});
    else
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(from + entries.size()),
                       entries_.begin() + static_cast<std::ptrdiff_t>(to));
    std::copy(entries.begin(), entries.end(), entries_.begin() + static_cast<std::ptrdiff_t>(from));
    // ends_[i] is never less than was, so the sum cannot wrap: with ends 5, a list of 3 and 1 new
    // entry, 5 + 1 - 3 gives 3.
    for (std::size_t i = list; i < ends_.size(); ++i) ends_[i] = static_cast<uint32_t>(ends_[i] + entries.size() - was);
}

void BoneWeights::addEntry(std::size_t list, BoneWeight entry) {
    checkRoom(1);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(ends_[list]), entry);
    // The list gains one entry, and every later list starts one place further on.
    for (std::size_t i = list; i < ends_.size(); ++i) ++ends_[i];
}

void BoneWeights::resize(std::size_t n) {
    // Shrinking cuts entries_ at the start of list n; for example, with ends [1, 3], resize(1)
    // keeps one entry and the ends [1].
    if (n < ends_.size()) entries_.resize(start(n));
    // Growing appends ends equal to the current total, which makes the new lists empty: with ends
    // [1, 3], resize(4) gives [1, 3, 3, 3].
    ends_.resize(n, static_cast<uint32_t>(entries_.size()));
}

void BoneWeights::clear() {
    entries_.clear();
    ends_.clear();
}

}  // namespace qmc
