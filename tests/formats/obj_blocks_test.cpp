// The OBJ reader cuts big files into blocks and parses each in two halves on
// two threads. Whatever the cut, the mesh must be the one a single pass over
// the whole file gives: relative face numbers, materials named before a cut
// and libraries met after one all settle the same way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "formats/obj/obj_reader.h"
#include "formats/obj/obj_run.h"
#include "model/mesh_error.h"
#include "model/mesh_summary.h"
#include "support/obj_run_arrays.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

// An OBJ text that uses everything whose meaning depends on earlier lines.
std::string trickyObj(uint32_t seed) {
    std::mt19937 random(seed);
    std::string text = "usemtl Late\r\n";  // before its library: no material
    int positions = 0, uvs = 0, normals = 0;
    for (int block = 0; block < 400; ++block) {
        for (int i = 0; i < 4; ++i, ++positions)
            text += "v " + std::to_string(block) + "." + std::to_string(i) + " " + std::to_string(random() % 100) +
                    " -1\r\n";
        text += "vt 0.5 0." + std::to_string(block % 10) + "\nvn 0 1 0\r";
        ++uvs;
        ++normals;
        switch (random() % 6) {
        case 0:
            text += "f -1/-1/-1 -2/-1/-1 -3//-1 -4\r\n";
            break;  // relative, quad
        case 1:
            text += "f 1/1/1 2/1 3 4 5 6\r\n";
            break;  // absolute n-gon
        case 2:
            text += "usemtl Stone Wall\r\n  f -4 -3 -2\r\n";
            break;  // indented, named
        case 3:
            text += "usemtl Missing\r\nf " + std::to_string(positions) + " -2 -9999\r\n";
            break;
        case 4:
            text += "mtllib lib" + std::to_string(block % 3) + ".mtl\r\nusemtl Late\r\nf -1 -2 -3\r\n";
            break;
        default:
            text += "# a comment\r\ng group\r\nf -1/-1 -2/-1 -3/-1\r\n";
            break;
        }
    }
    return text;
}

// Read for its counts (info), the file is counted and parsed a block at a
// time into scratch room: the same counts, materials, messages.
TEST(ReadOBJBlocks, EveryCutGivesTheSameMesh) {
    test::TempDir dir;
    test::writeBytes(dir.file("lib0.mtl"), "newmtl Stone Wall\r\nKd 0.5 0.5 0.5\r\n");
    test::writeBytes(dir.file("lib1.mtl"), "newmtl Late\r\nmap_Kd late.png\r\n");
    test::writeBytes(dir.file("lib2.mtl"), "newmtl Stone Wall\r\n");
    for (uint32_t seed : {1u, 2u, 3u}) {
        test::writeBytes(dir.file("m.obj"), trickyObj(seed));
        test::RecordingFeedback feedback;
        MeshRecord whole;
        readOBJ(dir.file("m.obj"), whole, feedback, {1u << 30, SIZE_MAX});  // one block, one thread
        ASSERT_GT(whole.numTriangles(), 400);
        ASSERT_EQ(whole.numMaterials(), 3);  // each library read once
        for (const ObjReadOptions cut :
             {ObjReadOptions{1u << 30, SIZE_MAX}, ObjReadOptions{1u << 30, 1}, ObjReadOptions{4096, 1},
              ObjReadOptions{997, 1}, ObjReadOptions{64, 1}, ObjReadOptions{1u << 22, 1u << 16}}) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << " block " << cut.blockSize);
            MeshRecord pieces;
            test::RecordingFeedback piecesFeedback;
            readOBJ(dir.file("m.obj"), pieces, piecesFeedback, cut);
            EXPECT_EQ(pieces, whole);
            MeshRecord rest;
            test::RecordingFeedback countsFeedback;
            const ObjCounts made = countOBJ(dir.file("m.obj"), rest, countsFeedback, cut);
            EXPECT_EQ(rest, keptArrays(whole, MeshArrays::none));
            EXPECT_EQ(made[ObjElement::position], whole.positionVertices.size());
            EXPECT_EQ(made[ObjElement::textureVertex], whole.textureVertexArrays[0].entries.size());
            EXPECT_EQ(made[ObjElement::normal], whole.normalVertices.size());
            EXPECT_EQ(made[ObjElement::triangle], whole.triangles.size());
            EXPECT_EQ(countsFeedback.messages, piecesFeedback.messages);
            EXPECT_EQ(countsFeedback.lines, piecesFeedback.lines);
        }
    }
}

TEST(ReadOBJBlocks, AFailureNamesTheSameLineWhateverTheCut) {
    test::TempDir dir;
    std::string text;
    for (int i = 0; i < 3000; ++i) text += "v 1 2 3\r\nf 1 2 3\r\n";
    text += "vn 1e99 0 0\r\n";
    for (int i = 0; i < 100; ++i) text += "v 1 2 3\r\n";
    test::writeBytes(dir.file("bad.obj"), text);
    for (const ObjReadOptions cut :
         {ObjReadOptions{1u << 30, SIZE_MAX}, ObjReadOptions{1u << 30, 1}, ObjReadOptions{1000, 1}}) {
        SCOPED_TRACE(cut.blockSize);
        test::RecordingFeedback feedback;
        for (const bool keep : {true, false}) {
            MeshRecord mesh;
            try {
                if (keep)
                    readOBJ(dir.file("bad.obj"), mesh, feedback, cut);
                else
                    countOBJ(dir.file("bad.obj"), mesh, feedback, cut);
                ADD_FAILURE() << "no failure";
            } catch (const MeshError& e) {
                EXPECT_NE(e.detail().find("line 6001:"), std::string::npos) << e.detail();
            }
        }
    }
}

