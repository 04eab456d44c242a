#include "formats/ams/ams_writer.h"

#include <gtest/gtest.h>


#include <filesystem>

#include "model/mesh_error.h"
#include "support/comma_locale.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

// One of everything, with the values that exercise the layout rules.
MeshRecord smallMesh() {
    MeshRecord m;
    m.boneNames = {"A", "", "C"};
    m.boneWeights = {{{0, 1.0f}}, {{2, 0.5f}, {0, 0.25f}}};
    m.positionVertices = {{1.5f, -2.25f, 0}, {0.1f, 1e7f, -0.0f}};
    m.normalVertices = {{0, 1, 0}};
    m.textureVertexArrays = {{{{0.25f, 0.75f, 0}}}, {{{0.5f, 0.5f, 0}}}};
    m.textureTriangleArrays = {{{{{0, 0, 0}}}}, {{{{0, -1, 0}}}}};
    Triangle t1;
    t1.materialNr = -1;
    t1.positionVertexNr = {0, 1, 0};
    t1.normalVertexNr = {-1, -1, -1};
    Triangle t2;
    t2.materialNr = 0;
    t2.positionVertexNr = {1, 0, 1};
    t2.normalVertexNr = {4, 5, 6};
    t2.smoothingGroup = 3;
    m.triangles = {t1, t2};
    Material mat;
    mat.className = "Tarvokine::Material";
    mat.name = "Red Metal";
    mat.ambient = {0.1f, 0.2f, 0.3f, 1};
    mat.texture = "..\\texture\\dark.wood.png";
    mat.srcBlend = 4;
    mat.dstBlend = 5;
    mat.flags = 5;
    mat.power = 2.5f;
    mat.uRepeat = 1;
    mat.vRepeat = 1;
    m.materials = {mat};
    return m;
}

const char* const kSmallMeshText =
    "\r\n"
    "Tarvokine::MVFMesh object\r\n"
    "{\r\n"
    "\r\n"
    "\tboneName\r\n"
    "\t{\r\n"
    "\t\t0 = A\r\n"
    "\t\t2 = C\r\n"
    "\t}\r\n"
    "\r\n"
    "\tboneWeight\r\n"
    "\t{\r\n"
    "\r\n"
    "\t\t0\r\n"
    "\t\t{\r\n"
    "\t\t\t0 = 0 1\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t\t1\r\n"
    "\t\t{\r\n"
    "\t\t\t0 = 2 0.5\r\n"
    "\t\t\t1 = 0 0.25\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t}\r\n"
    "\r\n"
    "\tmaterial\r\n"
    "\t{\r\n"
    "\r\n"
    "\t\tTarvokine::Material 0\r\n"
    "\t\t{\r\n"
    "\t\t\tambient = 0.1 0.2 0.3 1\r\n"
    "\t\t\tbumpmap = \r\n"
    "\t\t\tdiffuse = 0 0 0 0\r\n"
    "\t\t\tdstBlend = 5\r\n"
    "\t\t\tname = Red Metal\r\n"
    "\t\t\tpower = 2.5\r\n"
    "\t\t\tspecular = 0 0 0 0\r\n"
    "\t\t\tsrcBlend = 4\r\n"
    "\t\t\ttexture = dark\r\n"
    "\t\t\ttype = 5\r\n"
    "\t\t\tuOffset = 0\r\n"
    "\t\t\tuRepeat = 1\r\n"
    "\t\t\tvOffset = 0\r\n"
    "\t\t\tvRepeat = 1\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t}\r\n"
    "\r\n"
    "\tnormalVertex\r\n"
    "\t{\r\n"
    "\t\t0 = 0 1 0\r\n"
    "\t}\r\n"
    "\r\n"
    "\tpositionVertex\r\n"
    "\t{\r\n"
    "\t\t0 = 1.5 -2.25 0\r\n"
    "\t\t1 = 0.1 1E+07 0\r\n"
    "\t}\r\n"
    "\r\n"
    "\ttextureTriangle\r\n"
    "\t{\r\n"
    "\r\n"
    "\t\t0\r\n"
    "\t\t{\r\n"
    "\t\t\t0 = 0 0 0\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t\t1\r\n"
    "\t\t{\r\n"
    "\t\t\t0 = 0 -1 0\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t}\r\n"
    "\r\n"
    "\ttextureVertex\r\n"
    "\t{\r\n"
    "\r\n"
    "\t\t0\r\n"
    "\t\t{\r\n"
    "\t\t\t0 = 0.25 0.75\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t\t1\r\n"
    "\t\t{\r\n"
    "\t\t\t0 = 0.5 0.5\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t}\r\n"
    "\r\n"
    "\ttriangle\r\n"
    "\t{\r\n"
    "\r\n"
    "\t\t0\r\n"
    "\t\t{\r\n"
    "\t\t\tmaterialNr = -1\r\n"
    "\t\t\tnormalVertexNr = \r\n"
    "\t\t\tpositionVertexNr = 0 1 0\r\n"
    "\t\t\tsmoothingGroup = 0\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t\t1\r\n"
    "\t\t{\r\n"
    "\t\t\tmaterialNr = 0\r\n"
    "\t\t\tnormalVertexNr = 4 5 6\r\n"
    "\t\t\tpositionVertexNr = 1 0 1\r\n"
    "\t\t\tsmoothingGroup = 3\r\n"
    "\t\t}\r\n"
    "\r\n"
    "\t}\r\n"
    "}\r\n"
    "\r\n";

