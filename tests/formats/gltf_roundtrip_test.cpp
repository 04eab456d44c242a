// A game mesh written as glTF and read back is the same game mesh, field by
// field and bit for bit: every array in its order, triangles with invalid
// materials, deleted bones, weights glTF cannot hold (more than eight, not
// summing to 1, naming no bone), material fields JSON cannot hold (INF),
// texts in the game's code page, arrays nothing points at, and as many
// materials and bones as a file can hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>
#include <string>

#include "formats/gltf/read/gltf_file.h"
#include "formats/gltf/read/gltf_reader.h"
#include "formats/gltf/write/gltf_writer.h"
#include "formats/wms/wms_reader.h"
#include "model/mesh_error.h"
#include "operations/export_operations.h"
#include "operations/gltf_operations.h"
#include "support/gltf_validation.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

// Everything a game mesh may hold that glTF has no place for.
MeshRecord oddMesh() {
    MeshRecord m = test::generateCharacter({2, 3, 7, true, true});
    m.triangles[0].materialNr = -1;
    m.triangles[1].materialNr = 7;  // no such material
    for (std::size_t i = 0; i < m.triangles.size(); ++i)
        m.triangles[i].smoothingGroup = static_cast<int32_t>(i % 3) * 5 - 1;
    m.triangles[2].normalVertexNr = {-1, -1, -1};
    m.triangles[3].normalVertexNr[1] = 999;  // out of range, kept as it is
    m.textureTriangleArrays[1].entries.resize(m.triangles.size() - 2);
    m.textureTriangleArrays[0].entries[4].textureVertexNr[2] = -1;
    m.normalVertices.push_back({0.25f, 0.5f, -0.75f});          // used by no triangle
    m.textureVertexArrays[1].entries.push_back({9.5f, -3, 0});  // used by no triangle
    m.textureVertexArrays.emplace_back();                       // a third set, empty, without texture triangles
    m.positionVertices.push_back({100, 200, 300});              // a loose vertex with weights
    m.boneWeights.addList({{2, 1}});

    m.boneWeights.replace(0, {{1, 0.5f}, {2, 0.1f}});  // sums to 0.6
    m.boneWeights.replace(1, {});
    m.boneWeights.replace(2, {});
    for (int32_t b = 0; b < 10; ++b) m.boneWeights.addEntry(2, {b == 7 ? 11 : b, 0.1f});  // ten, bone 11 twice
    m.boneWeights.replace(3, {{40, 0.5f}, {-1, 0.25f}, {3, -0.5f}, {4, std::numeric_limits<float>::infinity()}});
    m.boneNames[3] =
        "H\xFC"
        "fte \x80\x81";         // cp1252: u umlaut, euro sign, an undefined byte
    m.boneNames.push_back("");  // a deleted bone at the end

    Material& a = m.materials[0];
    a.power = std::numeric_limits<float>::infinity();
    a.uOffset = -0.0f;
    a.unknown1 = 77;
    a.unknown2 = -5;
    a.classNameLength = 99;
    a.texture = "..\\texture\\dark.wood.png";
    m.materials[1].texture.clear();
    m.materials[1].name.clear();
    m.materials[2].diffuse = {1.5f, -0.25f, 0.5f, 1};  // outside what glTF shows
    m.materials[2].flags = static_cast<int32_t>(0x80000010u);
    m.className = "Mesh\xE9";
    m.classNameLength = 3;
    return m;
}

MeshRecord withoutBones() {
    MeshRecord m = test::generateCharacter({3, 4, 2, true});
    m.boneNames.clear();
    m.boneWeights.clear();
    return m;
}

MeshRecord withoutNormalsAndUvs() {
    MeshRecord m = test::generateCharacter({3, 4, 3, false});
    m.normalVertices.clear();
    for (Triangle& t : m.triangles) t.normalVertexNr = {-1, -1, -1};
    m.textureTriangleArrays.clear();  // the texture vertices stay, used by nothing
    return m;
}

// Normals glTF cannot show as they are: it takes unit length only.
MeshRecord withNormalsOffUnitLength() {
    MeshRecord m = test::generateCharacter({3, 4, 8, true});
    Vector3& twice = m.normalVertices[m.triangles[0].normalVertexNr[0]];
    twice = {2 * twice.x, 2 * twice.y, 2 * twice.z};
    m.normalVertices[m.triangles[1].normalVertexNr[1]] = {0, 0, 0};
    m.triangles[2].normalVertexNr = {-1, -1, -1};
    return m;
}

MeshRecord withoutTriangles() {
    MeshRecord m = test::generateCharacter({2, 2, 4, true});
    m.triangles.clear();
    for (auto& set : m.textureTriangleArrays) set.entries.clear();
    return m;
}

MeshRecord example() {
    SilentFeedback quiet;
    return readWMS(QMC_EXAMPLES_DIR "/character.wms", quiet);
}

