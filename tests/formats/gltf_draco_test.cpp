// glTF files whose meshes are compressed with KHR_draco_mesh_compression:
// they read as the same file uncompressed (exactly where the compression
// keeps every value, within its quantisation where it does not), and
// compressed data that is corrupt or does not match its JSON fails with a
// message naming the file and the primitive, before the decoder allocates
// for what it announces.
#if defined(QMC_HAVE_DRACO)

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../../fuzz/fuzz_inputs.h"
#include "formats/gltf/read/gltf_file.h"
#include "formats/gltf/read/gltf_reader.h"
#include "formats/gltf/write/gltf_writer.h"
#include "model/mesh_error.h"
#include "robustness/gltf_draco_edit.h"
#include "robustness/robust_support.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

using Json = nlohmann::json;

// Reads a file the way the program does, with feedback silenced; any MeshError from GltfFile or
// readGLTF reaches the caller unchanged.
MeshRecord readFile(const std::string& path) {
    SilentFeedback quiet;
    const GltfFile file(path);
    return readGLTF(file, nullptr, quiet);
}

// Returns the MeshError that reading throws, so a test can inspect its path and detail.
MeshError readFails(const std::string& path) {
    try {
        readFile(path);
    } catch (const MeshError& e) {
        return e;
    }
    // Reached only when the read succeeds: the returned error has the right path but an empty
    // detail, so every expected message is missing and the test fails.
    return MeshError(path, "");
}

// A skinned character with two UV sets: positions, normals, TEXCOORD_0/1,
// JOINTS_0 and WEIGHTS_0 in each primitive.
test::Glb characterGlb(const test::TempDir& dir, bool withRecord = true) {
    SilentFeedback quiet;
    // Writes the character uncompressed as plain.glb; the tests compare their compressed files
    // against readings of this file.
    writeGLTF(test::generateCharacter({4, 6, 3, true}), dir.file("plain"), GltfForm::binary, quiet);
    test::Glb glb = test::readGlb(dir.file("plain.glb"));
    // Without the game's record the reader rebuilds the mesh from the
    // primitives alone, as it does for any downloaded file.
    if (!withRecord) {
        // Each mesh's extras are dropped and plain.glb is written again, so the uncompressed
        // reading the tests compare against lacks the record too.
        for (Json& mesh : glb.json["meshes"]) mesh.erase("extras");
        test::writeGlb(dir.file("plain.glb"), glb);
    }
    return glb;
}

// Takes the Glb by value, so each call compresses a fresh copy and the caller's uncompressed Glb
// can be reused for the next case.
std::string compressedFile(const test::TempDir& dir, test::Glb glb, const test::DracoSettings& settings,
                           const std::function<void(test::Glb&)>& edit = {}) {
    test::compressWithDraco(glb, settings);
    // The edit runs after compression, so it tampers with the compressed result: the extension,
    // its bufferView or the compressed bytes themselves.
    if (edit) edit(glb);
    // Every call writes the same draco.glb, overwriting the file of the previous case.
    const std::string path = dir.file("draco.glb");
    test::writeGlb(path, glb);
    return path;
}

TEST(GltfDraco, LosslessCompressionReadsExactlyAsTheUncompressedFile) {
    test::TempDir dir;
    for (const bool withRecord : {true, false}) {
        SCOPED_TRACE(withRecord ? "with the game record" : "rebuilt");
        const test::Glb glb = characterGlb(dir, withRecord);
        // Empty settings are the compression defaults, which this test expects to keep every value
        // exactly.
        const std::string path = compressedFile(dir, glb, {});
        const MeshRecord plain = readFile(dir.file("plain.glb"));
        MeshRecord compressed = readFile(path);
        // Only the mesh name is exempted from the comparison; sameMesh must find everything else
        // identical.
        compressed.meshName = plain.meshName;
        EXPECT_TRUE(fuzz::sameMesh(compressed, plain));
        // The expected triangle count reuses the generator's first two arguments: 2 × 4 × 6 = 48.
        EXPECT_EQ(compressed.triangles.size(), 2u * 4 * 6);
        EXPECT_FALSE(compressed.boneWeights.allEntries().empty());
    }
}

