// The bone weight lists of a mesh: list i belongs to position vertex i.
//
// All entries live in one array, list after list; ends_[i] is where list i
// stops, and it starts where list i - 1 stops. A list per vertex, each its
// own allocation, made reading a big mesh spend a third of its time in
// malloc and fresh pages; this way a mesh's weights are two arrays.
//
// Readers make the lists in order (addList, addListToFill, addToLastList);
// editors change entries in place through of(), or a whole list by replace().
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace qmc {

struct BoneWeight {
    int32_t boneNr = 0;
    float weight = 0;
    friend bool operator==(const BoneWeight&, const BoneWeight&) = default;
};

class BoneWeights {
public:
    // How many entries all lists together may hold.
    static constexpr std::size_t kMostEntries = UINT32_MAX;

    BoneWeights() = default;
    // The lists given, in order: BoneWeights{{{0, 1}}, {{2, 0.5f}, {0, 0.5f}}}.
    BoneWeights(std::initializer_list<std::initializer_list<BoneWeight>> lists);

    // The number of lists.
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    // The entries of all lists together, list after list.
    std::span<const BoneWeight> allEntries() const { return entries_; }

    std::span<const BoneWeight> of(std::size_t list) const {
        return {entries_.data() + start(list), entries_.data() + ends_[list]};
    }
    std::span<BoneWeight> of(std::size_t list) {
        return {entries_.data() + start(list), entries_.data() + ends_[list]};
    }

    // Appends a list holding a copy of entries.
    void addList(std::span<const BoneWeight> entries = {});
    void addList(std::initializer_list<BoneWeight> entries) { addList(std::span(entries.begin(), entries.size())); }
    // Appends a list of count entries for the caller to fill; returns the
    // first of them.
    BoneWeight* addListToFill(std::size_t count);
    // Appends an entry to the last list; there must be one.
    void addToLastList(BoneWeight entry);
    // Room for that many lists and entries more (advised large pages), so
    // that a reader that knows them fills both arrays without moving them.
    void reserve(std::size_t lists, std::size_t entries);

    // List `list` becomes a copy of entries (which may not point into this
    // object); the lists after it move up or down.
    void replace(std::size_t list, std::span<const BoneWeight> entries);
    void replace(std::size_t list, std::initializer_list<BoneWeight> entries) {
        replace(list, std::span(entries.begin(), entries.size()));
    }
    // Appends entry to list `list`.
    void addEntry(std::size_t list, BoneWeight entry);
    // Keeps the first n lists, or adds empty lists up to n.
    void resize(std::size_t n);
    void clear();

    friend bool operator==(const BoneWeights&, const BoneWeights&) = default;

private:
    std::size_t start(std::size_t list) const { return list == 0 ? 0 : ends_[list - 1]; }
    // Throws MeshError when the entries would pass kMostEntries.
    void checkRoom(std::size_t more) const;

    std::vector<BoneWeight> entries_;
    std::vector<uint32_t> ends_;
};

}  // namespace qmc
