// Hostile inputs of the kind no editor writes but anyone can make: counts
// that claim more than the file holds, a million nested braces, a polygon of
// a million corners, lines of tens of megabytes, a library named ten
// thousand times. Each must finish in time linear in its size and in memory
// a small multiple of it. Time is left to the test run's own limits; memory
// is measured where the platform allows it (see PeakMemory).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>

#include "formats/ams/ams_reader.h"
#include "formats/gltf/core/gltf_index_table.h"
#include "formats/gltf/read/gltf_file.h"
#include "formats/gltf/read/gltf_reader.h"
#include "formats/obj/obj_reader.h"
#include "formats/wms/wms_reader.h"
#include "gltf_glb_edit.h"
#include "model/mesh_error.h"
#include "operations/gltf_operations.h"
#include "operations/mesh_files.h"
#include "robust_support.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace qmc {
namespace {

using test::kMB;

void putLe32(std::string& bytes, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string repeat(std::string_view piece, std::size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) s.append(piece);
    return s;
}

TEST(RobustBounds, WmsClaimingTwoToTheThirtyOneMaterialsFailsBeforeAllocating) {
    const std::string empty = test::wmsBytes(MeshRecord{});  // the material count is the last field
    struct Case {
        uint32_t count;
        const char* says;
    };
    const Case cases[] = {{0x80000000u, "is negative (-2147483648)"}, {0x7FFFFFFFu, "is 2147483647, more than the"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::string bytes = empty + std::string(400, '\0');
        putLe32(bytes, empty.size() - 4, c.count);
        test::PeakMemory peak;
        test::RecordingFeedback feedback;
        try {
            readWMSBytes(bytes, "claims.wms", feedback);
            ADD_FAILURE() << "read";
        } catch (const MeshError& e) {
            EXPECT_EQ(e.path(), "claims.wms");
            EXPECT_NE(e.detail().find("material count"), std::string::npos) << e.detail();
            EXPECT_NE(e.detail().find(c.says), std::string::npos) << e.detail();
        }
        if (peak.measurable()) {
            EXPECT_LT(peak.growthBytes(), 4 * kMB);
        }
    }
}

// Every count and length of a real file in turn claims far more than the
// file holds: each must fail on its own check, not on an allocation.
TEST(RobustBounds, EveryWmsCountClaimingTooMuchFailsBeforeAllocating) {
    const std::string good = test::wmsBytes(test::generateCharacter({2, 3, 5, true, true}));
    const uint32_t claims[] = {0x80000000u, 0x7FFFFFFFu, 0x40000000u, 0xFFFFFFFFu, 0x00100000u};
    test::PeakMemory peak;
    int failed = 0;
    // Every field starts at an even offset: fields are 4 bytes, characters 2.
    for (std::size_t at = 0; at + 4 <= good.size(); at += 2)
        for (const uint32_t claim : claims) {
            std::string bytes = good;
            putLe32(bytes, at, claim);
            SilentFeedback quiet;
            try {
                readWMSBytes(bytes, "claims.wms", quiet);
            } catch (const MeshError& e) {
                ++failed;
                if (e.path() != "claims.wms") ADD_FAILURE() << "offset " << at << ": " << e.what();
            }
        }
    EXPECT_GT(failed, 0);
    if (peak.measurable()) {
        EXPECT_LT(peak.growthBytes(), 16 * kMB);
    }
}

// Depth is a counter, not recursion: a million blocks deep and back, then
// a million closed too many, is a long file that reads like a short one.
TEST(RobustBounds, AmsMillionNestedBracesReadInLinearTimeAndLittleMemory) {
    test::TempDir dir;
    const std::size_t n = 1000000;
    const std::string text = "Tarvokine::MVFMesh object\r\n{\r\n\tdeep\r\n" + repeat("{\r\n", n) + "0 = 1 2 3\r\n" +
                             repeat("}\r\n", n) + "\tpositionVertex\r\n\t{\r\n\t\t0 = 4 5 6\r\n\t}\r\n}\r\n" +
                             repeat("}\r\n", n) + "\tpositionVertex\r\n\t{\r\n\t\t0 = 7 8 9\r\n";
    const std::string path = dir.file("deep.ams");
    test::writeBytes(path, text);
    test::PeakMemory peak;
    SilentFeedback quiet;
    const MeshRecord mesh = readAMS(path, quiet);
    EXPECT_EQ(mesh.positionVertices, (std::vector<Vector3>{{4, 5, 6}}));
    if (peak.measurable()) {
        EXPECT_LT(peak.growthBytes(), 32 * kMB) << "input " << text.size();
    }
}

// A polygon becomes a fan: n corners give n - 2 triangles, however many.
TEST(RobustBounds, ObjFaceWithAMillionCornersGivesAFanOfNMinusTwo) {
    test::TempDir dir;
    const std::size_t corners = 1000000;
    const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1" +
                             repeat(" 2/1/1 3/1/1", (corners - 1) / 2) + " 2/1/1\nf 1 2 3\n";
    const std::string path = dir.file("fan.obj");
    test::writeBytes(path, text);
    test::PeakMemory peak;
    SilentFeedback quiet;
    MeshRecord mesh;
    readOBJ(path, mesh, quiet);
    ASSERT_EQ(mesh.numTriangles(), static_cast<int32_t>(corners - 2 + 1));
    ASSERT_EQ(mesh.textureTriangleArrays[0].entries.size(), corners - 2 + 1);
    EXPECT_EQ(mesh.triangles[0].positionVertexNr, (std::array<int32_t, 3>{0, 1, 2}));
    EXPECT_EQ(mesh.triangles[1].positionVertexNr, (std::array<int32_t, 3>{0, 2, 1}));
    EXPECT_EQ(mesh.triangles.back().positionVertexNr, (std::array<int32_t, 3>{0, 1, 2}));
    // Each corner past the second makes a triangle and a texture triangle
    // (44 bytes); the bound leaves room for the arrays' growth by doubling.
    const std::size_t made = mesh.triangles.size() * (sizeof(Triangle) + sizeof(TextureTriangle));
    if (peak.measurable()) {
        EXPECT_LT(peak.growthBytes(), 3 * made + 2 * text.size() + 16 * kMB);
    }
}

// Lines of 64 MB in every text reader: a number of 64 MB of digits, a
// name, a comment. Each reads, or fails with a message of a sensible
// length, in memory a few times the line. (The sanitizer build, which
// cannot measure memory, checks memory safety on lines of 4 MB.)
TEST(RobustBounds, LinesOfTensOfMegabytes) {
#ifdef QMC_TEST_UNDER_ASAN
    const std::size_t size = 4 * kMB;
#else
    const std::size_t size = 64 * kMB;
#endif
    const std::string digits(size, '7');
    const std::string letters(size, 'x');
    struct Case {
        const char* name;
        std::string obj;  // the OBJ text, or the game mesh text when ams is set
        std::string mtl;  // the library "lib.mtl" beside the OBJ file
        bool ams;
        bool fails;
    };
    const std::string amsHead = "Tarvokine::MVFMesh object\r\n{\r\n\tpositionVertex\r\n\t{\r\n\t\t0 = ";
    const std::string boneHead = "Tarvokine::MVFMesh object\r\n{\r\n\tboneName\r\n\t{\r\n\t\t0 = ";
    const std::string triangleHead =
        amsHead + "1 2 3\r\n\t}\r\n\ttriangle\r\n\t{\r\n\t\t0\r\n\t\t{\r\n\t\t\tmaterialNr = ";
    const Case cases[] = {
        {"ams number", amsHead + digits + " 1 2\r\n\t}\r\n}\r\n", "", true, true},
        {"ams whole number", triangleHead + digits + "\r\n", "", true, true},
        {"ams bone name", boneHead + letters + "\r\n\t}\r\n}\r\n", "", true, false},
        {"obj number", "v 1 2 " + digits + "\n", "", false, true},
        {"obj face number", "v 1 2 3\nf 1 1 " + digits + "\n", "", false, true},
        {"obj comment", "# " + letters + "\nv 1 2 3\n", "", false, false},
        {"obj library name", "mtllib " + letters + "\nv 1 2 3\n", "", false, false},
        {"mtl colour", "mtllib lib.mtl\n", "newmtl a\nKd 1 " + digits + " 1\n", false, true},
        {"mtl name", "mtllib lib.mtl\n", "newmtl " + letters + "\nKd 1 1 1\n", false, false},
    };
    test::TempDir dir;
    const std::string ams = dir.file("long.ams");
    const std::string obj = dir.file("long.obj");
    const std::string mtl = dir.file("lib.mtl");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& path = c.ams ? ams : obj;
        test::writeBytes(path, c.obj);
        test::writeBytes(mtl, c.mtl);
        const std::size_t inputSize = c.obj.size() + c.mtl.size();
        test::PeakMemory peak;
        test::RecordingFeedback feedback;
        MeshRecord mesh;
        try {
            if (c.ams)
                mesh = readAMS(path, feedback);
            else
                readOBJ(path, mesh, feedback);
            EXPECT_FALSE(c.fails) << "read";
        } catch (const MeshError& e) {
            EXPECT_TRUE(c.fails) << e.what();
            EXPECT_TRUE(test::namesFile(e, path) || test::namesFile(e, mtl)) << std::string(e.what()).substr(0, 200);
            EXPECT_LT(std::string(e.what()).size(), 1000u) << "a message quoting the whole line";
        }
        if (peak.measurable()) {
            EXPECT_LT(peak.growthBytes(), 8 * inputSize) << "input " << inputSize;
        }
    }
}

// Memory in proportion to the file also for small files: reading a few
// hundred bytes must not cost a block of megabytes.
TEST(RobustBounds, SmallFilesCostLittleMemory) {
    test::TempDir dir;
    test::writeBytes(dir.file("small.obj"), "mtllib small.mtl\nv 1 2 3\nv 4 5 6\nusemtl a\nf 1 2 1\n");
    test::writeBytes(dir.file("small.mtl"), "newmtl a\nKd 1 1 1\n");
    test::writeBytes(dir.file("small.ams"),
                     "Tarvokine::MVFMesh object\r\n{\r\n\tpositionVertex\r\n\t{\r\n\t\t0 = 1 2 3\r\n\t}\r\n}\r\n");
    test::writeBytes(dir.file("small.wms"), test::wmsBytes(test::generateCharacter({1, 3, 1, false})));
    test::PeakMemory peak;
    SilentFeedback quiet;
    for (int i = 0; i < 3; ++i) {
        MeshRecord mesh;
        readOBJ(dir.file("small.obj"), mesh, quiet);
        EXPECT_EQ(mesh.numMaterials(), 1);
        EXPECT_EQ(readAMS(dir.file("small.ams"), quiet).numPositionVertices(), 1);
        EXPECT_GT(readWMS(dir.file("small.wms"), quiet).numPositionVertices(), 0);
    }
    if (peak.measurable()) {
        EXPECT_LT(peak.growthBytes(), test::kMB);
    }
}

// Naming the same library again and again reads it once: otherwise a 150 KB
// OBJ file and a 1 KB library make a million materials.
TEST(RobustBounds, ALibraryNamedTenThousandTimesIsReadOnce) {
    test::TempDir dir;
    test::writeBytes(dir.file("lib.mtl"), repeat("newmtl m\nKd 1 1 1\n", 100));
    test::writeBytes(
        dir.file("many.obj"),
        repeat("mtllib lib.mtl\n", 5000) + repeat("mtllib ./lib.mtl lib.mtl\n", 5000) + "v 1 2 3\nusemtl m\nf 1 1 1\n");
    test::PeakMemory peak;
    test::RecordingFeedback feedback;
    MeshRecord mesh;
    readOBJ(dir.file("many.obj"), mesh, feedback);
    EXPECT_EQ(mesh.numMaterials(), 100);
    EXPECT_EQ(mesh.triangles.at(0).materialNr, 0);
    EXPECT_TRUE(feedback.messages.empty());
    if (peak.measurable()) {
        EXPECT_LT(peak.growthBytes(), 16 * kMB);
    }
}

// A skinned glTF mesh whose one primitive has `sets` JOINTS/WEIGHTS sets
// over `joints` joints: each JOINTS set is a window one joint further into
// one list, so that every set gives every vertex bones of its own (as far as
// there are joints), and all share one WEIGHTS accessor. A set costs some
// 110 bytes of JSON.
std::string manyWeightSets(std::size_t vertices, std::size_t sets, std::size_t joints) {
    test::GltfBuilder b;
    std::vector<float> positions;
    for (std::size_t v = 0; v < vertices; ++v) positions.insert(positions.end(), {static_cast<float>(v), 1, 2});
    const int position = b.floats(positions, "VEC3", 3);
    std::vector<uint16_t> jointList(4 * vertices + sets);
    for (std::size_t j = 0; j < jointList.size(); ++j) jointList[j] = static_cast<uint16_t>(j % joints);
    const int firstJoints = b.add(jointList, 5123, "VEC4", vertices);
    const int weights = b.floats(std::vector<float>(4 * vertices, 0.25f), "VEC4", 4);
    nlohmann::json attributes = {{"POSITION", position}};
    for (std::size_t s = 0; s < sets; ++s) {
        nlohmann::json window = b.glb.json["accessors"][static_cast<std::size_t>(firstJoints)];
        window["byteOffset"] = 2 * s;
        b.glb.json["accessors"].push_back(window);
        attributes["JOINTS_" + std::to_string(s)] = b.glb.json["accessors"].size() - 1;
        attributes["WEIGHTS_" + std::to_string(s)] = weights;
    }
    b.glb.json["meshes"] = {{{"primitives", {{{"attributes", attributes}, {"mode", 0}}}}}};
    nlohmann::json nodes = {{{"mesh", 0}, {"skin", 0}}}, skinJoints = nlohmann::json::array();
    for (std::size_t j = 1; j <= joints; ++j) {
        nodes.push_back(nlohmann::json::object());
        skinJoints.push_back(j);
    }
    b.glb.json["nodes"] = nodes;
    b.glb.json["skins"] = {{{"joints", skinJoints}}};
    b.glb.json["scenes"] = {{{"nodes", {0}}}};
    return b.bytes();
}

// The inverse of mixBits, to make hashes collide on purpose.
uint64_t unmixBits(uint64_t h) {
    auto unshift = [](uint64_t v, int s) {
        uint64_t x = v;
        for (int i = 0; i < 64 / s + 1; ++i) x = v ^ (x >> s);
        return x;
    };
    constexpr uint64_t kInverse1 = [] {  // of 0x7FB5D329728EA185 modulo 2^64, by Newton's steps
        uint64_t a = 0x7FB5D329728EA185u, x = a;
        for (int i = 0; i < 6; ++i) x *= 2 - a * x;
        return x;
    }();
    constexpr uint64_t kInverse2 = [] {
        uint64_t a = 0x81DADEF4BC2DD44Du, x = a;
        for (int i = 0; i < 6; ++i) x *= 2 - a * x;
        return x;
    }();
    h = unshift(h, 33) * kInverse2;
    h = unshift(h, 27) * kInverse1;
    return unshift(h, 31);
}

// A .glb of `count` points whose positions the vertex table once hashed all
// to the same slot: x and y are made from hashes that share their high bits
// (z is 1).
std::string collidingPoints(std::size_t count) {
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    const uint64_t zWord = mixBits(bits(1.0f) + 0x9E3779B97F4A7C15u);
    std::vector<float> positions;
    for (uint64_t n = 1; positions.size() < 3 * count; ++n) {
        const uint64_t word = unmixBits(uint64_t{5} << 60 | n * 0x9E3779B9u) ^ zWord;
        const auto x = static_cast<uint32_t>(word >> 32), y = static_cast<uint32_t>(word);
        const uint32_t xExponent = (x >> 23) & 0xFF, yExponent = (y >> 23) & 0xFF;
        if (xExponent == 0 || xExponent == 0xFF || yExponent == 0 || yExponent == 0xFF) continue;
        float fx, fy;
        std::memcpy(&fx, &x, 4);
        std::memcpy(&fy, &y, 4);
        positions.insert(positions.end(), {fx, fy, 1.0f});
    }
    test::GltfBuilder b;
    const int position = b.floats(positions, "VEC3", 3);
    b.glb.json["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", position}}}, {"mode", 0}}}}}};
    b.glb.json["nodes"] = {{{"mesh", 0}}};
    b.glb.json["scenes"] = {{{"nodes", {0}}}};
    return b.bytes();
}

