// Hostile and broken glTF files: each row one fault in an otherwise good
// file, each failing with one MeshError that names the file and says what
// is wrong, in little memory; single changed bytes anywhere in a file read
// or fail, never crash (the sanitizer build shows that).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "formats/gltf/read/gltf_file.h"
#include "formats/gltf/read/gltf_reader.h"
#include "formats/gltf/write/gltf_writer.h"
#include "gltf_glb_edit.h"
#include "model/mesh_error.h"
#include "robust_support.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

using Json = nlohmann::json;
using test::kMB;

// Reads the file the way from-gltf does; returns the error, or "" when it reads.
MeshError readFails(const std::string& path) {
    // Both the GltfFile construction and readGLTF are inside the try, so a MeshError from either
    // stage becomes the result. An exception of any other type is not caught here and fails the
    // test.
    try {
        SilentFeedback quiet;
        const GltfFile file(path);
        // The mesh readGLTF returns is thrown away; only whether the read fails, and how, is
        // checked.
        readGLTF(file, nullptr, quiet);
    } catch (const MeshError& e) {
        return e;
    }
    // A read that succeeds still carries the path. Callers tell success apart only by the empty
    // detail, as the single-byte test does with e.detail().empty().
    return MeshError(path, "");
}

// Writes a generated character as binary glTF and returns the bytes of good.glb. Every hostile
// case edits this base. The writer is given the name without its extension, and the file is read
// back as good.glb.
std::string goodGlb(const test::TempDir& dir) {
    SilentFeedback quiet;
    // Cases below depend on what this mesh holds: JOINTS_0 and WEIGHTS_0 attributes, a skin of 12
    // joints, material 0 with a base colour texture, and an index list.
    writeGLTF(test::generateCharacter({2, 3, 5, true}), dir.file("good"), GltfForm::binary, quiet);
    return test::readBytes(dir.file("good.glb"));
}

// These return references into g.json, so an edit through them changes the JSON that joinGlb later
// writes. They assume the good file's layout: if a key is missing, get<std::size_t>() throws a
// JSON exception, not a MeshError.
Json& primitive(test::Glb& g) { return g.json["meshes"][0]["primitives"][0]; }
Json& accessorOf(test::Glb& g, const char* attribute) {
    return g.json["accessors"][primitive(g)["attributes"][attribute].get<std::size_t>()];
}
Json& indicesOf(test::Glb& g) { return g.json["accessors"][primitive(g)["indices"].get<std::size_t>()]; }