// A triangle as its three corners, starting at the least: compression may
// reorder vertices and triangles and rotate corners, never flip them.
using Corners = std::array<Vector3, 3>;
// Turns each triangle into its corner positions, so meshes can be compared whatever vertex
// numbering and triangle order the decoder produced.
std::vector<Corners> trianglesOf(const MeshRecord& mesh) {
    std::vector<Corners> out;
    for (const Triangle& t : mesh.triangles) {
        Corners c;
        for (int k = 0; k < 3; ++k)
            c[static_cast<std::size_t>(k)] = mesh.positionVertices[static_cast<std::size_t>(t.positionVertexNr[k])];
        auto less = [](const Vector3& a, const Vector3& b) {
            return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
        };
        // A rotation keeps the winding, so a flipped triangle still differs. Example: corners
        // (1,0,0), (0,0,0), (0,1,0) have their least corner at index 1 and become (0,0,0),
        // (0,1,0), (1,0,0).
        std::rotate(c.begin(), std::min_element(c.begin(), c.end(), less), c.end());
        out.push_back(c);
    }
    return out;
}

// The largest difference in any coordinate between corresponding corners; it is zero only when all
// three corners are equal in the same rotation.
float distance(const Corners& a, const Corners& b) {
    float d = 0;
    for (std::size_t k = 0; k < 3; ++k)
        d = std::max({d, std::abs(a[k].x - b[k].x), std::abs(a[k].y - b[k].y), std::abs(a[k].z - b[k].z)});
    return d;
}

TEST(GltfDraco, EdgebreakerWithQuantisationReadsTheSameTrianglesWithinItsError) {
    test::TempDir dir;
    const test::Glb glb = characterGlb(dir, false);
    // The second setting is the 14 bits of quantisation that the comment below works from.
    const std::string path = compressedFile(dir, glb, {draco::MESH_EDGEBREAKER_ENCODING, 14});
    const std::vector<Corners> plain = trianglesOf(readFile(dir.file("plain.glb")));
    const std::vector<Corners> compressed = trianglesOf(readFile(path));
    ASSERT_EQ(compressed.size(), plain.size());
    // 14 bits over a mesh about 2 units across: steps of some 0.0001.
    for (const Corners& t : compressed) {
        float nearest = INFINITY;
        // Each compressed triangle is checked against every plain one, since the triangle order
        // may differ; the best match must lie within 0.001 in every coordinate.
        for (const Corners& u : plain) nearest = std::min(nearest, distance(t, u));
        EXPECT_LT(nearest, 0.001f);
    }
}

// These helpers all work on the first primitive of the first mesh, and non-const nlohmann
// operator[] creates any key that is missing.
Json& primitive(test::Glb& g) { return g.json["meshes"][0]["primitives"][0]; }
Json& extension(test::Glb& g) { return primitive(g)["extensions"]["KHR_draco_mesh_compression"]; }
Json& accessorOf(test::Glb& g, const char* attribute) {
    return g.json["accessors"][primitive(g)["attributes"][attribute].get<std::size_t>()];
}
Json& compressedView(test::Glb& g) { return g.json["bufferViews"][extension(g)["bufferView"].get<std::size_t>()]; }
// Points into the GLB's binary chunk at the compressed view's byteOffset, so a case can overwrite
// single bytes of the compressed stream.
char* compressedData(test::Glb& g) { return g.bin.data() + compressedView(g)["byteOffset"].get<std::size_t>(); }

