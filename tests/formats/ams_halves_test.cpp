// The .ams reader reads big blocks in two halves on two threads, the second
// from a guessed place. Wherever a block is cut, and whether the guess holds
// or not, the mesh, the debug lines and the failures must be those of one
// pass over the whole file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "formats/ams/ams_reader.h"
#include "formats/ams/ams_writer.h"
#include "model/mesh_error.h"
#include "model/mesh_summary.h"
#include "support/ams_reading.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

// Uses a 1 GiB block and a split threshold of SIZE_MAX, so the test texts are read in one pass
// without halves; the cutAt and afterCut hooks are left empty.
const AmsReadOptions kOnePass{std::size_t{1} << 30, SIZE_MAX, {}, {}};

// Returns the offset of each line start after the first, with \n, \r and \r\n all ending a line.
// For "a\r\nb", the \r at 1 is followed by \n, so 2 is skipped and only 3 is returned. A line end
// at the very end of the text adds no start.
std::vector<std::size_t> lineStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 1; i < text.size(); ++i)
        if ((text[i - 1] == '\n' || text[i - 1] == '\r') && !(text[i - 1] == '\r' && text[i] == '\n'))
            starts.push_back(i);
    return starts;
}

using Reading = test::AmsReading;

Reading read(const std::string& text, const AmsReadOptions& options) { return test::readAmsRecorded(text, options); }

// A cut reading must match the whole reading in three things: the failure text, the feedback lines
// and the mesh.
void expectSame(const Reading& got, const Reading& whole) {
    EXPECT_EQ(got.failure, whole.failure);
    EXPECT_EQ(got.lines, whole.lines);
    EXPECT_TRUE(got.mesh == whole.mesh);
}

// Reads text cut at every line, one block, and expects the single pass's
// result each time. Returns how many second halves were kept and dropped.
std::pair<int, int> expectEveryCutSame(const std::string& text) {
    const Reading whole = read(text, kOnePass);
    int kept = 0, dropped = 0;
    for (const std::size_t at : lineStarts(text)) {
        SCOPED_TRACE(::testing::Message() << "cut at byte " << at << ": " << text.substr(at, 30));
        AmsReadOptions options = kOnePass;
        // A threshold of 1 makes every block eligible for splitting.
        options.splitFrom = 1;
        // The second half of a cut that did not hold is cut again: after its
        // first line, so that nearly all of it is read ahead again.
        options.cutAt = [&text, at](std::string_view block) {
            // block is a view into text itself, so its data pointer minus text.data() is its
            // offset in the text.
            const auto offset = static_cast<std::size_t>(block.data() - text.data());
            // For example, with at = 500, a block starting at 0 is cut 500 bytes in; a second half
            // starting at or beyond 500 is cut at 1.
            return at > offset ? at - offset : 1;
        };
        // The hook reports whether each read-ahead half was kept or dropped.
        options.afterCut = [&](bool k) { ++(k ? kept : dropped); };
        expectSame(read(text, options), whole);
        // Stops at the first failing cut instead of repeating the failure for every later line.
        if (::testing::Test::HasFailure()) break;
    }
    return {kept, dropped};
}

std::string writtenText(const MeshRecord& mesh) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    // The text under test is exactly what writeAMS produces for the mesh.
    writeAMS(dir.file("m.ams"), mesh, feedback);
    return test::readBytes(dir.file("m.ams"));
}

std::string joined(std::initializer_list<const char*> lines, const char* end = "\r\n") {
    std::string out;
    for (const char* l : lines) out += std::string(l) + end;
    return out;
}

TEST(ReadAMSHalves, EveryCutOfAWrittenMeshGivesTheSinglePassMesh) {
    MeshRecord mesh = test::generateCharacter({2, 3, 5, true});
    // Gives one triangle normal indices of -1, so the written text has a triangle line unlike the
    // others.
    mesh.triangles[2].normalVertexNr = {-1, -1, -1};
    const auto [kept, dropped] = expectEveryCutSame(writtenText(mesh));
    // Both ways were taken: halves read ahead joined the mesh, others were
    // read again in order.
    EXPECT_GT(kept, 50);
    EXPECT_GT(dropped, 10);
}