// Writes v little-endian over bytes at to at + 3, the byte order of GLB header and chunk fields.
// operator[] does not check bounds, so at + 4 must not exceed bytes.size(). For example, put32(b,
// 4, 1) puts 01 00 00 00 over the header's version field.
void put32(std::string& bytes, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Each case puts one fault into the good file and expects reading to throw a MeshError. That error
// must name bad.glb and its detail must contain the case's phrase. Where memory can be measured,
// peak growth must stay under 8 MB.
TEST(GltfHostile, EachFaultFailsWithAMessageNamingTheFile) {
    struct Case {
        const char* fault;
        // A case uses edit, raw or both. An edit runs on the split JSON and binary parts, and raw
        // then runs on the joined bytes. An empty std::function is skipped.
        std::function<void(test::Glb&)> edit;   // on the parts, or
        std::function<void(std::string&)> raw;  // on the bytes
        // This is a substring searched for in the detail, so the wording around it may change
        // freely.
        const char* says;
    };
    // Raw cases work on the GLB header. Offset 4 is the version, 12 is the first chunk's length
    // and 16 is its type. Byte 20 is the first byte of JSON. The value 0x7FFFFFF0 is 2147483632 in
    // decimal, which the expected message quotes. Halving the file leaves the header's total
    // length larger than the bytes present, and 7 bytes is less than the 12-byte header.
    const Case cases[] = {
        {"cut short", {}, [](std::string& b) { b.resize(b.size() / 2); }, "the file is cut short: its header says"},
        {"cut in the header", {}, [](std::string& b) { b.resize(7); }, "cut short inside its 12-byte"},
        {"version 1", {}, [](std::string& b) { put32(b, 4, 1); }, "is binary glTF version 1; only version 2"},
        {"first chunk not JSON",
         {},
         [](std::string& b) { put32(b, 16, 0x004E4942); },
         "the first chunk is not the JSON"},
        {"chunk claims more", {}, [](std::string& b) { put32(b, 12, 0x7FFFFFF0); }, "claims 2147483632 bytes"},
        {"not JSON", {}, [](std::string& b) { b[20] = '#'; }, "the JSON is not valid"},
        {"JSON not an object",
         [](test::Glb& g) {
             // Replacing the whole document with [1, 2] tests the check on the top-level type
             // rather than any field.
             g.json = Json::array({1, 2});
         },
         {},
         "is not an object"},
        {"glTF 1.0", [](test::Glb& g) { g.json["asset"]["version"] = "1.0"; }, {}, "only version 2 is read"},
        {"accessor count absurd",
         [](test::Glb& g) { accessorOf(g, "POSITION")["count"] = 4000000000u; },
         {},
         "claims 4000000000 elements"},
        {"accessor offset past its view",
         [](test::Glb& g) { accessorOf(g, "NORMAL")["byteOffset"] = 1u << 30; },
         {},
         "claims"},
        {"positions of the wrong component type",
         [](test::Glb& g) { accessorOf(g, "POSITION")["componentType"] = 5125; },
         {},
         "has components of type UNSIGNED_INT; it must be one of"},
        {"indices of floats",
         [](test::Glb& g) { indicesOf(g)["componentType"] = 5126; },
         {},
         "has components of type FLOAT; it must be one of UNSIGNED_BYTE, UNSIGNED_SHORT, UNSIGNED_INT"},
        {"positions as VEC2",
         [](test::Glb& g) { accessorOf(g, "POSITION")["type"] = "VEC2"; },
         {},
         "is VEC2; it must be VEC3"},
        {"accessor that does not exist",
         [](test::Glb& g) { primitive(g)["attributes"]["POSITION"] = 999; },
         {},
         "accessor 999 (POSITION of primitive 0 of mesh 0) does not exist"},
        {"bufferView that does not exist",
         [](test::Glb& g) { accessorOf(g, "NORMAL")["bufferView"] = 999; },
         {},
         "names bufferView 999, which does not exist"},
        {"bufferView past the buffer",
         [](test::Glb& g) { g.json["bufferViews"][0]["byteLength"] = 1u << 30; },
         {},
         "reaches past the end of buffer 0"},
        {"stride smaller than an element",
         [](test::Glb& g) {
             // Puts byteStride 4 on the view that holds POSITION. A VEC3 element takes 12 bytes,
             // and the expected message quotes both numbers.
             g.json["bufferViews"][accessorOf(g, "POSITION")["bufferView"].get<std::size_t>()]["byteStride"] = 4;
         },
         {},
         "byteStride 4 is smaller than an element (12 bytes)"},
        {"sparse accessor",
         [](test::Glb& g) {
             // The expected phrase is only "is sparse". The test therefore checks that a sparse
             // accessor is refused, whatever this block holds.
             accessorOf(g, "POSITION")["sparse"] = {{"count", 1},
                                                    {"indices", {{"bufferView", 0}, {"componentType", 5125}}},
                                                    {"values", {{"bufferView", 0}}}};
         },
         {},
         "is sparse"},
        {"buffer longer than the binary chunk",
         [](test::Glb& g) { g.json["buffers"][0]["byteLength"] = g.bin.size() + 100; },
         {},
         "bytes; it has"},
        {"index out of range",
         [](test::Glb& g) { g.set<uint32_t>(primitive(g)["indices"].get<int>(), 0, 60000); },
         {},
         "holds 60000 at 0; there are"},
        {"joint out of range",
         [](test::Glb& g) { g.set<uint8_t>(primitive(g)["attributes"]["JOINTS_0"].get<int>(), 0, 200); },
         {},
         "names joint 200; the skin has 12"},
        {"normals fewer than positions",
         [](test::Glb& g) { accessorOf(g, "NORMAL")["count"] = accessorOf(g, "NORMAL")["count"].get<int>() - 1; },
         {},
         "elements; POSITION has"},
        {"no POSITION", [](test::Glb& g) { primitive(g)["attributes"].erase("POSITION"); }, {}, "there is no POSITION"},
        {"a mode glTF does not know", [](test::Glb& g) { primitive(g)["mode"] = 9; }, {}, "has mode 9"},
        {"material that does not exist",
         [](test::Glb& g) { primitive(g)["material"] = 9; },
         {},
         "the material 9 of primitive 0"},
        {"texture that does not exist",
         [](test::Glb& g) { g.json["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["index"] = 9; },
         {},
         "material 0 names texture 9, which does not exist"},
        {"a node its own child", [](test::Glb& g) { g.json["nodes"][0]["children"] = {0}; }, {}, "is reached twice"},
        {"a scene node that does not exist",
         [](test::Glb& g) { g.json["scenes"][0]["nodes"].push_back(99); },
         {},
         "the scene names node 99"},
        {"a mesh that does not exist", [](test::Glb& g) { g.json["nodes"][0]["mesh"] = 5; }, {}, "names mesh 5"},
        {"a joint that does not exist",
         [](test::Glb& g) { g.json["skins"][0]["joints"][0] = 500; },
         {},
         "names node 500 as a joint"},
        {"no mesh in the scene", [](test::Glb& g) { g.json["scenes"][0]["nodes"] = {1}; }, {}, "the scene has no mesh"},
        {"a matrix of 15 numbers",
         [](test::Glb& g) { g.json["nodes"][0]["matrix"] = std::vector<double>(15, 1.0); },
         {},
         "has a matrix of the wrong length"},
        {"nesting 100 deep",
         [](test::Glb& g) {
             // Starts from [] and wraps it in a new array on each of 100 passes, giving 101 nested
             // arrays. That passes the 64-level limit the message names.
             Json deep = Json::array();
             for (int i = 0; i < 100; ++i) deep = Json::array({deep});
             g.json["extras"] = deep;
         },
         {},
         "the JSON nests deeper than 64 levels"},
        {"meshes compressed in a way not read",
         [](test::Glb& g) { g.json["extensionsRequired"] = {"EXT_meshopt_compression"}; },
         {},
         "needs the extension EXT_meshopt_compression"},
        {"a buffer at an absolute path",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = "/etc/passwd"; },
         {},
         "buffer 0 names \"/etc/passwd\", which is not a file name relative"},
        {"a buffer by URL",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = "http://example.com/x.bin"; },
         {},
         "which is not a file name relative"},
        {"a buffer at an absolute path, percent-encoded",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = "%2Fetc%2Fpasswd"; },
         {},
         "buffer 0 names \"%2Fetc%2Fpasswd\", which is not a file name relative"},
        {"a buffer on a Windows drive",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = "C:\\Windows\\win.ini"; },
         {},
         "which is not a file name relative"},
        {"a buffer up a folder",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = "../outside.bin"; },
         {},
         "buffer 0 names \"../outside.bin\", which climbs folders with \"..\""},
        {"a buffer up a folder, percent-encoded",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = "%2e%2e/outside.bin"; },
         {},
         "which climbs folders with \"..\""},
        {"a buffer up a folder with backslashes",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = "sub\\..\\..\\outside.bin"; },
         {},
         "which climbs folders with \"..\""},
        {"a buffer down and further up",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = "sub/%2E%2E%2F..%5Coutside.bin"; },
         {},
         "which climbs folders with \"..\""},
        {"a buffer name cut by a NUL",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = "good.glb%00.bin"; },
         {},
         "buffer 0 names \"good.glb%00.bin\", which holds a NUL byte"},
        {"a buffer name with a NUL in the JSON",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = std::string("good.glb\0.bin", 13); },
         {},
         "buffer 0 names \"good.glb\\x00.bin\", which holds a NUL byte"},
        {"a node name with a line break, reached twice",
         [](test::Glb& g) {
             // The name holds a line break and an escape sequence. The expected detail shows them
             // escaped as \n and \x1B, so quoting the name cannot put control characters into the
             // output.
             g.json["nodes"][0]["name"] = "Body\n\x1B[2J";
             // Making node 0 its own child gives a fault whose message quotes the node's name.
             g.json["nodes"][0]["children"] = {0};
         },
         {},
         "node 0 \"Body\\n\\x1B[2J\" is reached twice"},
        {"positions of NaN",
         [](test::Glb& g) {
             // The second argument of set is not an element number. As the expected message shows,
             // index 4 of the VEC3 positions falls in element 1, while index 1 of the VEC4 weights
             // is still element 0.
             g.set<float>(primitive(g)["attributes"]["POSITION"].get<int>(), 4,
                          std::numeric_limits<float>::quiet_NaN());
         },
         {},
         "(POSITION of primitive 0 of mesh 0) holds NAN at element 1, which is not a finite number"},
        {"a normal of infinity",
         [](test::Glb& g) {
             g.set<float>(primitive(g)["attributes"]["NORMAL"].get<int>(), 0, std::numeric_limits<float>::infinity());
         },
         {},
         "(NORMAL of primitive 0 of mesh 0) holds INF at element 0, which is not a finite number"},
        {"a weight of minus infinity",
         [](test::Glb& g) {
             g.set<float>(primitive(g)["attributes"]["WEIGHTS_0"].get<int>(), 1,
                          -std::numeric_limits<float>::infinity());
         },
         {},
         "(WEIGHTS_0 of primitive 0 of mesh 0) holds -INF at element 0, which is not a finite number"},
        {"a node matrix that overflows the coordinates",
         [](test::Glb& g) {
             // In glTF a skinned mesh ignores the transform of the node that holds it. Erasing the
             // skin makes the matrix apply to the points.
             g.json["nodes"][0].erase("skin");
             // A diagonal of 1e38 scales every coordinate of the mesh. The expected message
             // reports the first point that comes out too large.
             g.json["nodes"][0]["matrix"] = {1e38, 0, 0, 0, 0, 1e38, 0, 0, 0, 0, 1e38, 0, 0, 0, 0, 1};
         },
         {},
         "the transform of node 0 makes the point ("},
        {"a scale that overflows the coordinates",
         [](test::Glb& g) {
             g.json["nodes"][0].erase("skin");
             // 1e300 fits a JSON number and a double, yet the scaled y coordinates do not fit the
             // fields the message names.
             g.json["nodes"][0]["scale"] = {1, 1e300, 1};
         },
         {},
         ") too large for its fields"},
        {"scales that overflow together",
         [](test::Glb& g) {
             g.json["nodes"][0].erase("skin");
             g.json["nodes"][0]["scale"] = {1e300, 1e300, 1e300};
             // A new root scales by 1e300 again, so node 0's total scale would be 1e600. That is
             // beyond any double, which is why this message speaks of the transform not being
             // computable rather than of a point.
             g.json["nodes"].push_back({{"children", {0}}, {"scale", {1e300, 1e300, 1e300}}});
             // The new node is last, at index size() - 1, and replaces node 0 as the scene's first
             // root.
             g.json["scenes"][0]["nodes"][0] = g.json["nodes"].size() - 1;
         },
         {},
         "the transform of node 0 (with those of the nodes above it) is too large to be computed"},
        {"a data URI not in base64",
         [](test::Glb& g) { g.json["buffers"][0]["uri"] = "data:application/octet-stream,abc"; },
         {},
         "a data URI that is not base64"},
        {"a buffer the library cannot read",
         [](test::Glb& g) { g.json["accessors"][0].erase("count"); },
         {},
         "the glTF content cannot be read"},
    };
    test::TempDir dir;
    const std::string good = goodGlb(dir);
    const std::string path = dir.file("bad.glb");
    // Every case starts from the same good bytes and overwrites the same bad.glb, so each expects
    // the same path.
    for (const Case& c : cases) {
        // SCOPED_TRACE tags any failure inside the loop with the case's fault name.
        SCOPED_TRACE(c.fault);
        std::string bytes = good;
        if (c.edit) {
            // Only cases with an edit are split and rejoined. A raw change then applies to the
            // bytes after any edit.
            test::Glb glb = test::splitGlb(good);
            c.edit(glb);
            bytes = test::joinGlb(glb);
        }
        if (c.raw) c.raw(bytes);
        test::writeBytes(path, bytes);
        // The measurement starts after the file is written, so it spans only this case's read.
        test::PeakMemory peak;
        const MeshError e = readFails(path);
        EXPECT_EQ(e.path(), path);
        EXPECT_NE(e.detail().find(c.says), std::string::npos) << e.detail();
        // Where the platform cannot measure memory, the bound is skipped rather than failed.
        if (peak.measurable()) {
            // One bound covers every fault. Claims such as 4000000000 elements or an offset of 1
            // << 30 must be refused without allocating for them.
            EXPECT_LT(peak.growthBytes(), 8 * kMB);
        }
    }
}

