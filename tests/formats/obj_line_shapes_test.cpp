// The OBJ reader reads the "v", "vt", "vn" and face lines of the usual
// shapes straight from their bytes and every other line the general way.
// Lines that nearly have a usual shape must read exactly as the general way
// reads them: the same counts, the same elements to the bit, the same
// failure on the same line, the same stop when the room runs out.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/obj/obj_keywords.h"
#include "formats/obj/obj_run.h"
#include "support/obj_run_arrays.h"

namespace qmc {
namespace {

using test::RunArrays;

template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// Both ways over text, in arrays of room (by default what the general way
// counts), relative numbers counting back from before.
void expectSameBothWays(const std::string& text, const ObjCounts* room = nullptr, const ObjCounts& before = {}) {
    const ObjCounts counted = countObjElements(text, false);
    EXPECT_EQ(countObjElements(text, true), counted);
    RunArrays shapedArrays(room ? *room : counted, before), generalArrays(room ? *room : counted, before);
    const ObjRun shaped = parseObjRun(text, shapedArrays.target, true);
    const ObjRun general = parseObjRun(text, generalArrays.target, false);
    EXPECT_EQ(shaped.failure, general.failure);
    EXPECT_EQ(shaped.overflow, general.overflow);
    EXPECT_EQ(shaped.lines, general.lines);
    EXPECT_EQ(shaped.made, general.made);
    if (!general.failure && !general.overflow) {
        EXPECT_EQ(general.made, counted);
    }
    ASSERT_EQ(shaped.events.size(), general.events.size());
    for (std::size_t i = 0; i < shaped.events.size(); ++i) {
        EXPECT_EQ(shaped.events[i].trianglesBefore, general.events[i].trianglesBefore);
        EXPECT_EQ(shaped.events[i].text, general.events[i].text);
    }
    // Floats to the bit: 0 and -0 differ.
    EXPECT_TRUE(sameBits(shapedArrays.positions, generalArrays.positions));
    EXPECT_TRUE(sameBits(shapedArrays.normals, generalArrays.normals));
    EXPECT_TRUE(sameBits(shapedArrays.uvs, generalArrays.uvs));
    EXPECT_TRUE(sameBits(shapedArrays.triangles, generalArrays.triangles));
    EXPECT_TRUE(sameBits(shapedArrays.uvTriangles, generalArrays.uvTriangles));
}

bool takenStraight(const std::string& line) {
    RunArrays arrays({1, 1, 1, 16});
    ObjRun run;
    return takeShapedObjLine(line.data(), line.data() + line.size(), arrays.target, run) != nullptr;
}

TEST(ReadOBJShapes, LinesNearTheUsualShapesReadAsTheGeneralWay) {
    struct Case {
        std::string line;
        bool straight;  // read straight from its bytes
    };
    const Case cases[] = {
        // Positions, texture vertices, normals: numbers of every form.
        {"v 1.5 -2.25 3E+07", true},
        {"v 1e3 2 3", true},
        {"v -0 0.000 -0.0", true},
        {"v 16777216 16777217 123456789012", true},
        {"v 0.1 0.30000001 3.4028235E+38", true},
        {"v 1.17549435E-38 1.4E-45 0", true},
        {"v 1e-46 0 0", false},  // underflow: from_chars says out of range
        {"v 00001.5 1. 2", false},
        {"v .5 1 2", false},
        {"v 1D3 2 3", false},
        {"v +5 2 3", false},
        {"v &H10 2 3", false},
        {"v 1,5 2 3", false},
        {"v 1 2 3x", false},
        {"v 1E+00007 2 3", false},
        {"v 1e39 0 0", false},
        {"v 0 0 -1e39", false},
        {"v 1 2", false},
        {"v", false},
        {"v 1 2 3 4", true},
        {"v 1 2 3 w x", true},
        {"v 1\t2  3 \t", true},
        {"v\t1 2 3", true},
        {"V 1 2 3", true},
        {" \tv 1 2 3", true},
        {"v1 2 3", false},
        {"vx 1 2 3", false},
        {"vt 0.25 0.75", true},
        {"vt 0.25 -0", true},
        {"vt 0.25", false},
        {"vt 1 2 3", true},
        {"VT 1 2", true},
        {"vtx 1 2", false},
        {"vt", false},
        {"vn 0 1 0", true},
        {"vN 0.5 -1 1e-10", true},
        {"vn 0 1", false},
        {"vn 1e99 0 0", false},
        // Faces: corners of every shape.
        {"f 1 2 3", true},
        {"f 1/1 2/2 3/3", true},
        {"f 1/1/1 2/2/2 3/3/3 4/4/4", true},
        {"f 1//1 2//2 3//3 4//4 5//5", true},
        {"f 1// 2/ 3//", true},
        {"f / // 1", true},
        {"f 0 0/0/0 00", true},
        {"f 123456789 2 3", true},
        {"f 000000001 2 3", true},
        {"f 1234567890 2 3", false},
        {"f 0000000001 2 3", false},
        {"f 99999999999 2 3", false},
        {"f 1 2 3 4 99999999999", false},  // fails after two triangles
        {"f 1 2 3 4 -1", false},           // relative after two triangles
        {"f -1 -2 -3", false},
        {"f 1/-1 2 3", false},
        {"f +5 2 3", false},
        {"f 1.5 2 3", false},
        {"f 1e2 2 3", false},
        {"f 1,2 3 4", false},
        {"f 1/2/3/4 2 3", false},
        {"f 1/2/3/ 2 3", false},
        {"f 1 2 3 # a comment", false},
        {"f a b c", false},
        {"f 1 2 3\x01", false},
        {std::string("f 1 2 3\0 4", 10), false},
        {"f 1 \xe9 3", false},
        {"f 1 2", true},
        {"f 1", true},
        {"f", false},
        {"f ", true},
        {"f\t1\t2\t3\t", true},
        {"f 1 2 3   ", true},
        {"F 1 2 3", true},
        {"  f 1 2 3", true},
        {"fo 1 2 3", false},
        {"f1 2 3", false},
        // Lines the shapes leave alone.
        {"usemtl Stone Wall", false},
        {"mtllib a.mtl b.mtl", false},
        {"# v 1 2 3", false},
        {"", false},
        {"   ", false},
    };
    const ObjCounts before{7, 5, 3, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.line));
        EXPECT_EQ(takenStraight(c.line), c.straight);
        for (const char* lineEnd : {"\r\n", "\n", "\r", ""}) {
            SCOPED_TRACE(::testing::Message() << "line end " << ::testing::PrintToString(std::string(lineEnd)));
            const std::string text = "v 1 2 3\r\nvt 0.5 0.5\r\nvn 0 0 1\r\nf 1 1 1\r\n" + c.line + lineEnd +
                                     (*lineEnd ? "v 4 5 6\r\nf 1/1/1 2/1/1 3/1/1\r\n" : "");
            expectSameBothWays(text, nullptr, before);
        }
    }
}