TEST(WriteAMS, LayoutByteForByte) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    const std::string path = dir.file("small.ams");
    writeAMS(path, smallMesh(), feedback);
    EXPECT_EQ(test::readBytes(path), kSmallMeshText);
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_EQ(feedback.messages[0], path + " written");
}

TEST(WriteAMS, SameBytesWhileACommaLocaleIsInForce) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    test::CommaLocale comma;
    writeAMS(dir.file("small.ams"), smallMesh(), feedback);
    EXPECT_EQ(test::readBytes(dir.file("small.ams")), kSmallMeshText);
}

TEST(WriteAMS, EmptyMeshHasEverySectionAndNoUvSetsIsNoFailure) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeAMS(dir.file("empty.ams"), MeshRecord{}, feedback);
    const std::string expected =
        "\r\nTarvokine::MVFMesh object\r\n{\r\n\r\n"
        "\tboneName\r\n\t{\r\n\t}\r\n\r\n"
        "\tboneWeight\r\n\t{\r\n\t}\r\n\r\n"
        "\tmaterial\r\n\t{\r\n\t}\r\n\r\n"
        "\tnormalVertex\r\n\t{\r\n\t}\r\n\r\n"
        "\tpositionVertex\r\n\t{\r\n\t}\r\n\r\n"
        "\ttextureTriangle\r\n\t{\r\n\t}\r\n\r\n"
        "\ttextureVertex\r\n\t{\r\n\t}\r\n\r\n"
        "\ttriangle\r\n\t{\r\n\t}\r\n}\r\n\r\n";
    EXPECT_EQ(test::readBytes(dir.file("empty.ams")), expected);
}

TEST(WriteAMS, EmptyFirstUvSetWritesNoBlankLineButBothSets) {
    MeshRecord m;
    m.textureVertexArrays = {{}, {{{1, 2, 0}}}};
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeAMS(dir.file("m.ams"), m, feedback);
    const std::string text = test::readBytes(dir.file("m.ams"));
    EXPECT_NE(text.find("\ttextureVertex\r\n\t{\r\n\t\t0\r\n\t\t{\r\n\t\t}\r\n\r\n\t\t1\r\n\t\t{\r\n\t\t\t0 = 1 2\r\n"), std::string::npos);
}

}  // namespace
}  // namespace qmc