using test::RunArrays;

// Lines built from the pieces where counting and parsing could part ways:
// keywords in any case, tabs, blank runs, CR, LF and CR LF, faces of every
// size, words that only look like keywords.
std::string scrambledObj(std::mt19937& random) {
    static const char* const pieces[] = {"v",  "V",      "vt",  "VT",     "vn",  "vN", "f",  "F",    "fo",
                                         "vx", "usemtl", " ",   "  ",     "\t",  "\r", "\n", "\r\n", "1",
                                         "-1", "2/2",    "//3", "1/-1/1", "0.5", "#",  "x"};
    std::string text;
    const int n = static_cast<int>(random() % 200);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    return text;
}

TEST(ReadOBJBlocks, CountingFindsWhatParsingMakes) {
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::string text = scrambledObj(random);
        const ObjCounts counts = countObjElements(text);
        RunArrays arrays(counts);
        const ObjRun run = parseObjRun(text, arrays.target);
        ASSERT_FALSE(run.overflow) << text;
        if (!run.failure) {
            ASSERT_EQ(run.made, counts) << text;
        }
    }
}

// A run whose text makes more than it was given room for (the file changed
// after it was counted) stops at the room's end and says so.
TEST(ReadOBJBlocks, ARunNeverWritesPastItsRoom) {
    const std::string text = "v 1 2 3\nvt 0 1\nvn 0 0 1\nf 1 2 3 4 5\n";
    const ObjCounts full = countObjElements(text);
    ASSERT_EQ(full, (ObjCounts{1, 1, 1, 3}));
    for (ObjCounts room :
         {ObjCounts{0, 1, 1, 3}, ObjCounts{1, 0, 1, 3}, ObjCounts{1, 1, 0, 3}, ObjCounts{1, 1, 1, 2}}) {
        RunArrays arrays(room);  // exactly room: a write beyond it is caught by the
                                 // address sanitizer
        const ObjRun run = parseObjRun(text, arrays.target);
        EXPECT_TRUE(run.overflow);
    }
}

// The file as the parsing pass finds it is not the file that was counted:
// every way it can differ fails with a message, never writes past the
// counted room, and says "changed" only when the file did change. A file
// whose every stamp is the same but whose lines count otherwise stands for
// counting and parsing rules that disagree: a fault of the program.
TEST(ReadOBJBlocks, ASecondReadingThatDiffersFailsWithTheRightMessage) {
    const std::string original = "v 1 2 3\nv 4 5 6\nv 7 8 9\nvt 0 1\nvn 0 0 1\nf 1 2 3\nf 3 2 1\nf 1 3 2\n";
    struct Case {
        const char* what;
        std::string replacement;
        bool keepStamp;  // same file, size and time of writing
        const char* says;
    };
    const Case cases[] = {
        {"lines appended", original + "v 0 0 0\nf 1 2 4\n", false, "the file changed while it was being read"},
        {"a line grows", "v 1 2 3 \n" + original.substr(8), false, "the file changed while it was being read"},
        {"cut short", original.substr(0, 30), false, "the file changed while it was being read"},
        {"a vertex turned into a face", "f 1 2 3\n" + original.substr(8), false,
         "the file changed while it was being read"},
        {"the same stamp, other lines", "f 1 2 3\n" + original.substr(8), true, "internal error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("m.obj");
        test::writeBytes(path, original);
        auto rewrite = [&] {
            const auto written = std::filesystem::last_write_time(path);
            std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);  // the same file, in place
            out << c.replacement;
            out.close();
            if (c.replacement.size() < original.size()) std::filesystem::resize_file(path, c.replacement.size());
            if (c.keepStamp)
                std::filesystem::last_write_time(path, written);
            else
                std::filesystem::last_write_time(path, written + std::chrono::seconds(1));
        };
        test::RecordingFeedback feedback;
        MeshRecord mesh;
        try {
            readOBJ(path, mesh, feedback, {16, 1}, rewrite);
            ADD_FAILURE() << "read";
        } catch (const MeshError& e) {
            EXPECT_EQ(e.path(), path);
            EXPECT_NE(e.detail().find(c.says), std::string::npos) << e.detail();
        }
    }
}

// A file that fits in one block is read once: a change after the counting
// pass is not seen, and the mesh is the file as it was counted.
TEST(ReadOBJBlocks, AFileOfOneBlockIsReadOnce) {
    test::TempDir dir;
    const std::string path = dir.file("m.obj");
    const std::string original = "v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n";
    test::writeBytes(path, original);
    test::RecordingFeedback feedback;
    MeshRecord expected;
    readOBJ(path, expected, feedback);
    auto rewrite = [&] { test::writeBytes(path, "v 0 0 0\nf 1 1 1\nf 1 1 1\n"); };
    MeshRecord mesh;
    readOBJ(path, mesh, feedback, {1u << 20, 1}, rewrite);
    EXPECT_EQ(mesh, expected);
}

}  // namespace
}  // namespace qmc
