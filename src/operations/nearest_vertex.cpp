#include "operations/nearest_vertex.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "runtime/bulk_array.h"
#include "runtime/in_parallel.h"

namespace qmc {
namespace {

float folded(float f) { return f == 0 ? 0.0f : f; }  // -0 and 0 are the same position

bool hasNaN(const Vector3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
bool isFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Ranges of this many points are not split further: a short scan costs less
// than the levels of tree it saves.
constexpr std::size_t kLeaf = 8;

// The key of a position: the bits of x and y packed, so that two keys
// compare in two steps, then those of z.
template <class Entry>
uint64_t xyOf(const Entry& e) {
    return static_cast<uint64_t>(std::bit_cast<uint32_t>(e.at[0])) << 32 | std::bit_cast<uint32_t>(e.at[1]);
}
template <class Entry>
bool keyLess(const Entry& a, const Entry& b) {
    const uint64_t x = xyOf(a), y = xyOf(b);
    return x != y ? x < y : std::bit_cast<uint32_t>(a.at[2]) < std::bit_cast<uint32_t>(b.at[2]);
}
template <class Entry>
bool sameKey(const Entry& a, const Entry& b) {
    return xyOf(a) == xyOf(b) && std::bit_cast<uint32_t>(a.at[2]) == std::bit_cast<uint32_t>(b.at[2]);
}

}  // namespace

VertexIndex::Entry VertexIndex::entryOf(const Vector3& v, int32_t point) {
    return {{folded(v.x), folded(v.y), folded(v.z)}, point};
}

VertexIndex::VertexIndex(const std::vector<Vector3>& points) : points_(points) {
    const std::size_t n = points.size();
    // Every array here is fresh memory, and on a million points a page fault
    // per 4 KB costs more than the sort: all of them come in large pages.
    reserveLarge(lowest_, n);
    lowest_.resize(n);
    reserveLarge(sorted_, n);
    for (std::size_t i = 0; i < n; ++i) {
        if (hasNaN(points[i]))
            lowest_[i] = -1;  // NaN is nowhere
        else
            sorted_.push_back(entryOf(points[i], static_cast<int32_t>(i)));
    }
    auto less = [](const Entry& a, const Entry& b) { return sameKey(a, b) ? a.point < b.point : keyLess(a, b); };
    const auto end = sorted_.end();
    const auto middle = sorted_.size() < kSortOnTwoThreadsFrom ? end : sorted_.begin() + (end - sorted_.begin()) / 2;
    if (middle == end)
        std::sort(sorted_.begin(), end, less);
    else
        inParallel([&] { std::sort(sorted_.begin(), middle, less); }, [&] { std::sort(middle, end, less); });
    // The halves sorted on two threads are merged back into place in the
    // pass that keeps each position once, with the lowest-numbered point at
    // it: only the first half is copied out, and what is written never
    // passes what is still to be read of the second.
    std::vector<Entry> firstHalf;
    reserveLarge(firstHalf, static_cast<std::size_t>(middle - sorted_.begin()));
    firstHalf.assign(sorted_.begin(), middle);
    auto kept = sorted_.begin();
    auto keep = [&](const Entry& e) {
        if (kept == sorted_.begin() || !sameKey(kept[-1], e)) *kept++ = e;
        lowest_[static_cast<std::size_t>(e.point)] = kept[-1].point;
    };
    auto first = firstHalf.cbegin();
    auto second = middle;
    while (first != firstHalf.cend() && second != end) keep(less(*second, *first) ? *second++ : *first++);
    for (; first != firstHalf.cend(); ++first) keep(*first);
    for (; second != end; ++second) keep(*second);
    sorted_.erase(kept, end);
}

std::vector<int32_t> VertexIndex::exactAll(const std::vector<Vector3>& queries) const {
    if (prepared_) throw std::logic_error("VertexIndex::exactAll after prepareNearest");
    std::vector<int32_t> found;
    reserveLarge(found, queries.size());
    found.resize(queries.size(), -1);
    std::vector<Entry> sortedQueries;  // point: the query's number
    for (std::size_t i = 0; i < queries.size(); ++i) {
        if (hasNaN(queries[i])) continue;
        const Entry q = entryOf(queries[i], static_cast<int32_t>(i));
        if (i < points_.size() && sameKey(q, entryOf(points_[i], 0)))
            found[i] = lowest_[i];
        else
            appendLarge(sortedQueries, q);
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

namespace {

// Squared length of a difference, for points and for the gaps between a
// point and a box alike.
double squaredLength(double dx, double dy, double dz) { return dx * dx + dy * dy + dz * dz; }

// Asks for the memory at p ahead of its use; only a hint.
void prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

}  // namespace

void VertexIndex::prepareNearest() {
    if (prepared_) return;
    prepared_ = true;
    tree_ = std::move(sorted_);
    tree_.erase(std::remove_if(tree_.begin(), tree_.end(),
                               [](const Entry& e) {
                                   return !std::isfinite(e.at[0]) || !std::isfinite(e.at[1]) || !std::isfinite(e.at[2]);
                               }),
                tree_.end());
    const std::size_t n = tree_.size();
    if (n == 0) return;
    static std::atomic<uint64_t> indexes{0};
    id_ = ++indexes;
    // The first side of a range is never the smaller one, so the chain of
    // first sides reaches the highest subtree number.
    std::size_t last = 1;
    for (std::size_t size = n; size > kLeaf; size /= 2) last *= 2;
    reserveLarge(boxes_, 2 * last);
    boxes_.resize(2 * last);
    const Box all = boxOf(0, n);
    for (int k = 0; k < 3; ++k) centre_[k] = (static_cast<double>(all.low[k]) + all.high[k]) / 2;
    reach_ = std::sqrt(squaredLength(static_cast<double>(all.high[0]) - all.low[0],
                                     static_cast<double>(all.high[1]) - all.low[1],
                                     static_cast<double>(all.high[2]) - all.low[2])) /
             2;
    if (n < kTreeOnTwoThreadsFrom) {
        build(1, 0, n, 0);
        return;
    }
    // The two sides of the root are built on two threads: the same tree as
    // one thread builds.
    const std::size_t mid = split(0, n, 0);
    inParallel([&] { build(2, 0, mid, 1); }, [&] { build(3, mid + 1, n, 1); });
    join(1, mid);
}

VertexIndex::Box VertexIndex::boxOf(std::size_t begin, std::size_t end) const {
    constexpr float inf = std::numeric_limits<float>::infinity();
    Box box{{inf, inf, inf}, {-inf, -inf, -inf}, 0};
    for (std::size_t i = begin; i < end; ++i) {
        for (int k = 0; k < 3; ++k) {
            box.low[k] = std::min(box.low[k], tree_[i].at[k]);
            box.high[k] = std::max(box.high[k], tree_[i].at[k]);
        }
    }
    return box;
}

double VertexIndex::fromCentre(const Entry& e) const {
    return squaredLength(e.at[0] - centre_[0], e.at[1] - centre_[1], e.at[2] - centre_[2]);
}

namespace {

// Moves the nodes of [first, last) whose coordinate on axis is below pivot
// (with orEqual: not above it) in front of the others; returns where the
// others start. It swaps whether or not the node goes to the front, so
// nothing branches on the coordinates: on a million points the mispredicted
// branches of std::nth_element's partition cost more than the comparisons.
template <bool orEqual, class Node>
Node* partitionBelow(Node* first, Node* last, int axis, float pivot) {
    Node* write = first;
    for (Node* read = first; read != last; ++read) {
        const Node node = *read;
        const bool below = orEqual ? !(pivot < node.at[axis]) : node.at[axis] < pivot;
        *read = *write;
        *write = node;
        write += below;
    }
    return write;
}

// std::nth_element by the coordinate on axis, by the partition above. The
// median of three picks the pivot; should a range shrink too slowly (input
// made to defeat that choice), std::nth_element finishes the job, so the
// time stays n log n whatever the points.
template <class Node>
void selectNth(Node* first, Node* nth, Node* last, int axis) {
    auto less = [axis](const Node& a, const Node& b) { return a.at[axis] < b.at[axis]; };
    for (int rounds = 2 * std::bit_width(static_cast<std::size_t>(last - first)); last - first > 16; --rounds) {
        if (rounds == 0) return std::nth_element(first, nth, last, less);
        const float a = first->at[axis], b = first[(last - first) / 2].at[axis], c = last[-1].at[axis];
        const float pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        Node* const above = partitionBelow<false>(first, last, axis, pivot);
        if (nth < above) {
            last = above;  // the pivot's own node is not below it: the range shrinks
        } else if (above != first) {
            first = above;
        } else {
            // Nothing is below the pivot: the nodes at it go first, at least its own.
            Node* const beyond = partitionBelow<true>(first, last, axis, pivot);
            if (nth < beyond) return;
            first = beyond;
        }
    }
    std::sort(first, last, less);
}

}  // namespace

std::size_t VertexIndex::split(std::size_t begin, std::size_t end, int axis) {
    const std::size_t mid = begin + (end - begin) / 2;
    selectNth(tree_.data() + begin, tree_.data() + mid, tree_.data() + end, axis);
    return mid;
}

void VertexIndex::build(std::size_t node, std::size_t begin, std::size_t end, int axis) {
    if (end - begin <= kLeaf) {
        Box& box = boxes_[node] = boxOf(begin, end);
        box.inner = std::numeric_limits<double>::infinity();
        for (std::size_t i = begin; i < end; ++i) box.inner = std::min(box.inner, fromCentre(tree_[i]));
        return;
    }
    const std::size_t mid = split(begin, end, axis);
    build(2 * node, begin, mid, (axis + 1) % 3);
    build(2 * node + 1, mid + 1, end, (axis + 1) % 3);
    join(node, mid);
}

void VertexIndex::join(std::size_t node, std::size_t mid) {
    const Box &first = boxes_[2 * node], &second = boxes_[2 * node + 1];
    const Entry& e = tree_[mid];
    Box& box = boxes_[node];
    for (int k = 0; k < 3; ++k) {
        box.low[k] = std::min({first.low[k], second.low[k], e.at[k]});
        box.high[k] = std::max({first.high[k], second.high[k], e.at[k]});
    }
    box.inner = std::min({first.inner, second.inner, fromCentre(e)});
}

// One search: the query, and the nearest point so far.
struct VertexIndex::Query {
    Query(const Vector3& p, const double (&centre)[3], double reach)
        : at{p.x, p.y, p.z}, offset{p.x - centre[0], p.y - centre[1], p.z - centre[2]} {
        offsetSquared = squaredLength(offset[0], offset[1], offset[2]);
        // Every length squared in the bound through the centre, and the
        // distance of any point, is below (reach + |q - c|)^2.
        const double most = reach + std::sqrt(offsetSquared);
        slack = most * most * 0x1p-40;
        looseFrom = reach * reach / 64;
    }

    float at[3];
    double offset[3];  // from the centre
    double offsetSquared;
    double slack;  // what rounding may take from a bound through the centre, and much more
    double looseFrom;
    double distance = std::numeric_limits<double>::infinity();
    int32_t point = -1;
    // Nearer to the centre than to the nearest point so far: then the bound
    // through the centre is worth its cost.
    bool hollow = false;
    // The nearest point so far is far away for the size of the source: the
    // plane through a point says little about which side is nearer.
    bool loose = false;

    void consider(const Entry& e) {
        const double d = squaredLength(static_cast<double>(at[0]) - static_cast<double>(e.at[0]),
                                       static_cast<double>(at[1]) - static_cast<double>(e.at[1]),
                                       static_cast<double>(at[2]) - static_cast<double>(e.at[2]));
        if (d < distance || (d == distance && e.point < point)) {
            distance = d;
            point = e.point;
        }
    }

    // No point in the box is nearer than this. Two bounds, the larger wins:
    //  - the gap to the box, summed as consider() sums: each term is no
    //    larger than the same term for a point inside (rounding keeps the
    //    order), so neither is the sum. It is lowered a little still, in case
    //    a compiler fuses multiply and add in one sum and not the other.
    //  - through the centre c: |p - q|^2 = |p - c|^2 - 2 (p - c).(q - c) +
    //    |q - c|^2, with |p - c|^2 no less than the box's inner and the dot
    //    product no more than at the box's farthest corner along q - c. It
    //    sees what the gap cannot: a query near the middle of a hollow source
    //    is about as far from every box as from its nearest point, but a box
    //    is farther when it lies away from the query's side of the centre. It
    //    is worked out from rounded values, and lowered by far more than
    //    rounding can add.
    double bound(const Box& b, const double (&centre)[3]) const {
        double gap[3];
        for (int k = 0; k < 3; ++k) {
            gap[k] = at[k] < b.low[k]    ? static_cast<double>(b.low[k]) - static_cast<double>(at[k])
                     : at[k] > b.high[k] ? static_cast<double>(at[k]) - static_cast<double>(b.high[k])
                                         : 0.0;
        }
        const double toBox = squaredLength(gap[0], gap[1], gap[2]) * (1 - 0x1p-40);
        if (!hollow || toBox > distance) return toBox;
        return std::max(toBox, throughCentre(b, centre));
    }
    double throughCentre(const Box& b, const double (&centre)[3]) const {
        double corner = 0;
        for (int k = 0; k < 3; ++k) corner += ((offset[k] < 0 ? b.low[k] : b.high[k]) - centre[k]) * offset[k];
        return b.inner - 2 * corner + offsetSquared - slack;
    }
};

int32_t VertexIndex::nearest(const Vector3& p) const {
    if (!isFinite(p) || tree_.empty()) return -1;
    // A target collapsed to one point (an import percentage of 0) asks the
    // same question over and over, and from the middle of a hollow source
    // each answer costs a look at nearly every point: each thread keeps its
    // last answer, for this index only.
    thread_local struct {
        uint64_t index = 0;
        Vector3 at;
        int32_t point = -1;
    } last;
    if (last.index == id_ && last.at == p) return last.point;
    Query q(p, centre_, reach_);
    search(1, 0, tree_.size(), 0, q);
    last = {id_, p, q.point};
    return q.point;
}

void VertexIndex::search(std::size_t node, std::size_t begin, std::size_t end, int axis, Query& q) const {
    while (end - begin > kLeaf) {
        const std::size_t mid = begin + (end - begin) / 2;
        // Both sides' middle points and boxes are on their way from memory
        // while this one is measured: on a big mesh each level waits for them.
        prefetch(&tree_[begin + (mid - begin) / 2]);
        prefetch(&tree_[mid + 1 + (end - mid - 1) / 2]);
        prefetch(&boxes_[2 * node]);
        const Entry& e = tree_[mid];
        q.consider(e);
        const double planeDiff = static_cast<double>(q.at[axis]) - static_cast<double>(e.at[axis]);
        // The side that may hold the nearer points first, the other only
        // when it may hold a point as near (ties count, since a lower number
        // wins them). Near the query the plane tells the sides apart at once,
        // and the box is looked at only when the plane cannot skip the far
        // side; with nothing near, both boxes are weighed.
        std::size_t side = planeDiff < 0 ? 0 : 1;
        double bounds[2] = {0, 0};
        bounds[side ^ 1] = planeDiff * planeDiff;
        if (q.loose) {
            for (std::size_t s = 0; s < 2; ++s) bounds[s] = std::max(bounds[s], q.bound(boxes_[2 * node + s], centre_));
            if (bounds[side ^ 1] < bounds[side]) side ^= 1;
        }
        const int next = (axis + 1) % 3;
        if (bounds[side] <= q.distance) {
            if (side == 0)
                search(2 * node, begin, mid, next, q);
            else
                search(2 * node + 1, mid + 1, end, next, q);
        }
        side ^= 1;
        if (bounds[side] > q.distance || (!q.loose && q.bound(boxes_[2 * node + side], centre_) > q.distance)) return;
        node = 2 * node + side;
        if (side == 0)
            end = mid;
        else
            begin = mid + 1;
        axis = next;
    }
    for (std::size_t i = begin; i < end; ++i) q.consider(tree_[i]);  // a leaf: its points in no order
    q.hollow = q.offsetSquared < q.distance;
    q.loose = q.distance > q.looseFrom;
}

}  // namespace qmc