MeshRecord readBack(const std::string& path, test::RecordingFeedback& feedback) {
    const GltfFile file(path);
    return readGLTF(file, nullptr, feedback);
}

struct Case {
    const char* name;
    MeshRecord mesh;
    // What glTF itself forbids and the game mesh holds all the same: the
    // odd mesh has vertices whose every weight names no bone (so they weigh
    // nothing) and a weight of INF, which the record keeps for the way back.
    bool validGltf = true;
};

std::vector<Case> roundTripCases() {
    std::vector<Case> cases;
    cases.push_back({"example", example()});
    cases.push_back({"generated", test::generateCharacter({6, 9, 11, true, true})});
    cases.push_back({"one UV set", test::generateCharacter({4, 5, 12, false})});
    cases.push_back({"odd", oddMesh(), false});
    cases.push_back({"no bones", withoutBones()});
    cases.push_back({"no normals or UV sets", withoutNormalsAndUvs()});
    cases.push_back({"no triangles", withoutTriangles()});
    cases.push_back({"normals off unit length", withNormalsOffUnitLength()});
    // Many of what makes JSON elements: a primitive, accessors, a
    // material, a texture and an image per material; a node per bone.
    cases.push_back({"450 textured materials", test::withMoreMaterials(test::generateCharacter({2, 3, 5, true}), 450)});
    cases.push_back({"20 000 bones", test::withManyBones(test::generateCharacter({2, 3, 5, true}), 20000)});
    cases.push_back({"65 536 bones, all glTF joints can number",
                     test::withManyBones(test::generateCharacter({2, 3, 5, true}), 65536)});
    return cases;
}

TEST(GltfRoundTrip, EveryFieldComesBackExactlyInBothForms) {
    const std::vector<Case> cases = roundTripCases();
    test::TempDir dir;
    for (const Case& c : cases)
        for (const GltfForm form : {GltfForm::binary, GltfForm::text}) {
            SCOPED_TRACE(std::string(c.name) + (form == GltfForm::binary ? " .glb" : " .gltf"));
            test::RecordingFeedback written;
            const std::string path = writeGLTF(c.mesh, dir.file("m"), form, written);
            test::RecordingFeedback feedback;
            const MeshRecord back = readBack(path, feedback);
            MeshRecord expected = c.mesh;
            expected.meshName = "m";
            EXPECT_EQ(back, expected);
            EXPECT_EQ(back.positionVertices, expected.positionVertices);
            EXPECT_EQ(back.boneWeights, expected.boneWeights);
            EXPECT_EQ(back.triangles, expected.triangles);
            EXPECT_EQ(back.textureTriangleArrays, expected.textureTriangleArrays);
            EXPECT_EQ(back.materials, expected.materials);
            EXPECT_EQ(back.boneNames, expected.boneNames);
            ASSERT_FALSE(feedback.lines.empty());
            EXPECT_EQ(feedback.lines[0], "The file is as to-gltf wrote it: the game mesh comes back exactly");
            EXPECT_TRUE(feedback.warnings.empty()) << feedback.warnings[0];
        }
}

// Every case as the validator sees it, each in a folder of its own beside
// the game's texture folder.
TEST(GltfRoundTrip, EveryCasePassesTheValidatorInBothForms) {
    QMC_SKIP_WITHOUT_GLTF_VALIDATOR();
    test::TempDir dir;
    const std::filesystem::path meshes = dir.path() / "meshes";
    std::filesystem::create_directory(meshes);
    int number = 0;
    for (const Case& c : roundTripCases()) {
        if (!c.validGltf) continue;
        const std::string base = (meshes / ("case" + std::to_string(++number))).string();
        test::RecordingFeedback feedback;
        writeGLTF(c.mesh, base, GltfForm::binary, feedback);
        writeGLTF(c.mesh, base, GltfForm::text, feedback);
    }
    test::expectValidGltf(meshes);
}

