// Finds, for a position, the source vertex at exactly that position or the
// nearest one, without comparing every pair: the distinct positions sorted
// for exact lookups, and a k-d tree over them for the nearest.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "model/mesh_record.h"

namespace qmc {

class VertexIndex {
public:
    explicit VertexIndex(const std::vector<Vector3>& points);

    // Lowest-numbered point at exactly p (0 and -0 count as equal), or -1.
    int32_t exact(const Vector3& p) const;

    // Lowest-numbered point at the smallest Euclidean distance from p, or -1
    // when there is none (no finite points, or p not finite).
    int32_t nearest(const Vector3& p) const;

private:
    struct Entry {
        std::array<uint32_t, 3> key;  // coordinate bits, -0 folded into 0
        std::array<float, 3> at;
        int32_t point;  // lowest-numbered point at this position
    };
    void build(std::size_t begin, std::size_t end, int axis);
    void search(std::size_t begin, std::size_t end, int axis, const std::array<float, 3>& p, double& best,
                int32_t& bestPoint) const;

    std::vector<Entry> sorted_;  // distinct positions by key, for exact()
    std::vector<Entry> tree_;    // finite distinct positions as an implicit k-d tree
};

}  // namespace qmc