// Lines whose meaning depends on what came before the cut: stray braces,
// keys and entries without their element, unknown sections, a section met
// twice, odd indentation, every kind of line end.
TEST(ReadAMSHalves, EveryCutOfAnOddFileGivesTheSinglePassMesh) {
    // Each part ends its lines differently (CRLF, LF, then CR, then CRLF again), so cuts also fall
    // between mixed line ends.
    const std::string odd =
        joined({"", "Tarvokine::MVFMesh object", "{", "\tboneWeight", "\t{", "\t\t0", "\t\t{", "\t\t\t0 = 1 0.5",
                "\t\t\t1 = 2 0.5", "\t\t}", "\t\t7", "\t\t{", "\t\t}", "\t\t8", "\t\t{", "\t\t\t0 = 3 1", "\t\t}",
                "\t}"}) +
        joined({"\ttextureVertex", "\t{", "\t\t{", "\t\t\t0 = 9 9", "\t\t}", "\t\t0", "\t\t{", "\t\t\t0 = 0.5 0.25",
                "\t\t\t1 = 1 1", "\t\t}", "\t}"},
               "\n") +
        joined({"\tpositionVertex", "\t{", "0 = 1 2 3", "\t\t{", "\t\t1 = 4 5 6", "\t\t}", "\t\t2 = 7 8 9",
                "\t\t\t3 = 1 1 1", "\t}", "\tnewStuff", "\t{", "\t\t0 = 5 5 5", "\t}"},
               "\r") +
        joined({"\ttriangle",
                "\t{",
                "\t\t\tsmoothingGroup = 4",
                "\t\t0",
                "\t\t{",
                "\t\t\tmaterialNr = 1",
                "\t\t\tpositionVertexNr = 0 1 2",
                "\t\t\tnormalVertexNr = ",
                "\t\t\tsmoothingGroup = 3",
                "\t\t}",
                "\t\t1",
                "\t\t{",
                "\t\t\tsmoothingGroup = 5",
                "\t\t\tpositionVertexNr = 2 1 0",
                "\t\t\tmaterialNr = 2",
                "\t\t\tnormalVertexNr = 0 0 0",
                "\t\t}",
                "\t}",
                "\tPositionVertex",
                "\t{",
                "\t\t0 = -1 -2 -3",
                "\t}",
                "\tmaterial",
                "\t{",
                "\t\tX 0",
                "\t\t{",
                "\t\t\tname = Skin",
                "\t\t}",
                "\t}",
                "}"});
    expectEveryCutSame(odd);
}

