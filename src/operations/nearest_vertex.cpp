#include "operations/nearest_vertex.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "formats/common/bulk_array.h"
#include "model/in_parallel.h"

namespace qmc {
namespace {

uint32_t bitsOf(float f) {
    if (f == 0) f = 0;  // -0 and 0 are the same position
    return std::bit_cast<uint32_t>(f);
}

bool hasNaN(const Vector3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

constexpr std::size_t kParallelFrom = 1 << 14;
// Ranges of this many points are not split further: a short scan costs less
// than the levels of tree it saves.
constexpr std::size_t kLeaf = 8;

template <class Entry>
bool keyLess(const Entry& a, const Entry& b) {
    return a.xy != b.xy ? a.xy < b.xy : a.z < b.z;
}
template <class Entry>
bool sameKey(const Entry& a, const Entry& b) {
    return a.xy == b.xy && a.z == b.z;
}

}  // namespace

VertexIndex::Entry VertexIndex::entryOf(const Vector3& v, int32_t point) {
    return {static_cast<uint64_t>(bitsOf(v.x)) << 32 | bitsOf(v.y), bitsOf(v.z), point};
}

VertexIndex::VertexIndex(const std::vector<Vector3>& points) : points_(points), lowest_(points.size(), -1) {
    reserveLarge(sorted_, points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        if (!hasNaN(points[i])) sorted_.push_back(entryOf(points[i], static_cast<int32_t>(i)));  // NaN is nowhere
    sortInParallel(sorted_.begin(), sorted_.end(),
                   [](const Entry& a, const Entry& b) { return sameKey(a, b) ? a.point < b.point : keyLess(a, b); });
    // Each run of equal positions starts with its lowest-numbered point.
    for (std::size_t i = 0, first = 0; i < sorted_.size(); ++i) {
        if (!sameKey(sorted_[i], sorted_[first])) first = i;
        lowest_[static_cast<std::size_t>(sorted_[i].point)] = sorted_[first].point;
    }
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end(), sameKey<Entry>), sorted_.end());
}

std::vector<int32_t> VertexIndex::exactAll(const std::vector<Vector3>& queries) const {
    std::vector<int32_t> found(queries.size(), -1);
    std::vector<Entry> sortedQueries;  // point: the query's number
    for (std::size_t i = 0; i < queries.size(); ++i) {
        if (hasNaN(queries[i])) continue;
        const Entry q = entryOf(queries[i], static_cast<int32_t>(i));
        if (i < points_.size() && sameKey(q, entryOf(points_[i], 0)))
            found[i] = lowest_[i];
        else
            sortedQueries.push_back(q);
    }
    sortInParallel(sortedQueries.begin(), sortedQueries.end(), keyLess<Entry>);

    auto point = sorted_.begin();
    for (const Entry& q : sortedQueries) {
        while (point != sorted_.end() && keyLess(*point, q)) ++point;
        if (point == sorted_.end()) break;
        if (sameKey(*point, q)) found[static_cast<std::size_t>(q.point)] = point->point;
    }
    return found;
}

void VertexIndex::prepareNearest() {
    if (!tree_.empty()) return;
    reserveLarge(tree_, sorted_.size());
    for (const Entry& e : sorted_) {
        const Node node{{std::bit_cast<float>(static_cast<uint32_t>(e.xy >> 32)),
                         std::bit_cast<float>(static_cast<uint32_t>(e.xy)), std::bit_cast<float>(e.z)},
                        e.point};
        if (std::isfinite(node.at[0]) && std::isfinite(node.at[1]) && std::isfinite(node.at[2])) tree_.push_back(node);
    }
    // The two halves under the root are built on two threads: the same tree
    // as one thread builds.
    const std::size_t n = tree_.size();
    if (n < kParallelFrom) {
        build(0, n, 0);
        return;
    }
    const std::size_t mid = n / 2;
    std::nth_element(tree_.begin(), tree_.begin() + static_cast<std::ptrdiff_t>(mid), tree_.end(),
                     [](const Node& a, const Node& b) { return a.at[0] < b.at[0]; });
    inParallel([&] { build(0, mid, 1); }, [&] { build(mid + 1, n, 1); });
}

void VertexIndex::build(std::size_t begin, std::size_t end, int axis) {
    while (end - begin > kLeaf) {
        const std::size_t mid = begin + (end - begin) / 2;
        std::nth_element(tree_.begin() + static_cast<std::ptrdiff_t>(begin),
                         tree_.begin() + static_cast<std::ptrdiff_t>(mid),
                         tree_.begin() + static_cast<std::ptrdiff_t>(end),
                         [axis](const Node& a, const Node& b) { return a.at[axis] < b.at[axis]; });
        const int next = (axis + 1) % 3;
        build(begin, mid, next);
        begin = mid + 1;
        axis = next;
    }
}

int32_t VertexIndex::nearest(const Vector3& p) const {
    if (!isFinite(p) || tree_.empty()) return -1;
    double best = std::numeric_limits<double>::infinity();
    int32_t bestPoint = -1;
    const float at[3] = {p.x, p.y, p.z};
    search(0, tree_.size(), 0, at, best, bestPoint);
    return bestPoint;
}

void VertexIndex::search(std::size_t begin, std::size_t end, int axis, const float (&p)[3], double& best,
                         int32_t& bestPoint) const {
    auto consider = [&](const Node& e) {
        double d = 0;
        for (int k = 0; k < 3; ++k) {
            const double diff = static_cast<double>(p[k]) - static_cast<double>(e.at[k]);
            d += diff * diff;
        }
        if (d < best || (d == best && e.point < bestPoint)) {
            best = d;
            bestPoint = e.point;
        }
    };
    while (begin < end) {
        if (end - begin <= kLeaf) {  // a leaf: its points in no order
            for (std::size_t i = begin; i < end; ++i) consider(tree_[i]);
            return;
        }
        const std::size_t mid = begin + (end - begin) / 2;
        const Node& e = tree_[mid];
        consider(e);
        const double planeDiff = static_cast<double>(p[axis]) - static_cast<double>(e.at[axis]);
        const int next = (axis + 1) % 3;
        // Near side first; the far side only when it may hold a point as near
        // (ties count, since a lower number wins them).
        const bool leftFirst = planeDiff < 0;
        const std::size_t nearBegin = leftFirst ? begin : mid + 1, nearEnd = leftFirst ? mid : end;
        const std::size_t farBegin = leftFirst ? mid + 1 : begin, farEnd = leftFirst ? end : mid;
        search(nearBegin, nearEnd, next, p, best, bestPoint);
        if (planeDiff * planeDiff > best) return;
        begin = farBegin;
        end = farEnd;
        axis = next;
    }
}

}  // namespace qmc