// The text form's buffer is a file of its own: missing, a folder, shorter
// than it claims, or outside the glTF file's folder even where there is a
// file of that name.
TEST(GltfHostile, BufferFilesThatCannotServe) {
    test::TempDir dir;
    SilentFeedback quiet;
    // The text form writes m.gltf and a separate m.bin. The cases change only the buffer's uri and
    // leave m.bin in place.
    writeGLTF(test::generateCharacter({2, 3, 5, true}), dir.file("m"), GltfForm::text, quiet);
    const std::string gltf = dir.file("m.gltf");
    const std::string text = test::readBytes(gltf);
    struct Case {
        const char* uri;
        std::string path;  // the file the message names
        const char* says;
    };
    // folder.bin is a directory, and short.bin holds 4 bytes, fewer than the buffer's byteLength.
    std::filesystem::create_directory(dir.path() / "folder.bin");
    std::filesystem::create_directory(dir.path() / "sub");
    test::writeBytes(dir.file("short.bin"), "1234");
    // This leaves the temp folder through its parent and comes back in, for example
    // "../tmp1/m.bin". It names the real m.bin but must still be refused for its "..".
    const std::string above = "../" + dir.path().filename().string() + "/m.bin";  // m.bin itself, the long way
    // The path column says whose file the error names. A buffer file that cannot be opened is
    // reported against that file, with any detail. A bad uri, or a file shorter than it claims, is
    // reported against m.gltf.
    const Case cases[] = {
        {"missing.bin", dir.file("missing.bin"), ""},
        {"folder.bin", dir.file("folder.bin"), ""},
        {"short.bin", gltf, "buffer 0 claims"},
        {above.c_str(), gltf, "climbs folders with \"..\""},
        {"sub/../m.bin", gltf, "climbs folders with \"..\""},
        {"sub/%2E%2E/m.bin", gltf, "climbs folders with \"..\""},
        {"m.bin%00.txt", gltf, "holds a NUL byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        // Each case parses the original text again, so faults never pile up across cases sharing
        // m.gltf.
        Json json = Json::parse(text);
        json["buffers"][0]["uri"] = c.uri;
        test::writeBytes(gltf, json.dump());
        const MeshError e = readFails(gltf);
        // e.what() is streamed on failure to show the whole message, not only the compared path.
        EXPECT_EQ(e.path(), c.path) << e.what();
        EXPECT_NE(e.detail().find(c.says), std::string::npos) << e.detail();
        // find("") returns 0, never npos, so the check above passes for cases with an empty
        // phrase. This line is what requires those reads to actually fail.
        EXPECT_FALSE(e.detail().empty());
    }
}

// A buffer file is read only as far as its byteLength: a 1 KB .gltf that
// names a file of 3 GB reads as fast, and in as little memory, as one that
// names a file of the right size.
TEST(GltfHostile, ABufferFileIsReadOnlyAsFarAsItsByteLength) {
    test::TempDir dir;
    SilentFeedback quiet;
    const MeshRecord mesh = test::generateCharacter({2, 3, 5, true});
    writeGLTF(mesh, dir.file("m"), GltfForm::text, quiet);
    // The size is taken before the file grows, because the buffer's byteLength still describes
    // only this prefix.
    const std::uintmax_t written = std::filesystem::file_size(dir.path() / "m.bin");
    // 3 << 30 is 3221225472 bytes. Growing the file appends zero bytes after the data, so the
    // first written bytes still hold the mesh.
    std::filesystem::resize_file(dir.path() / "m.bin", std::uintmax_t{3} << 30);  // sparse: no disk taken
    const auto start = std::chrono::steady_clock::now();
    test::PeakMemory peak;
    const GltfFile file(dir.file("m.gltf"));
    const MeshRecord back = readGLTF(file, nullptr, quiet);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Equal positions and weights show that the buffer's data was still read correctly from the
    // start of the grown file.
    EXPECT_EQ(back.positionVertices, mesh.positionVertices);
    EXPECT_EQ(back.boneWeights, mesh.boneWeights);
    // This holds only if the reader counts byteLength bytes of m.bin, not its 3 GB on disk.
    EXPECT_EQ(file.inputBytes, test::readBytes(dir.file("m.gltf")).size() + written);
    EXPECT_LT(seconds, 2.0);
    if (peak.measurable()) {
        EXPECT_LT(peak.growthBytes(), 8 * kMB);
    }
}

// A .gltf of a few kilobytes that names one 16 MB buffer file a thousand
// times, spelled four ways, reads that file once: not 16 GB.
TEST(GltfHostile, ABufferFileNamedAThousandTimesIsReadOnce) {
    test::TempDir dir;
    SilentFeedback quiet;
    const MeshRecord mesh = test::generateCharacter({2, 3, 5, true});
    writeGLTF(mesh, dir.file("m"), GltfForm::text, quiet);
    const std::size_t size = 16 * kMB;
    // The file grows to 16 MB of mostly zero bytes. Each buffer below claims all 16 MB as its
    // byteLength.
    std::filesystem::resize_file(dir.path() / "m.bin", size);
    Json json = Json::parse(test::readBytes(dir.file("m.gltf")));
    // Each spelling names the same file: "./" prefixes it, "%2E" decodes to the dot, and ".//"
    // adds an empty path segment.
    const char* spellings[] = {"m.bin", "./m.bin", "m%2Ebin", ".//m.bin"};
    json["buffers"] = Json::array();
    // i % 4 cycles through the spellings, 250 buffers each. Reading each buffer separately would
    // take 1000 × 16 MB, some 16 GB.
    for (int i = 0; i < 1000; ++i) json["buffers"].push_back({{"uri", spellings[i % 4]}, {"byteLength", size}});
    test::writeBytes(dir.file("m.gltf"), json.dump());
    const auto start = std::chrono::steady_clock::now();
    test::PeakMemory peak;
    const GltfFile file(dir.file("m.gltf"));
    const MeshRecord back = readGLTF(file, nullptr, quiet);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(back.positionVertices, mesh.positionVertices);
    // filesRead lists each file once, in order: the .gltf, then m.bin.
    EXPECT_EQ(file.filesRead, (std::vector<std::string>{dir.file("m.gltf"), dir.file("m.bin")}));
    EXPECT_LT(seconds, 2.0);
    if (peak.measurable()) {
        // The bound allows exactly one copy of the 16 MB buffer plus 8 MB.
        EXPECT_LT(peak.growthBytes(), size + 8 * kMB);
    }
}

// A megabyte of JSON can claim more elements than memory should hold: it
// is measured before it is parsed.
TEST(GltfHostile, JsonOfMillionsOfElementsFailsBeforeParsing) {
    test::TempDir dir;
    const test::Glb glb = test::splitGlb(goodGlb(dir));
    // A million and a half empty objects in four and a half megabytes.
    std::string json = glb.json.dump();
    json.pop_back();
    json += ",\"extras\":[{}";
    // The loop starts at 1 because the first {} is written with the opening bracket. That makes
    // 1500000 elements, each ",{}" adding 3 bytes, about 4.5 MB.
    for (int i = 1; i < 1500000; ++i) json += ",{}";
    json += "]}";
    const std::string path = dir.file("many.glb");
    // The JSON is passed as text, so the oversized document reaches the file without being parsed
    // by the test.
    test::writeBytes(path, test::joinGlbText(json, glb.bin));
    test::PeakMemory peak;
    const MeshError e = readFails(path);
    EXPECT_NE(e.detail().find("too many JSON elements"), std::string::npos) << e.detail();
    if (peak.measurable()) {
        // The bound is a few times the file's size and applies whether or not the read fails.
        EXPECT_LT(peak.growthBytes(), 32 * kMB);
    }
}

// Few bytes can place one mesh many times: what the placed copies would
// cost is counted against the file's size before each is built.
TEST(GltfHostile, OneMeshPlacedThousandsOfTimesFailsWithinTheMemoryBound) {
    test::GltfBuilder b;
    std::vector<float> positions;
    for (int i = 0; i < 300; ++i)
        positions.insert(positions.end(), {static_cast<float>(i), static_cast<float>(i % 7), 0});
    const int position = b.floats(positions, "VEC3", 3);
    // One mesh with one primitive that holds only POSITION, with no indices or mode.
    b.glb.json["meshes"] = {{{"primitives", {{{"attributes", {{"POSITION", position}}}}}}}};
    Json nodes = Json::array(), roots = Json::array();
    // 5000 nodes each place mesh 0, shifted by i along x, and all are scene roots. That is 5000 ×
    // 300 = 1500000 placed vertices from a file that grows by only tens of bytes per node.
    for (int i = 0; i < 5000; ++i) {
        nodes.push_back({{"mesh", 0}, {"translation", {i, 0, 0}}});
        roots.push_back(i);
    }
    b.glb.json["nodes"] = nodes;
    b.glb.json["scenes"] = {{{"nodes", roots}}};
    test::TempDir dir;
    const std::string path = dir.file("copies.glb");
    test::writeBytes(path, b.bytes());
    test::PeakMemory peak;
    const MeshError e = readFails(path);
    EXPECT_EQ(e.path(), path);
    EXPECT_NE(e.detail().find("too many vertices and triangles"), std::string::npos) << e.detail();
    if (peak.measurable()) {
        // The bound grows with the file: 64 MB plus 64 times its size.
        EXPECT_LT(peak.growthBytes(), 64 * kMB + 64 * test::readBytes(path).size());
    }
}

// A sample of single-byte changes all over a small file.
TEST(GltfHostile, SingleChangedBytesReadOrFailNamingTheFile) {
    test::TempDir dir;
    const std::string good = goodGlb(dir);
    const std::string path = dir.file("changed.glb");
    int failed = 0, read = 0;
    // Offsets go up by 11 below 2048 and by 97 after that: 0, 11, …, 2046, then 2057, 2154, and so
    // on. Sampling is denser where the header and JSON sit.
    for (std::size_t at = 0; at < good.size(); at += at < 2048 ? 11 : 97)
        for (const char byte : {'9', '\xFF', '"'}) {
            std::string bytes = good;
            // A byte already equal to the replacement gives an unchanged file, so it is skipped.
            if (bytes[at] == byte) continue;
            bytes[at] = byte;
            test::writeBytes(path, bytes);
            const MeshError e = readFails(path);
            // An empty detail is readFails' mark of a successful read.
            if (e.detail().empty()) {
                ++read;
                continue;
            }
            ++failed;
            EXPECT_EQ(e.path(), path) << "byte " << at << ": " << e.what();
        }
    // Both counters must be nonzero, so the sample must hold changes the reader rejects and
    // changes it still reads through.
    EXPECT_GT(failed, 0);
    EXPECT_GT(read, 0);
}

}  // namespace
}  // namespace qmc
