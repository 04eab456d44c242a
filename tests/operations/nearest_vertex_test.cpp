#include "operations/nearest_vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace qmc {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kMax = std::numeric_limits<float>::max();
constexpr float kTiny = std::numeric_limits<float>::denorm_min();

// Lowest-numbered finite point at the smallest distance, by comparing every
// pair, or -1.
int32_t nearestByScan(const std::vector<Vector3>& points, const Vector3& a) {
    int32_t best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Vector3& b = points[i];
        if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.z)) continue;
        const double d = (double(a.x) - b.x) * (double(a.x) - b.x) + (double(a.y) - b.y) * (double(a.y) - b.y) +
                         (double(a.z) - b.z) * (double(a.z) - b.z);
        if (d < bestDistance) {
            bestDistance = d;
            best = int32_t(i);
        }
    }
    return best;
}

// Coordinates at the ends of what a float holds, where a difference worked
// out in float overflows, and the smallest ones, where it rounds. Points that
// are not finite are nowhere, and a query that is not finite has no nearest.
// The second source lies wholly at one end, so that from the other end every
// point is farther than a float holds.
TEST(VertexIndex, NearestAtTheEndsOfTheFloatRange) {
    const std::vector<float> all = {-kMax, -3e38f, -1e38f, -1, -kTiny, 0, kTiny, 1, 1e38f, 3e38f, kMax};
    const std::vector<float> farEnd = {1e38f, 3e38f, kMax};
    const float between[] = {-kMax, -2e38f, -0.5f, 0, 2 * kTiny, 0.5f, 2e38f, kMax};
    std::vector<Vector3> queries = {{kNaN, 0, 0}, {0, kInf, 0}, {0, 0, -kInf}};
    for (const float x : between)
        for (const float y : between)
            for (const float z : between) queries.push_back({x, y, z});
    for (const std::vector<float>* xs : {&all, &farEnd}) {
        std::vector<Vector3> points = {{kNaN, 0, 0}, {kInf, 0, 0}, {0, -kInf, 0}};
        for (const float x : *xs)
            for (const float y : all)
                for (const float z : all) points.push_back({x, y, z});
        VertexIndex index(points);
        index.prepareNearest();
        for (const Vector3& q : queries) {
            SCOPED_TRACE(::testing::Message() << points.size() << " points, query " << q.x << " " << q.y << " " << q.z);
            ASSERT_EQ(index.nearest(q), nearestByScan(points, q));
        }
    }
}

// nearest() keeps its last answer: never one of another index, not even of
// an index built where an earlier one was.
TEST(VertexIndex, EachIndexAnswersForItsOwnPoints) {
    for (int round = 0; round < 4; ++round) {
        const std::vector<Vector3> points =
            round % 2 == 0 ? std::vector<Vector3>{{9, 9, 9}, {0, 0, 1}} : std::vector<Vector3>{{0, 0, 1}, {9, 9, 9}};
        VertexIndex index(points);
        index.prepareNearest();
        for (int again = 0; again < 2; ++again) EXPECT_EQ(index.nearest({0, 0, 0}), round % 2 == 0 ? 1 : 0);
    }
}

TEST(VertexIndex, NothingToFind) {
    for (const std::vector<Vector3>& points :
         {std::vector<Vector3>{}, std::vector<Vector3>{{kNaN, 0, 0}, {0, kInf, 0}, {0, 0, -kInf}}}) {
        VertexIndex index(points);
        index.prepareNearest();
        EXPECT_EQ(index.nearest({0, 0, 0}), -1);
    }
}

// The tree is built in the array the exact lookups walk: once it is there,
// an exact lookup would find nothing, and is refused instead.
TEST(VertexIndex, ExactLookupsComeBeforeTheTree) {
    const std::vector<Vector3> points = {{1, 2, 3}, {1, 2, 3}, {-0.0f, 0, 0}};
    VertexIndex index(points);
    EXPECT_EQ(index.exactAll({{1, 2, 3}, {0, 0, 0}, {4, 4, 4}}), (std::vector<int32_t>{0, 2, -1}));
    index.prepareNearest();
    EXPECT_EQ(index.nearest({1, 2, 3.5f}), 0);
    EXPECT_THROW(index.exactAll({{1, 2, 3}}), std::logic_error);
}

}  // namespace
}  // namespace qmc
