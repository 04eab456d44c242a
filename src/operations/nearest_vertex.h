// Finds, for a position, the source vertex at exactly that position or the
// nearest one, without comparing every pair: the distinct positions sorted
// for exact lookups, and a k-d tree over them for the nearest.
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
    // points: no search per query.
    std::vector<int32_t> exactAll(const std::vector<Vector3>& queries) const;

    // Builds what nearest() searches. Call it once before nearest() is used,
    // and before sharing the index between threads: a mesh whose vertices
    // all match exactly never needs it.
    void prepareNearest();

    // Lowest-numbered point at the smallest Euclidean distance from p, or -1
    // when there is none (no finite points, or p not finite).
    int32_t nearest(const Vector3& p) const;

private:
    // A position by its coordinate bits (-0 folded into 0), x and y packed
    // so that two keys compare in two steps; 16 bytes, for quick sorting.
    struct Entry {
        uint64_t xy;
        uint32_t z;
        int32_t point;  // lowest-numbered point at this position
    };
    struct Node {
        float at[3];
        int32_t point;
    };
    static Entry entryOf(const Vector3& v, int32_t point);
    void build(std::size_t begin, std::size_t end, int axis);
    void search(std::size_t begin, std::size_t end, int axis, const float (&p)[3], double& best,
                int32_t& bestPoint) const;

    const std::vector<Vector3>& points_;
    std::vector<int32_t> lowest_;  // of each point, the lowest-numbered point at its position (-1: NaN)
    std::vector<Entry> sorted_;    // distinct positions by key, for exactAll()
    std::vector<Node> tree_;       // finite distinct positions as an implicit k-d tree
};

}  // namespace qmc
