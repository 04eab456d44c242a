/*
 * Tests alignmentWarning, which compares the extent of an edited mesh's positions with that of a
 * bone source. Given the import percentage, it warns when the sizes differ by more than a factor
 * of two or when the two extents overlap too little. The cases use cubes from cube(), so extents,
 * shifts and overlaps are easy to work out by hand. Only finite positions count. An empty source,
 * or a target with no finite positions or with all of them at one point, gives no warning.
 */
#include "operations/mesh_alignment.h"

#include <gtest/gtest.h>

#include <limits>

namespace qmc {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The corners of a box from (-1, -1, -1) to (1, 1, 1), scaled, then moved.
std::vector<Vector3> cube(float scale, Vector3 shift = {}) {
    std::vector<Vector3> corners;
    // Emits the eight corners, with x changing slowest and z fastest.
    for (const float x : {-1.0f, 1.0f})
        for (const float y : {-1.0f, 1.0f})
            for (const float z : {-1.0f, 1.0f})
                corners.push_back({x * scale + shift.x, y * scale + shift.y, z * scale + shift.z});
    return corners;
}

TEST(AlignmentWarning, SizeAndPlaceAgainstTheSource) {
    const std::vector<Vector3> source = cube(1);
    const std::vector<Vector3> flat = {{-1, -1, 0}, {1, 1, 0}};
    std::vector<Vector3> withNonFinite = cube(1);
    withNonFinite.push_back({kNaN, 0, 0});
    withNonFinite.push_back({0, 0, -kInf});
    struct Case {
        const char* name;
        std::vector<Vector3> source, target;
        const char* percent;
        const char* warning;  // nullptr: none
    };
    // The cube's width is 2, so a shift of 0.8 leaves 1.2 shared (60%) and a shift of 1.2 leaves
    // 0.8 (40%). Shifting 0.6 on two axes leaves 0.7 on each, and 0.7 x 0.7 gives the 49%
    // reported, so overlap multiplies across axes. The ratio is printed to one decimal (1 / 0.45
    // gives 2.2). The percent in the text is the one passed in. A flat mesh of zero thickness
    // still counts as overlapping when it lies inside.
    const Case cases[] = {
        {"the same", source, cube(1), "100", nullptr},
        {"half the size", source, cube(0.5f), "50", nullptr},
        {"under half", source, cube(0.45f), "45",
         "The edited mesh is 2.2 times smaller than the bone source: check the import percentage (now 45)."},
        {"100 times smaller", source, cube(0.01f), "1",
         "The edited mesh is 100 times smaller than the bone source: check the import percentage (now 1)."},
        {"double the size", source, cube(2), "200", nullptr},
        {"over double", source, cube(2.5f), "250",
         "The edited mesh is 2.5 times the size of the bone source: check the import percentage (now 250)."},
        {"100 times the size", source, cube(100), "100",
         "The edited mesh is 100 times the size of the bone source: check the import percentage (now 100)."},
        {"moved by 40% of its width", source, cube(1, {0.8f, 0, 0}), "100", nullptr},
        {"moved by 60% of its width", source, cube(1, {1.2f, 0, 0}), "100",
         "The edited mesh and the bone source overlap by only 40%: check the import percentage (now 100), or whether "
         "the edited mesh was moved."},
        {"moved by 30% along two sides", source, cube(1, {0.6f, 0.6f, 0}), "100",
         "The edited mesh and the bone source overlap by only 49%: check the import percentage (now 100), or whether "
         "the edited mesh was moved."},
        {"side by side", source, cube(1, {2, 0, 0}), "100",
         "The edited mesh and the bone source do not overlap: check the import percentage (now 100), or whether the "
         "edited mesh was moved."},
        {"far away", source, cube(1, {0, -50, 0}), "100",
         "The edited mesh and the bone source do not overlap: check the import percentage (now 100), or whether the "
         "edited mesh was moved."},
        {"flat, inside", source, flat, "100", nullptr},
        {"flat, inside a flat source", flat, flat, "100", nullptr},
        {"flat, beside",
         source,
         {{-1, -1, 3}, {1, 1, 3}},
         "100",
         "The edited mesh and the bone source do not overlap: check the import percentage (now 100), or whether the "
         "edited mesh was moved."},
        {"positions that are not finite count for nothing", source, withNonFinite, "100", nullptr},
        {"no target positions", source, {}, "100", nullptr},
        {"no source positions", {}, cube(100), "100", nullptr},
        {"one target point", source, {{50, 50, 50}, {50, 50, 50}}, "100", nullptr},
        {"no finite target positions", source, {{kNaN, 0, 0}, {kInf, 1, 1}}, "100", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scale is built from the percentage text.
        const std::optional<std::string> warning = alignmentWarning(c.source, c.target, Scale(c.percent));
        // Without an expected text, any warning fails the test and is printed.
        if (c.warning)
            EXPECT_EQ(warning.value_or("(none)"), c.warning);
        else
            EXPECT_FALSE(warning) << *warning;
    }
}

}  // namespace
}  // namespace qmc
