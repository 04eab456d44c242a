/*
 * Tests the export operations. reportCounts writes five count lines. scalePositions multiplies
 * positions, but not normals, by a Scale read from percent text. convertToAMS and convertToWMS
 * read one mesh format and write the other next to the input, with the same stem and a lowercase
 * extension. They report "<path> written" followed by the count lines, throw MeshError on input of
 * the wrong kind or on a missing file, and write no output in that case.
 */
#include "operations/export_operations.h"

#include <gtest/gtest.h>

#include "formats/ams/ams_reader.h"
#include "formats/ams/ams_writer.h"
#include "formats/wms/wms_reader.h"
#include "model/mesh_error.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

// The lines come in the fixed order vertices, polygons, materials, bone names and bone weights.
TEST(ReportCounts, FiveLinesInOrder) {
    MeshRecord m = test::generateCharacter({2, 3, 1, true});
    test::RecordingFeedback feedback;
    reportCounts(m, feedback);
    const std::vector<std::string> expected = {"Vertices: 12", "Polygons: 12", "Materials: 3", "Bone Names: 12",
                                               "Bone Weights: 12"};
    EXPECT_EQ(feedback.lines, expected);
}

// The percent text allows a trailing space and a minus sign. Empty or non-numeric text gives
// factor 0, which collapses every position to the origin. The normal must stay exactly as it was.
TEST(ScalePositions, PercentTexts) {
    struct Case {
        const char* percent;
        float factor;
    };
    const Case cases[] = {{"100", 1}, {"100.0", 1}, {"100 ", 1},  {"50", 0.5f},
                          {"", 0},    {"abc", 0},   {"-100", -1}, {"200", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        MeshRecord m;
        m.positionVertices = {{1.5f, -2, 4}};
        m.normalVertices = {{0, 1, 0}};
        scalePositions(m, Scale(c.percent));
        EXPECT_EQ(m.positionVertices[0], (Vector3{1.5f * c.factor, -2 * c.factor, 4 * c.factor}));
        EXPECT_EQ(m.normalVertices[0], (Vector3{0, 1, 0}));
    }
}

// Only the file's own extension is replaced, so the dot in the directory name "my.meshes" is left
// alone. The count lines are the last five lines of feedback, and at least one other line comes
// before them.
TEST(ConvertToAMS, WritesBesideTheInputAndReportsCounts) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "my.meshes");
    const std::string input = dir.file("my.meshes/Car.WMS");
    const MeshRecord mesh = test::generateCharacter({3, 4, 2, true});
    test::writeWMSFile(input, mesh);
    test::RecordingFeedback feedback;
    const std::string written = convertToAMS(input, feedback);
    EXPECT_EQ(written, dir.file("my.meshes/Car.ams"));
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_EQ(feedback.messages[0], written + " written");
    ASSERT_GE(feedback.lines.size(), 6u);
    EXPECT_EQ(feedback.lines[feedback.lines.size() - 5], "Vertices: 20");
    EXPECT_EQ(feedback.lines.back(), "Bone Weights: 20");
    const MeshRecord back = readAMS(written, feedback);
    EXPECT_EQ(back.positionVertices, mesh.positionVertices);
    EXPECT_EQ(back.boneNames, mesh.boneNames);
}

TEST(ConvertToAMS, RefusesWhatIsNotABinaryMesh) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    test::writeBytes(dir.file("a.ams"), "x");
    EXPECT_THROW(convertToAMS(dir.file("a.ams"), feedback), MeshError);
    EXPECT_THROW(convertToAMS(dir.file("missing.wms"), feedback), MeshError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.ams"));
}

// Over 200000 vertices do not fit in 16-bit indices. Comparing the last triangle checks that the
// high vertex numbers survive the round trip.
TEST(ConvertToAMS, LargeMeshHasNoSixteenBitLimit) {
    test::TempDir dir;
    const MeshRecord mesh = test::generateCharacter({200, 1000, 9, false});  // 201 201 vertices
    ASSERT_GT(mesh.numPositionVertices(), 200000);
    test::writeWMSFile(dir.file("big.wms"), mesh);
    SilentFeedback quiet;
    convertToAMS(dir.file("big.wms"), quiet);
    const MeshRecord back = readAMS(dir.file("big.ams"), quiet);
    EXPECT_EQ(back.numPositionVertices(), mesh.numPositionVertices());
    EXPECT_EQ(back.numTriangles(), mesh.numTriangles());
    EXPECT_EQ(back.triangles.back(), mesh.triangles.back());
}

// Meshes bigger than the writer's buffer go through its other path: their
// big arrays straight to the file.
TEST(ConvertToWMS, WritesTheWholeMeshBesideTheInputAtAnySize) {
    struct Case {
        const char* name;
        test::GeneratorOptions options;
    };
    const Case cases[] = {{"a small mesh", {3, 4, 2, true}}, {"201 201 vertices", {200, 1000, 9, true}}};
    // Each case gets a fresh directory. After converting, the input file's bytes must be
    // unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::filesystem::create_directory(dir.path() / "my.meshes");
        const std::string input = dir.file("my.meshes/Car.AMS");
        MeshRecord mesh = test::generateCharacter(c.options);
        SilentFeedback quiet;
        writeAMS(input, mesh, quiet);
        const std::string text = test::readBytes(input);
        test::RecordingFeedback feedback;
        const std::string written = convertToWMS(input, feedback);
        EXPECT_EQ(written, dir.file("my.meshes/Car.wms"));
        EXPECT_EQ(feedback.messages, std::vector<std::string>{written + " written"});
        ASSERT_GE(feedback.lines.size(), 5u);
        EXPECT_EQ(feedback.lines[feedback.lines.size() - 5], "Vertices: " + std::to_string(mesh.numPositionVertices()));
        // The WMS read back carries a mesh name taken from the file stem "Car", so the expected
        // record is given that name before the comparison.
        mesh.meshName = "Car";
        EXPECT_EQ(readWMS(written, quiet), mesh);
        EXPECT_EQ(test::readBytes(input), text);
    }
}

// A WMS file passed to convertToWMS throws, as does a missing file. No "written" message is
// produced.
TEST(ConvertToWMS, RefusesWhatIsNotATextMesh) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    test::writeWMSFile(dir.file("a.wms"), test::generateCharacter({}));
    EXPECT_THROW(convertToWMS(dir.file("a.wms"), feedback), MeshError);
    EXPECT_THROW(convertToWMS(dir.file("missing.ams"), feedback), MeshError);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing.wms"));
    EXPECT_TRUE(feedback.messages.empty());
}

}  // namespace
}  // namespace qmc
