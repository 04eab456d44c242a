// The .ams reader reads the lines of the usual shapes straight from their
// bytes and every other line word by word. Lines that nearly have a usual
// shape, and numbers of every form and size, must read exactly as word by
// word: the same mesh to the bit, the same failure on the same line.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/ams/ams_reader.h"
#include "model/mesh_error.h"
#include "model/number_parse.h"
#include "model/number_text.h"
#include "support/ams_reading.h"

namespace qmc {
namespace {

using Reading = test::AmsReading;

Reading read(const std::string& text, bool shapedLines) {
    AmsReadOptions options;
    options.shapedLines = shapedLines;
    return test::readAmsRecorded(text, options);
}

template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

std::vector<BoneWeight> entries(const BoneWeights& lists) {
    return {lists.allEntries().begin(), lists.allEntries().end()};
}

// The same outcome, floats compared to the bit (0 and -0 differ).
void expectSameReading(const std::string& text) {
    const Reading shaped = read(text, true);
    const Reading byWords = read(text, false);
    EXPECT_EQ(shaped.failure, byWords.failure);
    EXPECT_EQ(shaped.lines, byWords.lines);
    EXPECT_TRUE(shaped.mesh == byWords.mesh);
    const MeshRecord &a = shaped.mesh, &b = byWords.mesh;
    EXPECT_TRUE(sameBits(a.positionVertices, b.positionVertices));
    EXPECT_TRUE(sameBits(a.normalVertices, b.normalVertices));
    EXPECT_TRUE(sameBits(entries(a.boneWeights), entries(b.boneWeights)));
    ASSERT_EQ(a.textureVertexArrays.size(), b.textureVertexArrays.size());
    for (std::size_t i = 0; i < a.textureVertexArrays.size(); ++i)
        EXPECT_TRUE(sameBits(a.textureVertexArrays[i].entries, b.textureVertexArrays[i].entries));
}

// A file with one of each kind of element, line lines placed in section at
// the depth its entries stand.
std::string fileWith(const std::string& section, const std::string& line) {
    std::string text = "\r\nTarvokine::MVFMesh object\r\n{\r\n";
    text += "\tboneWeight\r\n\t{\r\n\t\t0\r\n\t\t{\r\n\t\t\t0 = 1 0.5\r\n";
    if (section == "boneWeight") text += "\t\t\t" + line + "\r\n";
    text += "\t\t}\r\n\t}\r\n";
    for (const char* vertices : {"normalVertex", "positionVertex"}) {
        text += std::string("\t") + vertices + "\r\n\t{\r\n\t\t0 = 1 2 3\r\n";
        if (section == vertices) text += "\t\t" + line + "\r\n";
        text += "\t}\r\n";
    }
    for (const char* uv : {"textureTriangle", "textureVertex"}) {
        text += std::string("\t") + uv + "\r\n\t{\r\n\t\t0\r\n\t\t{\r\n";
        if (section == uv) text += "\t\t\t" + line + "\r\n";
        text += "\t\t}\r\n\t}\r\n";
    }
    text += "\ttriangle\r\n\t{\r\n";
    if (section == "triangle") {
        text += "\t\t0\r\n\t\t{\r\n\t\t\t" + line + "\r\n\t\t\tmaterialNr = 0\r\n\t\t\t" + line + "\r\n\t\t}\r\n";
    } else if (section == "triangle heading") {
        text += "\t\t" + line + "\r\n\t\t{\r\n\t\t\tmaterialNr = 3\r\n\t\t}\r\n";
    }
    return text + "\t}\r\n}\r\n";
}

TEST(ReadAMSShapes, LinesNearTheUsualShapesReadAsWordByWord) {
    struct Case {
        const char* section;
        const char* line;
    };
    const Case cases[] = {
        // Vertices: numbers of every form, separators a blank off.
        {"positionVertex", "5 = 1.5 -2.25 3E+07"},
        {"positionVertex", "5 = 1.5E-05 1e-5 1E5"},
        {"positionVertex", "5 = -0 0.000 -0.0"},
        {"positionVertex", "5 = 16777216 16777217 123456789012"},
        {"positionVertex", "5 = 0.1 0.30000001 3.4028235E+38"},
        {"positionVertex", "5 = 1e39 0 0"},
        {"positionVertex", "5 = 1e-46 1.17549435E-38 1.4E-45"},
        {"positionVertex", "5 = 00001.5 1. .5"},
        {"positionVertex", "5 = -.5 1e 1e+"},
        {"positionVertex", "5 = 1D5 &H10 +1"},
        {"positionVertex", "5 = 1,5 1.5, 2"},
        {"positionVertex", "5 = 1E+0007 1E10000 1E-10000"},
        {"positionVertex", "5 = 1 2"},
        {"positionVertex", "5 = 1 2 3 4"},
        {"positionVertex", "5 = 1 2 3 "},
        {"positionVertex", "5 =  1 2 3"},
        {"positionVertex", "5 = 1\t2 3"},
        {"positionVertex", "5 x 1 2 3"},
        {"positionVertex", "5= 1 2 3"},
        {"positionVertex", "x = 1 2 3"},
        {"positionVertex", "-5 = 1 2 3"},
        {"positionVertex", "5 = 1 2 nan"},
        {"positionVertex", "5 = inf 2 3"},
        {"normalVertex", "5 = 0.5 -1 1e-10"},
        {"normalVertex", "5 = 0.5 -1 1e-11"},
        {"normalVertex", "5 = 1 2 3x"},
        // UV entries and weights.
        {"textureVertex", "5 = 0.25 0.75"},
        {"textureVertex", "5 = 0.25"},
        {"textureVertex", "5 = 0.25 0.75 1"},
        {"textureVertex", "5 = 9999999 99999999"},
        {"textureTriangle", "5 = 1 2 3"},
        {"textureTriangle", "5 = -1 -0 2147483647"},
        {"textureTriangle", "5 = 999999999 1000000000 2"},
        {"textureTriangle", "5 = 1.5 2 3"},
        {"textureTriangle", "5 = 9e12 1 1"},
        {"textureTriangle", "5 = 1 2"},
        {"textureTriangle", "5 = 1 2 -"},
        {"boneWeight", "1 = 3 0.25"},
        {"boneWeight", "1 = 3"},
        {"boneWeight", "1 = 3.5 0.25"},
        {"boneWeight", "1 = 3 0.25 7"},
        {"boneWeight", "1 = 3 1e39"},
        // A triangle's keys, before and after its "materialNr".
        {"triangle", "positionVertexNr = 1 2 3"},
        {"triangle", "normalVertexNr = 4 5 6"},
        {"triangle", "normalVertexNr = "},
        {"triangle", "normalVertexNr ="},
        {"triangle", "normalVertexNr =  "},
        {"triangle", "normalVertexNr = 4"},
        {"triangle", "smoothingGroup = 7"},
        {"triangle", "smoothingGroup = -7"},
        {"triangle", "smoothingGroup = 7.5"},
        {"triangle", "smoothingGroup = 2147483648"},
        {"triangle", "smoothingGroup"},
        {"triangle", "materialNr = 2"},
        {"triangle", "materialNr = "},
        {"triangle", "materialNr"},
        {"triangle", "materialnr = 2"},
        {"triangle", "materialNr, = 2"},
        {"triangle", "positionVertexNrX = 1 2 3"},
        {"triangle", "positionVertexNr = 1 2 3 4"},
        {"triangle", "}"},
        {"triangle", "{"},
        {"triangle", "} x"},
        {"triangle", "12"},
        {"triangle heading", "12"},
        {"triangle heading", "12 "},
        {"triangle heading", "12x"},
        {"triangle heading", "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + ": \"" + c.line + "\"");
        expectSameReading(fileWith(c.section, c.line));
    }
}

// Every Float32 the writer can write reads back to the bit, the short ones
// straight from the bytes: values of every size, and the same values in the
// shortest text that reads back.
TEST(ReadAMSShapes, NumbersOfEveryMagnitudeReadAsNumberParsingReadsThem) {
    std::mt19937 random(7);
    std::string positions;
    std::vector<float> written;
    for (int i = 0; i < 30000; ++i) {
        uint32_t bits = random();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        if (i % 3 == 0) value = static_cast<float>(random() % 20000000) / static_cast<float>(1 + random() % 100000);
        char shortest[64];
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
        positions +=
            "\t\t" + std::to_string(i) + " = " + floatText(value) + " " + std::string(shortest, end) + " 0\r\n";
        written.push_back(value);
    }
    const std::string text = "{\r\n\tpositionVertex\r\n\t{\r\n" + positions + "\t}\r\n}\r\n";
    expectSameReading(text);
    const Reading shaped = read(text, true);
    ASSERT_EQ(shaped.mesh.positionVertices.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        // The shortest text holds the value exactly; %.7G text holds it
        // within its seven digits.
        EXPECT_EQ(shaped.mesh.positionVertices[i].y, written[i]);
        EXPECT_EQ(shaped.mesh.positionVertices[i].x, parseFloat32(floatText(written[i])).value());
    }
}

}  // namespace
}  // namespace qmc