// glTF wants a skin's joints to share one ancestor, and a skinned mesh's
// node at the root of the scene, where no parent seems to move it. The
// validator leaves the first unchecked for some numbers of joints, so the
// node tree is walked here: one node above every joint, itself no joint.
TEST(GltfRoundTrip, JointsHangBelowOneNodeAndTheSkinnedMeshIsARoot) {
    test::TempDir dir;
    for (const int bones : {1, 2, 3, 12, 13}) {
        SCOPED_TRACE(std::to_string(bones) + " bones");
        MeshRecord mesh = test::generateCharacter({3, 4, 6, true});
        mesh.boneNames.resize(static_cast<std::size_t>(std::min(bones, mesh.numBoneNames())));
        mesh = test::withManyBones(std::move(mesh), bones);
        test::RecordingFeedback feedback;
        const GltfFile file(writeGLTF(mesh, dir.file("m"), GltfForm::binary, feedback));
        const tinygltf::Model& model = file.model;
        std::vector<int> parent(model.nodes.size(), -1);
        for (std::size_t n = 0; n < model.nodes.size(); ++n)
            for (const int child : model.nodes[n].children)
                parent[static_cast<std::size_t>(child)] = static_cast<int>(n);
        ASSERT_EQ(model.skins.size(), 1u);
        const std::vector<int>& joints = model.skins[0].joints;
        ASSERT_EQ(joints.size(), static_cast<std::size_t>(bones));
        std::set<int> tops;
        for (int node : joints) {
            while (parent[static_cast<std::size_t>(node)] >= 0) node = parent[static_cast<std::size_t>(node)];
            tops.insert(node);
        }
        ASSERT_EQ(tops.size(), 1u);
        const int top = *tops.begin();
        EXPECT_EQ(std::count(joints.begin(), joints.end(), top), 0);
        EXPECT_EQ(model.skins[0].skeleton, top);
        const std::vector<int>& roots = model.scenes[0].nodes;
        EXPECT_EQ(std::count(roots.begin(), roots.end(), top), 1);
        for (std::size_t n = 0; n < model.nodes.size(); ++n)
            if (model.nodes[n].skin >= 0) {
                EXPECT_EQ(parent[n], -1);
                EXPECT_EQ(std::count(roots.begin(), roots.end(), static_cast<int>(n)), 1);
            }
    }
}

// What the editor cannot see is said once, and the way back still has it.
TEST(GltfRoundTrip, WeightsGltfCannotHoldAreNamedInWarnings) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeGLTF(oddMesh(), dir.file("odd"), GltfForm::binary, feedback);
    ASSERT_EQ(feedback.warnings.size(), 2u);
    EXPECT_EQ(feedback.warnings[0],
              "4 weights name no bone or are not positive: the editor does not see them (the file keeps them for the "
              "way back)");
    EXPECT_EQ(feedback.warnings[1],
              "1 vertices have weights for more than 8 bones: the editor sees the 8 largest (the file keeps all of "
              "them for the way back)");
    EXPECT_EQ(feedback.messages, std::vector<std::string>{dir.file("odd.glb") + " written"});

    // Weights without a single bone name make no skin: said, not silent.
    MeshRecord nameless = test::generateCharacter({2, 3, 5, true});
    nameless.boneNames.clear();
    test::RecordingFeedback namelessFeedback;
    writeGLTF(nameless, dir.file("nameless"), GltfForm::binary, namelessFeedback);
    ASSERT_EQ(namelessFeedback.warnings.size(), 1u);
    EXPECT_EQ(namelessFeedback.warnings[0], std::to_string(nameless.boneWeights.allEntries().size()) +
                                                " weights name bones the mesh has no names for: the file has no "
                                                "skin, and they are left out");
}

// Scaling is that of the OBJ export, in both directions.
TEST(GltfRoundTrip, ConvertScalesLikeTheObjExportAndLoadChangesTheMeshOnlyWhenComplete) {
    test::TempDir dir;
    const MeshRecord mesh = test::generateCharacter({3, 5, 9, true});
    test::writeWMSFile(dir.file("c.wms"), mesh);
    test::RecordingFeedback feedback;
    EXPECT_EQ(convertToGLTF(dir.file("c.wms"), Scale("50"), feedback), dir.file("c.glb"));
    MeshRecord loaded;
    const std::vector<std::string> read = loadGLTFFile(dir.file("c.glb"), loaded, feedback);
    EXPECT_EQ(read, std::vector<std::string>{dir.file("c.glb")});
    MeshRecord half = mesh;
    scalePositions(half, Scale("50"));
    EXPECT_EQ(loaded.positionVertices, half.positionVertices);
    EXPECT_EQ(loaded.triangles, mesh.triangles);

    test::writeBytes(dir.file("broken.glb"), "glTF");
    MeshRecord current = mesh;
    EXPECT_THROW(loadGLTFFile(dir.file("broken.glb"), current, feedback), MeshError);
    EXPECT_EQ(current, mesh);
}

TEST(GltfRoundTrip, TextFormReadsItsBufferBesideIt) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "my meshes");
    test::RecordingFeedback feedback;
    const MeshRecord mesh = test::generateCharacter({2, 3, 5, true});
    const std::string path = writeGLTF(mesh, dir.file("my meshes/a b"), GltfForm::text, feedback);
    EXPECT_EQ(path, dir.file("my meshes/a b.gltf"));
    const std::string json = test::readBytes(path);
    EXPECT_NE(json.find("\"uri\": \"a%20b.bin\""), std::string::npos);
    MeshRecord loaded;
    const std::vector<std::string> read = loadGLTFFile(path, loaded, feedback);
    EXPECT_EQ(read, (std::vector<std::string>{path, dir.file("my meshes/a b.bin")}));
    EXPECT_EQ(loaded.positionVertices, mesh.positionVertices);
}

}  // namespace
}  // namespace qmc
