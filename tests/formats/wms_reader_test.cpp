/*
 * Checks readWMSBytes, readWMS and summarizeWMS against bytes built by hand with le32 or by the
 * test binary writer. Both the mesh and the feedback lines each reading gives are compared. Every
 * truncation, and every count too large or negative, must throw MeshError naming the path and a
 * byte offset. Reading a file in blocks of any size, or keeping only some arrays, must give the
 * same mesh, lines and failure texts as reading the whole file in memory.
 */
#include "formats/wms/wms_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/mesh_error.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

// Goes through uint32_t so that negative values keep their bits, e.g. -1 gives four 0xFF bytes.
std::string le32(int32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF));
    return s;
}

// The path's stem, car, becomes the mesh name, which every comparison below expects.
MeshRecord read(const std::string& bytes, test::RecordingFeedback& feedback) {
    return readWMSBytes(bytes, "C:\\meshes\\car.wms", feedback);
}

TEST(ReadWMS, ThirtySixZeroBytesAreAnEmptyMesh) {
    test::RecordingFeedback feedback;
    // Every count is zero, from the header string's length at offset 0 to the material count at
    // offset 32, where the huge materials case also places it.
    const MeshRecord m = read(std::string(36, '\0'), feedback);
    MeshRecord empty;
    empty.meshName = "car";
    EXPECT_EQ(m, empty);
    const std::vector<std::string> expected = {"",
                                               "No of vertices: 0",
                                               "Bone Weights: 0",
                                               "13",
                                               "Number of Bones: 0",
                                               "No of Texture Vertex Arrays: 0",
                                               "Number of Vertex Normals: 0",
                                               "Number of polygons: 0",
                                               "Number of texture triangle arrays: 0",
                                               "Number of materials: 0",
                                               "Done!"};
    EXPECT_EQ(feedback.lines, expected);
}

TEST(ReadWMS, ReadsWhatTheBinaryWriterWrote) {
    const MeshRecord original = test::generateCharacter({4, 6, 3, true});
    test::RecordingFeedback feedback;
    MeshRecord m = read(test::wmsBytes(original), feedback);
    EXPECT_EQ(m.meshName, "car");
    // Only the name differs, because the reader takes it from the path and not from the bytes.
    m.meshName = original.meshName;
    EXPECT_EQ(m, original);
}

TEST(ReadWMS, CountedStringsUseTheLowByte) {
    // header "AB" stored with a junk high byte on the second letter
    const std::string bytes = le32(2) + std::string("A\0B\x01", 4) + std::string(32, '\0');
    test::RecordingFeedback feedback;
    EXPECT_EQ(read(bytes, feedback).className, "AB");
}

TEST(ReadWMS, MaterialDebugBlockAndTextureForm) {
    MeshRecord mesh;
    for (int i = 0; i < 2; ++i) {
        Material mat;
        mat.className = "Tarvokine::Material";
        mat.name = i == 0 ? "Skin" : "Cloth";
        mat.flags = 5;
        mat.power = 2.5f;
        mat.texture = i == 0 ? "skin" : "";
        mat.unknown1 = 7;
        mat.unknown2 = -3;
        mat.srcBlend = 4;
        mat.dstBlend = 5;
        mat.uRepeat = 1;
        mat.vRepeat = 0.5f;
        mat.uOffset = 0.25f;
        mesh.materials.push_back(mat);
    }
    test::RecordingFeedback feedback;
    const MeshRecord m = read(test::wmsBytes(mesh), feedback);
    // Textures are stored as bare names, and the reader wraps each one as ..\texture\NAME.png, an
    // empty name included.
    EXPECT_EQ(m.materials[0].texture, "..\\texture\\skin.png");
    EXPECT_EQ(m.materials[1].texture, "..\\texture\\.png");
    // 19 is the length of Tarvokine::Material.
    EXPECT_EQ(m.materials[0].classNameLength, 19);
    // Each material block is 15 lines, so the 31 expected lines, with Done!, lie within these last
    // 34.
    const std::vector<std::string> tail(feedback.lines.end() - 34, feedback.lines.end());
    const std::vector<std::string> expected = {"Material name length: 19",
                                               "Material 1: Tarvokine::Material",
                                               " ?: 7",
                                               " Name: Skin",
                                               " Type: 5",
                                               " Power: 2.5",
                                               " Name length: 4",
                                               " Texture: ..\\texture\\skin.png",
                                               " Unknown: -3",
                                               " srcBlend: 4",
                                               " dstBlend: 5",
                                               " uRepeat: 1",
                                               " vRepeat: 0.5",
                                               " uOffset: 0.25",
                                               " vOffset: 0",
                                               "Material name length: 19",
                                               "Material 2: Tarvokine::Material",
                                               " ?: 7",
                                               " Name: Cloth",
                                               " Type: 5",
                                               " Power: 2.5",
                                               " Name length: 0",
                                               " Texture: ..\\texture\\.png",
                                               " Unknown: -3",
                                               " srcBlend: 4",
                                               " dstBlend: 5",
                                               " uRepeat: 1",
                                               " vRepeat: 0.5",
                                               " uOffset: 0.25",
                                               " vOffset: 0",
                                               "Done!"};
    // In each block, Name length is the texture name's length: 4 for skin and 0 for Cloth. vOffset
    // prints 0 because it is never set.
    EXPECT_EQ(std::vector<std::string>(tail.end() - static_cast<long>(expected.size()), tail.end()), expected);
}

