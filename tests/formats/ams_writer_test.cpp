/*
 * Pins the text mesh writer's output. smallMesh() and kSmallMeshText fix the whole layout byte for
 * byte. Further tests check the same bytes under a comma locale, every section written for an
 * empty mesh, the blank-line rule for an empty first UV set, and weight lists formatted in bulk
 * against intText and floatText. The weight list runs past 2 MiB, so the writer's buffering and
 * threading are exercised.
 */
#include "formats/ams/ams_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>

#include "model/mesh_error.h"
#include "model/number_text.h"
#include "support/comma_locale.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

// One of everything, with the values that exercise the layout rules.
MeshRecord smallMesh() {
    MeshRecord m;
    // The empty name at index 1 is left out of the text: only "0 = A" and "2 = C" appear.
    m.boneNames = {"A", "", "C"};
    // Each weight is {boneNr, weight} and is written as "entry = boneNr weight", e.g. "0 = 2 0.5".
    m.boneWeights = {{{0, 1.0f}}, {{2, 0.5f}, {0, 0.25f}}};
    // These pin number text: 1e7f is written "1E+07", -0.0f is written "0" and 0.1f is written
    // "0.1".
    m.positionVertices = {{1.5f, -2.25f, 0}, {0.1f, 1e7f, -0.0f}};
    m.normalVertices = {{0, 1, 0}};
    m.textureVertexArrays = {{{{0.25f, 0.75f, 0}}}, {{{0.5f, 0.5f, 0}}}};
    m.textureTriangleArrays = {{{{{0, 0, 0}}}}, {{{{0, -1, 0}}}}};
    Triangle t1;
    t1.materialNr = -1;
    t1.positionVertexNr = {0, 1, 0};
    // All -1 normal numbers give "normalVertexNr = " with nothing after it.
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
    // Only "dark" is written: the folder and everything from the first dot are dropped.
    mat.texture = "..\\texture\\dark.wood.png";
    mat.srcBlend = 4;
    mat.dstBlend = 5;
    // Flags are written under the key "type".
    mat.flags = 5;
    mat.power = 2.5f;
    mat.uRepeat = 1;
    mat.vRepeat = 1;
    m.materials = {mat};
    return m;
}

// Sections come in alphabetical order, each after a blank line. Sections of numbered blocks also
// get a blank line after "{" and after each block's "}". Material keys are sorted as well, and
// each texture vertex is written with two components.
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

// Exactly one message is reported, the path followed by " written".
TEST(WriteAMS, LayoutByteForByte) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    const std::string path = dir.file("small.ams");
    writeAMS(path, smallMesh(), feedback);
    EXPECT_EQ(test::readBytes(path), kSmallMeshText);
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_EQ(feedback.messages[0], path + " written");
}

// The global comma locale must not reach the number text.
TEST(WriteAMS, SameBytesWhileACommaLocaleIsInForce) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    test::CommaLocale comma;
    writeAMS(dir.file("small.ams"), smallMesh(), feedback);
    EXPECT_EQ(test::readBytes(dir.file("small.ams")), kSmallMeshText);
}

// All eight sections are written even when empty, with no blank line inside their braces.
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

// The first UV set is empty, so no blank line follows the section's "{", yet both sets are
// written, the second still after a blank line.
TEST(WriteAMS, EmptyFirstUvSetWritesNoBlankLineButBothSets) {
    MeshRecord m;
    m.textureVertexArrays = {{}, {{{1, 2, 0}}}};
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeAMS(dir.file("m.ams"), m, feedback);
    const std::string text = test::readBytes(dir.file("m.ams"));
    EXPECT_NE(text.find("\ttextureVertex\r\n\t{\r\n\t\t0\r\n\t\t{\r\n\t\t}\r\n\r\n\t\t1\r\n\t\t{\r\n\t\t\t0 = 1 2\r\n"),
              std::string::npos);
}

// Weight lines are formatted in one go, not through the buffer's calls one by
// one: they must hold the text those calls give, for numbers of every length
// and sign and for weights of every kind, over lists enough to pass the
// buffer's size and to take two threads.
TEST(WriteAMS, WeightListsHoldTheNumbersAsNumberTextWritesThem) {
    // Bone numbers of every digit count and sign, the int32 limits included.
    const int32_t bones[] = {0, 1, 9, 10, 99, 100, 12345, -1, -10, -100, INT32_MAX, INT32_MIN};
    // Weights include signed zero, a denormal, the float maximum, NaN and negative infinity.
    const float weights[] = {0,
                             -0.0f,
                             1,
                             -1,
                             0.25f,
                             1e-7f,
                             std::nextafter(0.1f, 1.0f),
                             std::numeric_limits<float>::denorm_min(),
                             -1.17549421e-38f,
                             3.4028235e38f,
                             123456.7f,
                             std::numeric_limits<float>::quiet_NaN(),
                             -std::numeric_limits<float>::infinity()};
    MeshRecord m;
    std::string expected;
    std::size_t next = 0;
    // Builds one list and, in step, the text expected for it: a numbered heading, entries numbered
    // from 0 within the list, and a blank line after "}".
    auto addList = [&](std::size_t count) {
        const std::size_t list = m.boneWeights.size();
        m.boneWeights.addList();
        expected += "\t\t" + intText(static_cast<int64_t>(list)) + "\r\n\t\t{\r\n";
        for (std::size_t a = 0; a < count; ++a, ++next) {
            // next runs on across lists and each table is taken modulo its size (12 and 13), so
            // pairs keep shifting.
            const BoneWeight e{bones[next % std::size(bones)], weights[next % std::size(weights)]};
            m.boneWeights.addEntry(list, e);
            expected += "\t\t\t" + intText(static_cast<int64_t>(a)) + " = " + intText(e.boneNr) + " " +
                        floatText(e.weight) + "\r\n";
        }
        expected += "\t\t}\r\n\r\n";
    };
    addList(150);                                                        // entry numbers past two digits
    // Lists 1 to 39999 get list % 6 entries (0 to 5), so every sixth list is empty.
    for (std::size_t list = 1; list < 40000; ++list) addList(list % 6);  // empty lists too
    // More than 2 MiB (2,097,152 bytes) of expected text.
    ASSERT_GT(expected.size(), std::size_t{1} << 21);

    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeAMS(dir.file("w.ams"), m, feedback);
    const std::string text = test::readBytes(dir.file("w.ams"));
    const std::string head = "\tboneWeight\r\n\t{\r\n\r\n";
    // The compared slice runs from after the section's first blank line to the "}" before the
    // material section.
    const std::size_t from = text.find(head) + head.size(), to = text.find("\t}\r\n\r\n\tmaterial");
    ASSERT_NE(to, std::string::npos);
    EXPECT_TRUE(text.substr(from, to - from) == expected);  // not EXPECT_EQ: 2 MB of text on failure
}

}  // namespace
}  // namespace qmc
