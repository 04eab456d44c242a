#include "operations/nearest_vertex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/in_parallel.h"

namespace qmc {
namespace {

uint32_t bitsOf(float f) {
    if (f == 0) f = 0;  // -0 and 0 are the same position
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

bool hasNaN(const Vector3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

constexpr std::size_t kParallelFrom = 1 << 14;

}  // namespace

VertexIndex::Key VertexIndex::keyOf(const Vector3& v) {
    return {static_cast<uint64_t>(bitsOf(v.x)) << 32 | bitsOf(v.y), bitsOf(v.z)};
}

VertexIndex::VertexIndex(const std::vector<Vector3>& points) {
    sorted_.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector3& v = points[i];
        if (hasNaN(v)) continue;  // NaN is at no position
        sorted_.push_back({keyOf(v), static_cast<int32_t>(i), {v.x, v.y, v.z}});
    }
    sortInParallel(sorted_.begin(), sorted_.end(),
                   [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.point < b.point; });
    sorted_.erase(
        std::unique(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) { return a.key == b.key; }),
        sorted_.end());

    tree_.reserve(sorted_.size());
    for (const Entry& e : sorted_)
        if (std::isfinite(e.at[0]) && std::isfinite(e.at[1]) && std::isfinite(e.at[2])) tree_.push_back(e);
    // The two halves under the root are built on two threads: the same tree
    // as one thread builds.
    const std::size_t n = tree_.size();
    if (n < kParallelFrom) {
        build(0, n, 0);
        return;
    }
    const std::size_t mid = n / 2;
    std::nth_element(tree_.begin(), tree_.begin() + static_cast<std::ptrdiff_t>(mid), tree_.end(),
                     [](const Entry& a, const Entry& b) { return a.at[0] < b.at[0]; });
    inParallel([&] { build(0, mid, 1); }, [&] { build(mid + 1, n, 1); });
}

void VertexIndex::build(std::size_t begin, std::size_t end, int axis) {
    while (end - begin > 1) {
        const std::size_t mid = begin + (end - begin) / 2;
        std::nth_element(tree_.begin() + static_cast<std::ptrdiff_t>(begin),
                         tree_.begin() + static_cast<std::ptrdiff_t>(mid),
                         tree_.begin() + static_cast<std::ptrdiff_t>(end),
                         [axis](const Entry& a, const Entry& b) { return a.at[axis] < b.at[axis]; });
        const int next = (axis + 1) % 3;
        build(begin, mid, next);
        begin = mid + 1;
        axis = next;
    }
}

std::vector<int32_t> VertexIndex::exactAll(const std::vector<Vector3>& queries) const {
    struct Query {
        Key key;
        uint32_t number;
    };
    std::vector<Query> sortedQueries;
    sortedQueries.reserve(queries.size());
    for (std::size_t i = 0; i < queries.size(); ++i)
        if (!hasNaN(queries[i])) sortedQueries.push_back({keyOf(queries[i]), static_cast<uint32_t>(i)});
    sortInParallel(sortedQueries.begin(), sortedQueries.end(),
                   [](const Query& a, const Query& b) { return a.key < b.key; });

    std::vector<int32_t> found(queries.size(), -1);
    auto point = sorted_.begin();
    for (const Query& q : sortedQueries) {
        while (point != sorted_.end() && point->key < q.key) ++point;
        if (point == sorted_.end()) break;
        if (point->key == q.key) found[q.number] = point->point;
    }
    return found;
}

int32_t VertexIndex::nearest(const Vector3& p) const {
    if (!isFinite(p) || tree_.empty()) return -1;
    double best = std::numeric_limits<double>::infinity();
    int32_t bestPoint = -1;
    search(0, tree_.size(), 0, {p.x, p.y, p.z}, best, bestPoint);
    return bestPoint;
}

void VertexIndex::search(std::size_t begin, std::size_t end, int axis, const std::array<float, 3>& p, double& best,
                         int32_t& bestPoint) const {
    while (begin < end) {
        const std::size_t mid = begin + (end - begin) / 2;
        const Entry& e = tree_[mid];
        double d = 0;
        for (int k = 0; k < 3; ++k) {
            const double diff = static_cast<double>(p[k]) - static_cast<double>(e.at[k]);
            d += diff * diff;
        }
        if (d < best || (d == best && e.point < bestPoint)) {
            best = d;
            bestPoint = e.point;
        }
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