TEST(ReadWMS, UvCountLinesAndNegativeNumbersKept) {
    MeshRecord mesh;
    // UV set 2 is empty, and its count line must still appear, reading 0.
    mesh.textureVertexArrays = {{{{0.5f, 0.25f, 0}}}, {}};
    Triangle t;
    t.normalVertexNr = {-1, -1, -1};
    mesh.triangles = {t};
    mesh.textureTriangleArrays = {{{{{1, 2, 3}}}}};
    test::RecordingFeedback feedback;
    const MeshRecord m = read(test::wmsBytes(mesh), feedback);
    EXPECT_EQ(m.triangles[0].normalVertexNr, (std::array<int32_t, 3>{-1, -1, -1}));
    // The binary form has no field for w, so the vertex is read back with w 0.
    EXPECT_EQ(m.textureVertexArrays[0].entries[0].w, 0);
    auto has = [&](const std::string& line) {
        return std::find(feedback.lines.begin(), feedback.lines.end(), line) != feedback.lines.end();
    };
    EXPECT_TRUE(has("  No of uv coords in array 1: 1"));
    EXPECT_TRUE(has("  No of uv coords in array 2: 0"));
    EXPECT_TRUE(has("  Number of texture triangles: 1"));
}

// Every cut of a real file fails cleanly: a message naming the file and a
// byte offset, never a read past the end (the sanitizer build checks that).
TEST(ReadWMS, EveryTruncationFailsWithAClearMessage) {
    const std::string bytes = test::wmsBytes(test::generateCharacter({2, 3, 5, true}));
    // Every prefix from empty up to one byte short is tried, so there is a cut at every field
    // boundary and inside every field.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const std::string part = bytes.substr(0, cut);
        test::RecordingFeedback feedback;
        try {
            readWMSBytes(std::string_view(part.data(), part.size()), "cut.wms", feedback);
            ADD_FAILURE() << "read a truncated file";
        } catch (const MeshError& e) {
            EXPECT_EQ(e.path(), "cut.wms");
            EXPECT_NE(e.detail().find("byte offset"), std::string::npos) << e.detail();
        }
    }
}

// A file is streamed a block at a time; what it gives, and where a cut of it
// fails, must be what the same bytes give in memory, block ends included.
TEST(ReadWMS, AStreamedFileReadsAsItsBytesInMemory) {
    MeshRecord mesh = test::generateCharacter({80, 120, 9, true});
    // With blocks of 1 MiB, 4096 and 7 bytes, 300000-byte names are sure to straddle block ends.
    for (Material& m : mesh.materials) m.name = std::string(300000, 'n');  // strings across block ends
    const std::string bytes = test::wmsBytes(mesh);
    // Above 3 MiB, the 1 MiB blocks end at least three times inside the file, and the cuts below
    // aim at those ends.
    ASSERT_GT(bytes.size(), 3u << 20);
    test::TempDir dir;
    const std::string path = dir.file("big.wms");
    test::writeBytes(path, bytes);
    test::RecordingFeedback streamed, inMemory;
    const MeshRecord whole = readWMSBytes(bytes, path, inMemory);
    for (const std::size_t block : {std::size_t{1} << 20, std::size_t{4096}, std::size_t{7}}) {
        SCOPED_TRACE(block);
        // inMemory keeps the lines of the single whole reading, and streamed is cleared so that
        // each block size is compared on its own.
        streamed.lines.clear();
        EXPECT_EQ(readWMS(path, streamed, block), whole);
        EXPECT_EQ(streamed.lines, inMemory.lines);
    }

    std::vector<std::size_t> cuts;
    for (std::size_t block = 1; block <= 3; ++block)
        for (std::size_t d = 0; d < 12; ++d) cuts.push_back((block << 20) - 6 + d);
    for (std::size_t cut = 1; cut < bytes.size(); cut += 65537) cuts.push_back(cut);
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        test::writeBytes(path, bytes.substr(0, cut));
        std::string fromFile, fromMemory;
        try {
            // The full what() texts, path and offset included, must be the same for the file read
            // with no block size given and for the bytes in memory.
            readWMS(path, streamed);
        } catch (const MeshError& e) {
            fromFile = e.what();
        }
        try {
            readWMSBytes(std::string_view(bytes).substr(0, cut), path, inMemory);
        } catch (const MeshError& e) {
            fromMemory = e.what();
        }
        EXPECT_FALSE(fromFile.empty());
        EXPECT_EQ(fromFile, fromMemory);
    }
}