TEST(GltfDraco, CorruptOrMismatchedDataFailsNamingTheFileAndThePrimitive) {
    struct Case {
        const char* fault;
        int method;
        std::function<void(test::Glb&)> edit;
        const char* says;
    };
    // Each case chooses one of the two Draco encodings, because some messages differ between them.
    const int sequential = draco::MESH_SEQUENTIAL_ENCODING, edgebreaker = draco::MESH_EDGEBREAKER_ENCODING;
    // Each entry names the fault for SCOPED_TRACE, chooses an encoding, edits the compressed file
    // and gives the text the error detail must contain.
    const Case cases[] = {
        {"cut short", edgebreaker,
         [](test::Glb& g) { compressedView(g)["byteLength"] = compressedView(g)["byteLength"].get<int>() / 2; },
         "holds compressed data that cannot be decoded"},
        {"not Draco", sequential, [](test::Glb& g) { compressedData(g)[0] = 'X'; },
         "holds compressed data that is not a Draco mesh"},
        {"a point cloud", sequential, [](test::Glb& g) { compressedData(g)[7] = 0; }, "is not a Draco mesh"},
        {"fewer indices in the JSON", edgebreaker,
         [](test::Glb& g) { g.json["accessors"][primitive(g)["indices"].get<std::size_t>()]["count"] = 3; },
         "has 3 indices in its JSON; its compressed data holds"},
        {"more vertices in the JSON, sequential", sequential,
         [](test::Glb& g) {
             // Every attribute accessor gets 1000, so the attributes still agree with one another
             // and disagree only with the stream; the case that changes NORMAL alone is the one
             // expected to report different lengths.
             for (const auto& [name, a] : primitive(g)["attributes"].items())
                 g.json["accessors"][a.get<std::size_t>()]["count"] = 1000;
         },
         "has 1000 vertices in its JSON; its compressed data holds"},
        {"more vertices in the JSON, edgebreaker", edgebreaker,
         [](test::Glb& g) {
             for (const auto& [name, a] : primitive(g)["attributes"].items())
                 g.json["accessors"][a.get<std::size_t>()]["count"] = 1000;
         },
         "has 1000 vertices in its JSON; its compressed data decodes to"},
        {"attributes of different lengths", sequential, [](test::Glb& g) { accessorOf(g, "NORMAL")["count"] = 7; },
         "has attributes of different lengths"},
        {"no such Draco attribute", sequential, [](test::Glb& g) { extension(g)["attributes"]["NORMAL"] = 99; },
         "has no Draco attribute 99 for \"NORMAL\""},
        {"an attribute the primitive lacks", sequential,
         [](test::Glb& g) { extension(g)["attributes"]["COLOR_0"] = 1; },
         "compresses the attribute \"COLOR_0\", which the primitive does not have"},
        {"components that differ", sequential, [](test::Glb& g) { accessorOf(g, "NORMAL")["type"] = "VEC4"; },
         "has 3 components in Draco attribute"},
        {"no bufferView", sequential, [](test::Glb& g) { extension(g).erase("bufferView"); },
         "has no bufferView for its compressed data"},
        {"bufferView past the buffer", sequential, [](test::Glb& g) { compressedView(g)["byteOffset"] = 1 << 30; },
         "reaching past the end of buffer 0"},
        {"not triangles", sequential, [](test::Glb& g) { primitive(g)["mode"] = 1; }, "is not made of triangles"},
    };
    test::TempDir dir;
    const test::Glb glb = characterGlb(dir, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Every case starts again from the same uncompressed Glb, so the edits never pile up.
        const std::string path = compressedFile(dir, glb, {c.method, 0}, c.edit);
        const MeshError e = readFails(path);
        EXPECT_EQ(e.path(), path);
        // Besides the case's own text, every message has to name the primitive and the mesh; on
        // failure the detail is printed.
        EXPECT_NE(e.detail().find("primitive 0 of mesh 0"), std::string::npos) << e.detail();
        EXPECT_NE(e.detail().find(c.says), std::string::npos) << e.detail();
    }
}

// A few bytes announcing a hundred million triangles: refused from the
// counts, before the decoder allocates for them.
TEST(GltfDraco, AnnouncedMillionsFailBeforeDecodingWithinTheMemoryBound) {
    // "DRACO", version 2.2, a mesh by edgebreaker, no flags; the standard
    // traversal; 3 vertices; 100000000 triangles as a varint.
    std::string stream = "DRACO";
    stream += std::string{2, 2, 1, 1, 0, 0, 0, 3};
    // This emits the count seven bits at a time, low bits first, with the high bit set on each
    // byte: 100000000, then 781250, then 6103 each give one byte, and the loop stops when 47 is
    // left.
    for (uint32_t v = 100000000; v >= 0x80; v >>= 7) stream += static_cast<char>((v & 0x7F) | 0x80);
    // The last varint byte has no continuation bit: 100000000 >> 21 is 47, the value the loop left
    // over.
    stream += static_cast<char>(100000000 >> 21);
    stream += std::string(16, '\0');
    test::GltfBuilder b;
    const int position = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    const int indices = b.indices({0, 1, 2});
    // 300000000 is three indices for each of the 100000000 announced triangles, so the JSON's
    // index count does not contradict the stream.
    b.glb.json["accessors"][static_cast<std::size_t>(indices)]["count"] = 300000000;
    b.glb.bin += stream;
    b.glb.json["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", b.glb.bin.size() - stream.size()}, {"byteLength", stream.size()}});
    b.glb.json["meshes"] = {
        {{"primitives",
          {{{"attributes", {{"POSITION", position}}},
            {"indices", indices},
            {"extensions",
             {{"KHR_draco_mesh_compression", {{"bufferView", 2}, {"attributes", {{"POSITION", 0}}}}}}}}}}}};
    test::TempDir dir;
    const std::string path = dir.file("announced.glb");
    test::writeBytes(path, b.bytes());
    // Memory is measured from here, around the read alone.
    test::PeakMemory peak;
    const MeshError e = readFails(path);
    EXPECT_EQ(e.path(), path);
    EXPECT_NE(e.detail().find("decodes to 100000000 triangles and 3 vertices: too many"), std::string::npos)
        << e.detail();
    // The memory bound is checked only where peak memory can be measured; the error message is
    // checked everywhere.
    if (peak.measurable()) {
        EXPECT_LT(peak.growthBytes(), 64 * test::kMB);
    }
}

}  // namespace
}  // namespace qmc

#endif
