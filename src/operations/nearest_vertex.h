// Finds, for a position, the source vertex at exactly that position or the
// nearest one, without comparing every pair: the distinct positions sorted
// for exact lookups, and a k-d tree over them for the nearest.
//
// Each subtree of the k-d tree keeps the box around its points and how near
// they come to the centre of the whole, and a search skips a subtree by
// those, not only by the plane that split it: with a target that does not
// line up with its source (a small mesh inside a big hollow one, or one far
// outside it), every source vertex is about as far as any other, the
// splitting planes pass close to every query, and they alone would let next
// to nothing be skipped. The answer stays exact: no bound, rounding and all,
// is above the distance of a point it skips.
#pragma once

#include <cstdint>
#include <vector>

#include "model/mesh_record.h"

namespace qmc {

class VertexIndex {
public:
    // Keeps a reference to points: they must outlive the index.
    explicit VertexIndex(const std::vector<Vector3>& points);

    // For each query, the lowest-numbered point at exactly its position (0
    // and -0 count as equal), or -1. A query at the position of the point of
    // its own number (a mesh edited without reordering its vertices) is
    // settled at once; the others are sorted too and walked alongside the
    // points: no search per query. Not after prepareNearest(), which takes
    // over what it walks (std::logic_error).
    std::vector<int32_t> exactAll(const std::vector<Vector3>& queries) const;

    // Builds what nearest() searches. Call it once before nearest() is used,
    // and before sharing the index between threads: a mesh whose vertices
    // all match exactly never needs it.
    void prepareNearest();

    // Lowest-numbered point at the smallest Euclidean distance from p, or -1
    // when there is none (no finite points, or p not finite).
    int32_t nearest(const Vector3& p) const;

private:
    // A position (-0 folded into 0) and the lowest-numbered point there.
    // Sorted by the bits of x, y, z for exactAll(); the same array becomes
    // the tree, which takes over its memory. 16 bytes, for quick sorting.
    struct Entry {
        float at[3];
        int32_t point;
    };
    struct Box {
        float low[3], high[3];
        double inner;  // the smallest squared distance of its points from centre_
    };
    struct Query;
    static Entry entryOf(const Vector3& v, int32_t point);
    Box boxOf(std::size_t begin, std::size_t end) const;
    double fromCentre(const Entry& e) const;
    std::size_t split(std::size_t begin, std::size_t end, int axis);
    void build(std::size_t node, std::size_t begin, std::size_t end, int axis);
    void join(std::size_t node, std::size_t mid);
    void search(std::size_t node, std::size_t begin, std::size_t end, int axis, Query& q) const;

    const std::vector<Vector3>& points_;
    std::vector<int32_t> lowest_;  // of each point, the lowest-numbered point at its position (-1: NaN)
    std::vector<Entry> sorted_;    // distinct positions by key, for exactAll(); prepareNearest() takes it
    // Finite distinct positions as an implicit k-d tree: a range's middle
    // element splits it, the two sides are the subtrees. Subtree n (the root
    // is 1, the sides of n are 2n and 2n+1) has its box at boxes_[n].
    std::vector<Entry> tree_;
    std::vector<Box> boxes_;
    double centre_[3] = {};  // of the box around all of tree_
    double reach_ = 0;       // from centre_ to the farthest corner of that box
    uint64_t id_ = 0;        // this index among all built, for nearest()'s memory of its last answer
    bool prepared_ = false;
};

}  // namespace qmc