TEST(ReadAMSHalves, AFailureNamesTheSameLineWhateverTheCut) {
    const std::string head = joined({"", "Tarvokine::MVFMesh object", "{"});
    std::string positions = joined({"\tpositionVertex", "\t{"});
    for (int i = 0; i < 20; ++i) positions += "\t\t" + std::to_string(i) + " = 1 2 3\r\n";
    std::string triangles = joined({"\ttriangle", "\t{"});
    // All six triangles carry the number 0.
    for (int i = 0; i < 6; ++i)
        triangles += joined({"\t\t0", "\t\t{", "\t\t\tmaterialNr = 0", "\t\t\tpositionVertexNr = 0 1 2", "\t\t}"});
    const std::string end = "\t}\r\n";  // of a section
    const std::string meshEnd = "}\r\n";
    const std::string badTriangle =
        joined({"\t\t6", "\t\t{", "\t\t\tmaterialNr = 0", "\t\t\tpositionVertexNr = 1 2 9e12", "\t\t}"});
    struct Case {
        const char* name;
        std::string text;
        const char* detail;
    };
    const Case cases[] = {
        {"float too large", head + positions + "\t\t20 = 1 1e39 1\r\n" + end + triangles + end + meshEnd,
         "line 26: the number 1e39 is too large"},
        {"int out of range", head + positions + end + triangles + badTriangle + end + meshEnd,
         "line 62: the whole number 9e12 is out of range"},
        {"key before any triangle",
         head + positions + end +
             joined({"\ttriangle", "\t{", "\t\t0", "\t\t{", "\t\t\tnormalVertexNr = 1 2 3", "\t\t}"}) + end + meshEnd,
         "line 31: \"normalVertexNr\" comes before"},
        {"weight before any list",
         head + positions + end + joined({"\tboneWeight", "\t{", "\t\t{", "\t\t\t0 = 1 1", "\t\t}"}) + end + meshEnd,
         "line 30: a bone weight comes before any weight list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Reading whole = read(c.text, kOnePass);
        EXPECT_NE(whole.failure.find(c.detail), std::string::npos) << whole.failure;
        // Every cut must report the same line as the one-pass reading.
        expectEveryCutSame(c.text);
    }
}

// Read for the bone take-over or for its counts (info), the reader keeps
// fewer arrays but reads, says and fails the same, wherever a block is cut
// and whether a half read ahead is kept or read again.
TEST(ReadAMSHalves, KeepingFewerArraysSaysAndFailsAsTheWholeReading) {
    MeshRecord mesh = test::generateCharacter({2, 3, 5, true});
    mesh.triangles[2].normalVertexNr = {-1, -1, -1};
    const std::string written = writtenText(mesh);
    std::string badTriangleText = written, badWeightText = written;
    // Inserts "9e12 " after the last "positionVertexNr = " (19 characters), so that the last
    // triangle's first corner is out of range.
    badTriangleText.insert(badTriangleText.rfind("positionVertexNr = ") + 19, "9e12 ");
    // Inserts "1e39 " into the first weight entry after "boneWeight", so its value is too large.
    badWeightText.insert(badWeightText.find("0 = ", badWeightText.find("boneWeight")) + 4, "1e39 ");
    const std::string& badTriangle = badTriangleText;
    const std::string& badWeight = badWeightText;
    test::TempDir dir;
    const std::string path = dir.file("m.ams");
    for (const std::string* text : {&written, &badTriangle, &badWeight}) {
        test::writeBytes(path, *text);
        // With MeshArrays::none, the counts come from summarizeAMS and the rest of its mesh stands
        // in as the mesh. A MeshError is turned into its detail text, so that failing readings
        // compare like the rest.
        auto reading = [&path](const AmsReadOptions& options, MeshArrays arrays, MeshSummary& counts) {
            Reading r;
            test::RecordingFeedback feedback;
            try {
                if (arrays == MeshArrays::none) {
                    counts = summarizeAMS(path, feedback, options);
                    r.mesh = counts.rest;
                } else {
                    r.mesh = readAMS(path, feedback, options, arrays);
                }
            } catch (const MeshError& e) {
                r.failure = e.detail();
            }
            r.lines = feedback.lines;
            return r;
        };
        MeshSummary unused;
        const Reading whole = reading(kOnePass, MeshArrays::all, unused);
        // Only the unaltered text may read without a failure.
        EXPECT_EQ(whole.failure.empty(), text == &written) << whole.failure;
        const std::vector<std::size_t> starts = lineStarts(*text);
        for (std::size_t i = 0; i < starts.size(); i += 3) {
            const std::size_t at = starts[i];
            SCOPED_TRACE(::testing::Message() << "cut at byte " << at);
            AmsReadOptions options = kOnePass;
            options.splitFrom = 1;
            options.cutAt = [at, size = text->size()](std::string_view block) {
                // This reads from a file rather than from text, so the offset is worked out from
                // the end: the size minus the block's length. That holds only while each block
                // runs to the end of the text.
                const std::size_t offset = size - block.size();
                return at > offset ? at - offset : 1;
            };
            for (const MeshArrays arrays : {MeshArrays::forBones, MeshArrays::none}) {
                MeshSummary counts;
                const Reading got = reading(options, arrays, counts);
                EXPECT_EQ(got.failure, whole.failure);
                EXPECT_EQ(got.lines, whole.lines);
                // When the reading fails, only the failure and the lines are compared.
                if (!whole.failure.empty()) continue;
                // The mesh must equal the whole reading cut down to the arrays that were
                // requested.
                EXPECT_TRUE(got.mesh == keptArrays(whole.mesh, arrays));
                if (arrays == MeshArrays::none) {
                    EXPECT_EQ(counts.positionVertices, whole.mesh.numPositionVertices());
                    EXPECT_EQ(counts.triangles, whole.mesh.numTriangles());
                    EXPECT_EQ(counts.boneWeights, whole.mesh.numBoneWeights());
                }
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
}

TEST(ReadAMSHalves, SmallBlocksCutWhereTheReaderChoosesGiveTheSinglePassMesh) {
    const std::string text = writtenText(test::generateCharacter({6, 9, 3, true}));
    const Reading whole = read(text, kOnePass);
    test::TempDir dir;
    test::writeBytes(dir.file("m.ams"), text);
    for (const std::size_t block : {std::size_t{300}, std::size_t{4096}, std::size_t{1} << 30}) {
        SCOPED_TRACE(block);
        int kept = 0;
        // A split threshold of 1 with no cutAt lets the reader choose every cut itself, while kept
        // counts the halves that joined the mesh.
        AmsReadOptions options{block, 1, {}, [&](bool k) { kept += k; }};
        expectSame(read(text, options), whole);
        test::RecordingFeedback feedback;
        MeshRecord fromFile = readAMS(dir.file("m.ams"), feedback, options);
        // The name is copied over, so that the comparison ignores only the mesh name between the
        // file reading and the text reading.
        fromFile.meshName = whole.mesh.meshName;
        EXPECT_TRUE(fromFile == whole.mesh);
        // At least one half read ahead must have been kept for each block size.
        EXPECT_GT(kept, 0);
    }
}

}  // namespace
}  // namespace qmc
