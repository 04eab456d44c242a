/*
 * Tests Scale, which keeps the percentage text as typed and the factor read from it once. Tests
 * checkScale, which throws MeshError with the path for a fatal percentage and sends a warning
 * through the feedback object for one that reads as zero.
 */
#include "model/scale.h"

#include <gtest/gtest.h>

#include "model/mesh_error.h"
#include "support/recording_feedback.h"

namespace qmc {
namespace {

TEST(Scale, ReadsThePercentageOnceAndKeepsTheText) {
    struct Case {
        const char* text;
        float factor;
        bool leaves;
    };
    // The factor is the read number over 100: "1e3" gives 10, and "&H64" reads as 100 and gives 1.
    // Of these rows, only the text "100" itself leaves positions untouched; "100.0" and "100 " do
    // not.
    const Case cases[] = {
        {"100", 1, true},    {"100.0", 1, false}, {"100 ", 1, false}, {"50", 0.5f, false}, {"1e3", 10, false},
        {"-100", -1, false}, {"abc", 0, false},   {"", 0, false},     {"&H64", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Scale scale(c.text);
        EXPECT_EQ(scale.text(), c.text);
        EXPECT_EQ(scale.factor(), c.factor);
        EXPECT_EQ(scale.leavesPositions(), c.leaves);
    }
    EXPECT_EQ(Scale().text(), "100");
    EXPECT_TRUE(Scale().leavesPositions());
}

TEST(Scale, CheckQuotesTheTextAsTyped) {
    MeshRecord mesh;
    // The coordinate 1000 in the first vertex is the one the second failure names.
    mesh.positionVertices = {{1000, -2, 3}, {0, 0, 0}};
    struct Case {
        const char* text;
        const char* failure;  // nullptr: no failure
        const char* warning;  // nullptr: no warning
    };
    // 1e400 is out of range as a number. 1e38 percent is a factor of 1e36, which turns 1000 into
    // 1e39, too large for a float. "0.0" and "none" both read as 0 and are quoted as typed.
    const Case cases[] = {
        {"1e400", "m.obj: the percentage 1e400 is too large", nullptr},
        {"1e38", "m.obj: the percentage 1e38 makes the coordinate 1000 too large for its field", nullptr},
        {"0.0", nullptr, "the percentage \"0.0\" is 0 as a number: every position becomes 0"},
        {"none", nullptr, "the percentage \"none\" is 0 as a number: every position becomes 0"},
        {"250", nullptr, nullptr},
        {"100", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::RecordingFeedback feedback;
        // A failure must come as MeshError, and a case with no failure must return normally.
        try {
            checkScale(mesh, Scale(c.text), "m.obj", feedback);
            EXPECT_EQ(c.failure, nullptr);
        } catch (const MeshError& e) {
            ASSERT_NE(c.failure, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.failure);
        }
        if (c.warning)
            EXPECT_EQ(feedback.warnings, std::vector<std::string>{c.warning});
        else
            EXPECT_TRUE(feedback.warnings.empty());
    }
}

}  // namespace
}  // namespace qmc