// The take-over's reading, and info's, pass over the arrays they do not
// need: what they keep and count, what they say and where a cut file fails
// must be the whole reading's, with the arrays passed over spanning block
// ends.
TEST(ReadWMS, ReadingFewerArraysKeepsWhatTheWholeReadingGivesOfThem) {
    const std::string bytes = test::wmsBytes(test::generateCharacter({120, 160, 9, true}));
    ASSERT_GT(bytes.size(), 2u << 20);
    test::TempDir dir;
    const std::string path = dir.file("source.wms");
    test::writeBytes(path, bytes);
    test::RecordingFeedback all, forBones, counts;
    const MeshRecord whole = readWMS(path, all, MeshArrays::all);
    ASSERT_FALSE(whole.triangles.empty());
    // Reading for bones must equal the whole reading cut down by keptArrays, and must report the
    // same lines.
    EXPECT_EQ(readWMS(path, forBones, MeshArrays::forBones), keptArrays(whole, MeshArrays::forBones));
    EXPECT_EQ(forBones.lines, all.lines);
    // summarizeWMS keeps only counts and what keptArrays leaves under none, and its counts must be
    // the whole mesh's.
    const MeshSummary summary = summarizeWMS(path, counts);
    EXPECT_EQ(summary.rest, keptArrays(whole, MeshArrays::none));
    EXPECT_EQ(summary.positionVertices, whole.numPositionVertices());
    EXPECT_EQ(summary.triangles, whole.numTriangles());
    EXPECT_EQ(summary.boneWeights, whole.numBoneWeights());
    EXPECT_EQ(counts.lines, all.lines);

    // Cuts 40009 bytes apart fall inside skipped arrays too, where all three modes must fail with
    // one text.
    for (std::size_t cut = 1; cut < bytes.size(); cut += 40009) {
        SCOPED_TRACE(cut);
        test::writeBytes(path, bytes.substr(0, cut));
        std::string failures[3];
        const MeshArrays modes[] = {MeshArrays::all, MeshArrays::forBones, MeshArrays::none};
        // The forBones feedback is reused for both readWMS modes, since only the failure texts are
        // compared here.
        for (int i = 0; i < 3; ++i) {
            try {
                if (modes[i] == MeshArrays::none)
                    summarizeWMS(path, counts);
                else
                    readWMS(path, forBones, modes[i]);
            } catch (const MeshError& e) {
                failures[i] = e.what();
            }
        }
        EXPECT_FALSE(failures[0].empty());
        EXPECT_EQ(failures[1], failures[0]);
        EXPECT_EQ(failures[2], failures[0]);
    }
}

// Each count is far beyond, or below, what the few following bytes could hold. Going by the case
// names, the bad count sits at the header length, vertex count, weight list count or bone name
// count in turn, or at the material count at offset 32.
TEST(ReadWMS, ImpossibleCountsFailBeforeAnyAllocation) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"huge header", le32(2147483647)},
        {"negative header", le32(-1)},
        {"huge vertex count", le32(0) + le32(2147483647)},
        {"huge weight lists", le32(0) + le32(0) + le32(2147483647) + std::string(64, '\0')},
        {"negative bone names", le32(0) + le32(0) + le32(0) + le32(-5)},
        {"huge materials", le32(0) + std::string(28, '\0') + le32(2147483647) + std::string(200, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingFeedback feedback;
        try {
            read(c.bytes, feedback);
            ADD_FAILURE() << "no failure";
        } catch (const MeshError& e) {
            EXPECT_NE(e.detail().find("byte offset"), std::string::npos) << e.detail();
        }
    }
}

// The bytes after the last section are ignored. NaN is checked with isnan, since it equals
// nothing, and -0.0 by its sign bit.
TEST(ReadWMS, TrailingBytesAreIgnoredAndFloatsKeptExactly) {
    MeshRecord mesh;
    mesh.positionVertices = {{NAN, -0.0f, 1e-45f}};
    test::RecordingFeedback feedback;
    const MeshRecord m = read(test::wmsBytes(mesh) + "junk", feedback);
    EXPECT_TRUE(std::isnan(m.positionVertices[0].x));
    EXPECT_TRUE(std::signbit(m.positionVertices[0].y));
    EXPECT_EQ(m.positionVertices[0].z, 1e-45f);
}

// A file that cannot be opened also throws MeshError, carrying the path as given.
TEST(ReadWMS, MissingFileFailsNamingIt) {
    test::RecordingFeedback feedback;
    try {
        readWMS("/nonexistent/x.wms", feedback);
        FAIL();
    } catch (const MeshError& e) {
        EXPECT_EQ(e.path(), "/nonexistent/x.wms");
    }
}

}  // namespace
}  // namespace qmc
