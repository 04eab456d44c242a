#include "operations/nearest_vertex.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace qmc {
namespace {

uint32_t bitsOf(float f) {
    if (f == 0) f = 0;  // -0 and 0 are the same position
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

std::array<uint32_t, 3> keyOf(const Vector3& v) { return {bitsOf(v.x), bitsOf(v.y), bitsOf(v.z)}; }

bool hasNaN(const Vector3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

VertexIndex::VertexIndex(const std::vector<Vector3>& points) {
    sorted_.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector3& v = points[i];
        if (hasNaN(v)) continue;  // NaN is at no position
        sorted_.push_back({keyOf(v), {v.x, v.y, v.z}, static_cast<int32_t>(i)});
    }
    std::sort(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) {
        return a.key != b.key ? a.key < b.key : a.point < b.point;
    });
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end(), [](const Entry& a, const Entry& b) { return a.key == b.key; }),
                  sorted_.end());

    tree_.reserve(sorted_.size());
    for (const Entry& e : sorted_)
        if (std::isfinite(e.at[0]) && std::isfinite(e.at[1]) && std::isfinite(e.at[2])) tree_.push_back(e);
    build(0, tree_.size(), 0);
}

void VertexIndex::build(std::size_t begin, std::size_t end, int axis) {
    while (end - begin > 1) {
        const std::size_t mid = begin + (end - begin) / 2;
        std::nth_element(tree_.begin() + static_cast<std::ptrdiff_t>(begin), tree_.begin() + static_cast<std::ptrdiff_t>(mid),
                         tree_.begin() + static_cast<std::ptrdiff_t>(end),
                         [axis](const Entry& a, const Entry& b) { return a.at[axis] < b.at[axis]; });
        const int next = (axis + 1) % 3;
        build(begin, mid, next);
        begin = mid + 1;
        axis = next;
    }
}

int32_t VertexIndex::exact(const Vector3& p) const {
    if (hasNaN(p)) return -1;
    const auto key = keyOf(p);
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), key, [](const Entry& e, const std::array<uint32_t, 3>& k) { return e.key < k; });
    return it != sorted_.end() && it->key == key ? it->point : -1;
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