// A binary game mesh of 20 000 textured materials, each on a triangle of
// its own.
std::string manyMaterialsWms(int count) {
    return test::wmsBytes(test::withMoreMaterials(test::generateCharacter({2, 3, 5, true}), count));
}

#ifndef _WIN32
// A few bytes that each make a costly element: a two-byte material heading
// (some 180 bytes in memory), a bare "newmtl" line, a bone numbered 999999
// in a 28-byte file, a face of a million corners, glTF JOINTS/WEIGHTS sets
// of a hundred bytes each that share their data; and writing glTF, whose
// materials are each a dozen JSON objects. Each input stays within 64
// times its size plus 64 MB, failing with a message that says what there is
// too much of before it would go past that, and takes under 10 seconds.
// Measured in a child process per input, so that memory freed by one input
// cannot hide the next one's.
TEST(RobustBounds, InputsMakingManyCostlyElementsStayWithinTheMemoryBound) {
    // The sanitizer build, which measures neither memory nor time, checks
    // memory safety on a tenth of the largest glTF inputs.
#ifdef QMC_TEST_UNDER_ASAN
    constexpr std::size_t kSanitized = 10;
#else
    constexpr std::size_t kSanitized = 1;
#endif
    test::TempDir dir;
    struct Case {
        const char* what;
        std::string file;  // read by its extension
        std::string bytes;
        std::string says;     // in the failure, or empty when the file reads
        bool toGltf = false;  // written as glTF (to-gltf) instead of read
    };
    const std::string mtl = repeat("newmtl\n", 4 * kMB / 7);
    test::writeBytes(dir.file("bare.mtl"), mtl);
    const Case cases[] = {
        {"bare material headings", "headings.ams",
         "x\n{\n\tmaterial\n\t{\n" + repeat("\t\tm\n", 4 * kMB / 4) + "\t}\n}\n", "too many materials"},
        {"bare library materials", "library.obj", "mtllib bare.mtl\nv 0 0 0\nf 1 1 1\n", "too many materials"},
        {"a bone numbered 999999", "bone.ams", "x\n{\n\tboneName\n\t{\n\t\t999999 = a\n\t}\n}\n",
         "bone number 999999 is too large"},
        {"weight lists of two bytes each", "lists.ams",
         "x\n{\n\tboneWeight\n\t{\n" + repeat("\t\tw\n", 4 * kMB / 4) + "\t}\n}\n", ""},
        {"a face of a million corners", "face.obj", "v 0 0 0\nf" + repeat(" 1", 1000000) + "\n", ""},
        {"10 000 JOINTS/WEIGHTS sets on 64 vertices (1.1 MB)", "sets.glb", manyWeightSets(64, 10000, 4096), ""},
        {"9 000 JOINTS/WEIGHTS sets on 2 000 vertices (1.1 MB)", "moresets.glb", manyWeightSets(2000, 9000, 4096),
         "too many JOINTS/WEIGHTS sets (9000 for 2000 vertices"},
        {"2 000 JOINTS/WEIGHTS sets of 4 joints on 20 000 vertices (0.9 MB)", "longsets.glb",
         manyWeightSets(20000 / kSanitized, 2000, 4), ""},
        {"6 000 JOINTS/WEIGHTS sets of 1 024 joints on 3 000 vertices (0.8 MB)", "widesets.glb",
         manyWeightSets(3000 / kSanitized, 6000, 1024), ""},
        {"120 000 glTF positions made to hash alike (1.4 MB)", "colliding.glb", collidingPoints(120000 / kSanitized),
         ""},
        {"20 000 textured materials written as glTF", "materials.wms",
         manyMaterialsWms(static_cast<int>(20000 / kSanitized)), "", true},
    };
    // Read whole, and for info (counted, not kept: the OBJ reader's scratch
    // room and second read buffer instead of the mesh).
    for (const Case& c : cases)
        for (const bool forInfo : {false, true}) {
            if (c.toGltf && forInfo) continue;
            SCOPED_TRACE(::testing::Message() << c.what << (forInfo ? ", for info" : ""));
            test::writeBytes(dir.file(c.file), c.bytes);
            const std::size_t inputSize = c.bytes.size() + (c.file == "library.obj" ? mtl.size() : 0);
            const int code = test::inChild([&] {
                test::PeakMemory peak;
                [[maybe_unused]] const auto start =
                    std::chrono::steady_clock::now();  // timed outside the sanitizer build
                SilentFeedback quiet;
                std::string failure;
                try {
                    MeshRecord mesh;
                    if (c.toGltf)
                        convertToGLTF(dir.file(c.file), Scale("100"), quiet);
                    else if (forInfo)
                        summarizeMeshFile(dir.file(c.file), quiet);
                    else if (c.file.ends_with(".glb"))
                        mesh = readGLTF(GltfFile(dir.file(c.file)), nullptr, quiet);
                    else if (c.file.ends_with(".obj"))
                        readOBJ(dir.file(c.file), mesh, quiet);
                    else
                        mesh = readAMS(dir.file(c.file), quiet);
                } catch (const MeshError& e) {
                    failure = e.what();
                }
                const bool outcome = c.says.empty() ? failure.empty() : failure.find(c.says) != std::string::npos;
                if (!outcome) std::fprintf(stderr, "unexpected outcome: %s\n", failure.c_str());
                if (peak.measurable() && peak.growthBytes() > 64 * inputSize + 64 * kMB) {
                    std::fprintf(stderr, "peak growth %zu bytes for %zu bytes of input\n", peak.growthBytes(),
                                 inputSize);
                    return 2;
                }
#ifndef QMC_TEST_UNDER_ASAN
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (seconds > 10) {
                    std::fprintf(stderr, "%.1f seconds for %zu bytes of input\n", seconds, inputSize);
                    return 3;
                }
#endif
                return outcome ? 0 : 1;
            });
            EXPECT_EQ(code, 0);
        }
}

// A library name can point anywhere: at a device that never ends or a pipe
// that never opens. Such a "file" is reported like an unreadable one, and
// the load goes on.
TEST(RobustBounds, ALibraryThatIsADeviceOrAPipeIsNotRead) {
    test::TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("pipe.mtl").c_str(), 0600), 0);
    const std::string libraries[] = {"/dev/zero", dir.file("pipe.mtl")};
    for (const std::string& library : libraries) {
        SCOPED_TRACE(library);
        test::writeBytes(dir.file("dev.obj"), "mtllib " + library + "\nv 1 2 3\n");
        const int code = test::inChild(
            [&] {
                test::RecordingFeedback feedback;
                MeshRecord mesh;
                readOBJ(dir.file("dev.obj"), mesh, feedback);
                const bool reported =
                    feedback.messages.size() == 1 &&
                    feedback.messages[0].find("Path/File access error: " + library) != std::string::npos;
                return reported && mesh.numPositionVertices() == 1 && mesh.numMaterials() == 0 ? 42 : 1;
            },
            RLIM_INFINITY, 20);
        EXPECT_EQ(code, 42);
    }
}
#endif

}  // namespace
}  // namespace qmc