// A run's room ends inside a line, or before a line that goes the general
// way after the straight walk has claimed triangles: both ways stop at the
// same element.
TEST(ReadOBJShapes, TheRoomRunsOutAtTheSameElementBothWays) {
    const std::string lines[] = {"f 1 2 3 4 5\n", "f 1 2 3 4 -1\n", "f 1 2 3 4 99999999999\n",
                                 "v 1 2 3\n",     "vt 1 2\n",       "vn 1 2 3\n"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        const std::string text = "v 0 0 0\nf 1 1 1\n" + line + "f 1 2 3\n";
        const ObjCounts full = countObjElements(text, false);
        const auto less = [&full](ObjElement kind, std::size_t room) {
            ObjCounts counts = full;
            counts[kind] = room;
            return counts;
        };
        const std::size_t triangles = full[ObjElement::triangle];
        for (ObjCounts room :
             {less(ObjElement::position, full[ObjElement::position] - 1), less(ObjElement::triangle, triangles - 1),
              less(ObjElement::triangle, triangles - 2), less(ObjElement::triangle, 1)}) {
            expectSameBothWays(text, &room);
        }
        for (ObjElement kind : {ObjElement::textureVertex, ObjElement::normal}) {
            if (full[kind] > 0) {
                const ObjCounts room = less(kind, 0);
                expectSameBothWays(text, &room);
            }
        }
    }
}

// Texts built from the pieces where the two ways could part: keywords in
// any case, blanks and tabs, every line end, corners of every shape, signs,
// exponents, long digit runs.
std::string scrambledObj(std::mt19937& random) {
    static const char* const pieces[] = {
        "v",   "V",    "vt",  "vn",   "f",  "F", "fo", "usemtl", " ",   "  ",    "\t",      "\r",
        "\n",  "\r\n", "1",   "-1",   "+5", "0", "00", "2/2",    "//3", "1/2/3", "1/2/3/4", "1234567890",
        "1e3", "0.5",  "1D3", "1e39", "/",  ".", "#",  "x",      ",",   "1//",   "-0",      "99999999999"};
    std::string text;
    const int n = static_cast<int>(random() % 60);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    return text;
}

TEST(ReadOBJShapes, ScrambledTextReadsAsTheGeneralWay) {
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = scrambledObj(random);
        SCOPED_TRACE(::testing::PrintToString(text));
        expectSameBothWays(text, nullptr, {2, 2, 2, 0});
        if (::testing::Test::HasFailure()) return;
    }
}

// Counting goes eight bytes a step: a face line's words are counted right
// wherever its blanks, tabs, other control bytes (which are part of a word)
// and its end fall against those steps.
TEST(ReadOBJShapes, FaceWordsAreCountedWhereverTheLineEnds) {
    for (const char* corner : {"12/3", "7", "1\x01", "\x7f\x80\xff"}) {
        for (const char* blank : {" ", "\t", " \t"}) {
            for (int corners = 0; corners < 12; ++corners) {
                for (int gap = 1; gap < 10; ++gap) {
                    std::string line = "f";
                    for (int c = 0; c < corners; ++c) {
                        for (int g = 0; g < gap; ++g) line += blank;
                        line += corner;
                    }
                    for (const char* tail : {"", " ", "\t\t\t\t\t\t\t\t\t", "\r\nf 1 2 3 4", "\nv 1 2 3", "\rf 1"}) {
                        const std::string text = line + tail;
                        SCOPED_TRACE(::testing::PrintToString(text));
                        EXPECT_EQ(countObjElements(text, true), countObjElements(text, false));
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace qmc
