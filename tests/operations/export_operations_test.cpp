#include "operations/export_operations.h"

#include <gtest/gtest.h>

#include "formats/ams/ams_reader.h"
#include "model/mesh_error.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

TEST(ReportCounts, FiveLinesInOrder) {
    MeshRecord m = test::generateCharacter({2, 3, 1, true});
    test::RecordingFeedback feedback;
    reportCounts(m, feedback);
    const std::vector<std::string> expected = {"Vertices: 12", "Polygons: 12", "Materials: 3", "Bone Names: 12", "Bone Weights: 12"};
    EXPECT_EQ(feedback.lines, expected);
}

TEST(ScalePositions, PercentTexts) {
    struct Case {
        const char* percent;
        float factor;
    };
    const Case cases[] = {{"100", 1}, {"100.0", 1}, {"100 ", 1}, {"50", 0.5f}, {"", 0}, {"abc", 0}, {"-100", -1}, {"200", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        MeshRecord m;
        m.positionVertices = {{1.5f, -2, 4}};
        m.normalVertices = {{0, 1, 0}};
        scalePositions(m, c.percent);
        EXPECT_EQ(m.positionVertices[0], (Vector3{1.5f * c.factor, -2 * c.factor, 4 * c.factor}));
        EXPECT_EQ(m.normalVertices[0], (Vector3{0, 1, 0}));
    }
}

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

}  // namespace
}  // namespace qmc
