// Files as a 3D editor gives them back, and glTF files from elsewhere: no
// record of the game's numbering (an editor writes everything anew),
// vertices split at seams, joints in another order or renamed, extras kept
// or dropped; several meshes placed by nodes, strips, lines and what the
// game mesh cannot take.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "formats/gltf/write/gltf_writer.h"
#include "formats/wms/wms_reader.h"
#include "model/mesh_error.h"
#include "model/texture_path.h"
#include "operations/gltf_operations.h"
#include "robustness/gltf_glb_edit.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

using Weights = std::map<int32_t, double>;

// Every test here starts from the example character read from its .wms file.
MeshRecord example() {
    SilentFeedback quiet;
    return readWMS(QMC_EXAMPLES_DIR "/character.wms", quiet);
}

// What an editor shows of a weight list: bones added up, divided by the sum.
Weights shown(std::span<const BoneWeight> list, const std::map<int32_t, int32_t>& renumbered) {
    Weights w;
    double sum = 0;
    for (const BoneWeight& e : list) {
        const auto it = renumbered.find(e.boneNr);
        w[it == renumbered.end() ? e.boneNr : it->second] += e.weight;
        sum += e.weight;
    }
    for (auto& [bone, weight] : w) weight /= sum;
    return w;
}

// The same bones, each once, with weights within 1e-6.
void expectNear(const Weights& actual, const Weights& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (const auto& [bone, weight] : expected) {
        ASSERT_EQ(actual.count(bone), 1u) << "bone " << bone;
        EXPECT_NEAR(actual.at(bone), weight, 1e-6) << "bone " << bone;
    }
}

// The raw bits of the three coordinates; used as a map key, this matches positions bit for bit,
// with no tolerance.
std::array<uint32_t, 3> bitsOf(const Vector3& v) {
    std::array<uint32_t, 3> b;
    std::memcpy(b.data(), &v, 12);
    return b;
}

struct Edit {
    bool keepExtras = false;
    bool reverseJoints = false;
    bool renameLeftArm = false;
    bool moveVertexZero = false;  // moved up by 5 and given to the head alone
};

// Only the y component is applied, both in edit and in expectSameMesh.
const Vector3 kMovedBy{0, 5, 0};

// Changes a .glb of to-gltf the way an editor's export would.
void edit(test::Glb& glb, const MeshRecord& original, const Edit& e) {
    // Extras are dropped from the first mesh and from every material, which is the record that
    // tells the loader the game's numbering.
    nlohmann::json& j = glb.json;
    if (!e.keepExtras) {
        j["meshes"][0].erase("extras");
        for (auto& m : j["materials"]) m.erase("extras");
    }
    auto& joints = j["skins"][0]["joints"];
    const std::size_t count = joints.size();
    // Reversing the joint list alone would hand every vertex to other bones, so the JOINTS_0
    // values are rewritten below to count - 1 - old, and each vertex keeps its bones by node.
    if (e.reverseJoints) std::reverse(joints.begin(), joints.end());
    // Maps a bone number to its slot in the joint list, taking slot i as bone i in to-gltf's
    // output. With 13 joints reversed, bone 6 is slot 6 and bone 5 is slot 7.
    auto jointOfBone = [&](std::size_t bone) { return e.reverseJoints ? count - 1 - bone : bone; };
    if (e.renameLeftArm)
        j["nodes"][j["skins"][0]["joints"][jointOfBone(6)].get<std::size_t>()]["name"] = "Left Upper Arm";
    const Vector3 zero = original.positionVertices[0];
    for (auto& primitive : j["meshes"][0]["primitives"]) {
        const int position = primitive["attributes"]["POSITION"];
        const int jointsData = primitive["attributes"]["JOINTS_0"];
        const int weights = primitive["attributes"]["WEIGHTS_0"];
        // Runs over every glTF vertex of every primitive, so each copy of a vertex that was split
        // at a seam gets the same change.
        for (std::size_t v = 0; v < glb.count(position); ++v) {
            if (e.reverseJoints)
                for (std::size_t c = 0; c < 4; ++c) {
                    const auto old = glb.get<uint8_t>(jointsData, 4 * v + c);
                    glb.set<uint8_t>(jointsData, 4 * v + c, static_cast<uint8_t>(count - 1 - old));
                }
            const Vector3 p{glb.get<float>(position, 3 * v), glb.get<float>(position, 3 * v + 1),
                            glb.get<float>(position, 3 * v + 2)};
            // Only vertices exactly at the original position 0 are moved. The joint reversal above
            // has already run for them and is overwritten below.
            if (!e.moveVertexZero || !(p == zero)) continue;
            glb.set<float>(position, 3 * v + 1, p.y + kMovedBy.y);
            for (std::size_t c = 0; c < 4; ++c) {
                // Slot 0 gets bone 5's joint with weight 1 and the other three slots get weight 0.
                // jointOfBone gives the slot in the reversed order when the joints were reversed.
                glb.set<uint8_t>(jointsData, 4 * v + c, static_cast<uint8_t>(c == 0 ? jointOfBone(5) : 0));
                glb.set<float>(weights, 4 * v + c, c == 0 ? 1.0f : 0.0f);
            }
        }
    }
}

// The loaded mesh is the original up to the numbering of positions and
// normals: the same positions with the same weights (bone 6 renamed to a
// new number 12 when asked), the same triangles in their order within each
// material, every corner at the same normal and texture coordinates.
void expectSameMesh(const MeshRecord& loaded, const MeshRecord& original, const Edit& e) {
    std::map<int32_t, int32_t> renumbered;
    if (e.renameLeftArm) renumbered[6] = 12;
    // Original positions keyed by their bits (position 0 raised when it was moved), so every
    // loaded position can be traced back to its original number.
    std::map<std::array<uint32_t, 3>, int32_t> originalAt;
    for (std::size_t i = 0; i < original.positionVertices.size(); ++i) {
        Vector3 p = original.positionVertices[i];
        if (e.moveVertexZero && i == 0) p.y += kMovedBy.y;
        originalAt[bitsOf(p)] = static_cast<int32_t>(i);
    }
    // Two equal positions would share one key and make the tracing ambiguous.
    ASSERT_EQ(originalAt.size(), original.positionVertices.size()) << "the test needs positions apart";
    ASSERT_EQ(loaded.numPositionVertices(), original.numPositionVertices());
    // Every loaded position must have a weight list.
    ASSERT_EQ(loaded.numBoneWeights(), loaded.numPositionVertices());
    std::vector<int32_t> originalOf(loaded.positionVertices.size());
    for (std::size_t i = 0; i < loaded.positionVertices.size(); ++i) {
        const auto it = originalAt.find(bitsOf(loaded.positionVertices[i]));
        ASSERT_NE(it, originalAt.end()) << "position " << i << " is new";
        originalOf[i] = it->second;
        SCOPED_TRACE("position " + std::to_string(i));
        // The moved vertex must carry bone 5 alone. Every other vertex must carry the original's
        // weights after normalising, with bone 6 counted as 12 when it was renamed.
        const Weights expected = e.moveVertexZero && it->second == 0
                                     ? Weights{{5, 1.0}}
                                     : shown(original.boneWeights.of(static_cast<std::size_t>(it->second)), renumbered);
        expectNear(shown(loaded.boneWeights.of(i), {}), expected);
    }

    ASSERT_EQ(loaded.numTriangles(), original.numTriangles());
    ASSERT_EQ(loaded.numTextureTriangleArrays(), 2);
    // Triangles are matched by their rank within each material, since the loaded file may group
    // them in another order than the original.
    for (int32_t material = 0; material < original.numMaterials(); ++material) {
        std::vector<std::size_t> a, b;
        for (std::size_t t = 0; t < loaded.triangles.size(); ++t)
            if (loaded.triangles[t].materialNr == material) a.push_back(t);
        for (std::size_t t = 0; t < original.triangles.size(); ++t)
            if (original.triangles[t].materialNr == material) b.push_back(t);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k)
            for (std::size_t c = 0; c < 3; ++c) {
                const Triangle& x = loaded.triangles[a[k]];
                const Triangle& y = original.triangles[b[k]];
                SCOPED_TRACE("triangle " + std::to_string(b[k]) + " corner " + std::to_string(c));
                // Positions are compared through their original numbers, but normals and texture
                // coordinates by value, because their numbering is free to differ.
                EXPECT_EQ(originalOf[static_cast<std::size_t>(x.positionVertexNr[c])], y.positionVertexNr[c]);
                EXPECT_EQ(loaded.normalVertices[static_cast<std::size_t>(x.normalVertexNr[c])],
                          original.normalVertices[static_cast<std::size_t>(y.normalVertexNr[c])]);
                for (std::size_t set = 0; set < 2; ++set) {
                    const auto& lt = loaded.textureTriangleArrays[set].entries[a[k]].textureVertexNr[c];
                    const auto& ot = original.textureTriangleArrays[set].entries[b[k]].textureVertexNr[c];
                    const TextureVertex& lv = loaded.textureVertexArrays[set].entries[static_cast<std::size_t>(lt)];
                    const TextureVertex& ov = original.textureVertexArrays[set].entries[static_cast<std::size_t>(ot)];
                    EXPECT_EQ(lv.u, ov.u);
                    EXPECT_EQ(lv.v, ov.v);
                }
            }
    }
}

TEST(GltfFromEditor, SplitVerticesJoinAndJointsKeepTheirNumbersByName) {
    struct Case {
        const char* name;
        Edit edit;
        bool materialsFromOriginal;
    };
    // Edit fields in order: keepExtras, reverseJoints, renameLeftArm, moveVertexZero. The first
    // case drops the extras and takes the materials from the original .wms instead.
    const Case cases[] = {
        {"custom properties off, --materials", {false, true, true, true}, true},
        {"custom properties on", {true, true, true, true}, false},
        {"custom properties on, joints reordered", {true, true, false, false}, false},
    };
    const MeshRecord original = example();
    test::TempDir dir;
    // A copy of the original .wms is put beside the edited file, to be passed to loadGLTFFile as
    // the original.
    test::writeBytes(dir.file("original.wms"), test::readBytes(QMC_EXAMPLES_DIR "/character.wms"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingFeedback feedback;
        writeGLTF(original, dir.file("out"), GltfForm::binary, feedback);
        test::Glb glb = test::readGlb(dir.file("out.glb"));
        edit(glb, original, c.edit);
        test::writeGlb(dir.file("edited.glb"), glb);

        MeshRecord loaded;
        test::RecordingFeedback loading;
        // An empty string is passed when the case loads without the original.
        loadGLTFFile(dir.file("edited.glb"), loaded, loading, c.materialsFromOriginal ? dir.file("original.wms") : "");
        EXPECT_TRUE(loading.warnings.empty()) << loading.warnings.front();
        // The seams split 123 positions into 149 glTF vertices; the loader must join them back
        // together.
        EXPECT_NE(std::find(loading.lines.begin(), loading.lines.end(),
                            "Rebuilt from the glTF content: 149 glTF vertices became 123 positions"),
                  loading.lines.end());
        expectSameMesh(loaded, original, c.edit);
        // A renamed joint cannot be matched to its old bone, so bone 6's name is expected to be
        // cleared and the new name appended, which is number 12 in expectSameMesh.
        std::vector<std::string> bones = original.boneNames;
        if (c.edit.renameLeftArm) {
            bones[6].clear();
            bones.push_back("Left Upper Arm");
        }
        EXPECT_EQ(loaded.boneNames, bones);
        // The materials must equal the original's in every case, whether they come from the kept
        // extras or from the original file.
        EXPECT_EQ(loaded.materials, original.materials);
        EXPECT_EQ(loaded.className, original.className);
    }
}

// Without extras and without the original, the file's own words are all
// there is: material names, colours and textures, bones in joint order.
TEST(GltfFromEditor, WithoutExtrasOrOriginalMaterialsGetLibraryDefaultsAndBonesJointOrder) {
    const MeshRecord original = example();
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeGLTF(original, dir.file("out"), GltfForm::binary, feedback);
    test::Glb glb = test::readGlb(dir.file("out.glb"));
    // A default Edit only drops the extras: the joints keep their order and no vertex moves.
    edit(glb, original, {});
    glb.json["materials"][1]["doubleSided"] = true;
    glb.json["materials"][2]["pbrMetallicRoughness"]["baseColorFactor"] = {0.25, 0.5, 1.0, 0.5};
    // A relative URI with a percent escape: only the file name, decoded and without its folder or
    // extension, is expected in the game texture path.
    glb.json["images"][0]["uri"] = "../somewhere/else/stone%20wall.jpg";
    test::writeGlb(dir.file("edited.glb"), glb);

    MeshRecord loaded;
    test::RecordingFeedback loading;
    loadGLTFFile(dir.file("edited.glb"), loaded, loading);
    ASSERT_EQ(loading.warnings.size(), 1u);
    // With no extras, the loader warns exactly once that it has no game bone numbers, and bone
    // names then come in joint order, which here is the original order.
    EXPECT_NE(loading.warnings[0].find("records no game bone numbers"), std::string::npos);
    expectSameMesh(loaded, original, {});
    EXPECT_EQ(loaded.boneNames, original.boneNames);
    ASSERT_EQ(loaded.materials.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Expected: the library default for each material's name, with the colour and texture the
        // file carries, plus the one change made to each material above.
        Material expected = makeLibraryMaterial(original.materials[i].name);
        expected.diffuse = original.materials[i].diffuse;
        expected.texture = original.materials[i].texture;
        if (i == 0) expected.texture = gameTexturePath("stone wall");
        if (i == 1) expected.flags = 1 << 4;  // "2 Sided"
        if (i == 2) expected.diffuse = {0.25f, 0.5f, 1.0f, 0.5f};
        EXPECT_EQ(loaded.materials[i], expected);
    }
}

// With the game fields at hand, what the editor changed still wins.
TEST(GltfFromEditor, EditsOfNameColourTextureAndSidesWinOverTheGameFields) {
    const MeshRecord original = example();
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeGLTF(original, dir.file("out"), GltfForm::binary, feedback);
    test::Glb glb = test::readGlb(dir.file("out.glb"));
    // The extras are kept this time, so each change made to material 2 has to win over the game
    // fields they hold.
    auto& m = glb.json["materials"][2];
    m["name"] = "Suede Boots";
    m["doubleSided"] = true;
    m["pbrMetallicRoughness"]["baseColorFactor"] = {1.0, 0.0, 0.0, 1.0};
    // As an editor embeds an image it found: in a buffer, known by its name.
    glb.json["images"][2] = {{"name", "suede.png"}, {"bufferView", 0}, {"mimeType", "image/png"}};
    // and drops the texture it could not find.
    glb.json["materials"][0]["pbrMetallicRoughness"].erase("baseColorTexture");
    test::writeGlb(dir.file("edited.glb"), glb);

    MeshRecord loaded;
    test::RecordingFeedback loading;
    loadGLTFFile(dir.file("edited.glb"), loaded, loading);
    Material boots = original.materials[2];
    boots.name = "Suede Boots";
    boots.flags |= 1 << 4;
    boots.diffuse = {1, 0, 0, 1};
    // An embedded image has no URI, so its name, without the extension, gives the texture.
    boots.texture = gameTexturePath("suede");
    EXPECT_EQ(loaded.materials[2], boots);
    // Material 0 lost its baseColorTexture in the file, and it keeps the texture its game fields
    // hold rather than losing it.
    EXPECT_EQ(loaded.materials[0], original.materials[0]);  // the texture of the game fields stays
}

// No skin: every mesh where its node puts it; a mirroring node turns the
// winding back. Strips and fans become triangles; what the game mesh
// cannot hold is named.
TEST(GltfFromElsewhere, MeshesWithoutSkinArePlacedByTheirNodesAndTheRestIsNamed) {
    test::GltfBuilder b;
    const int triangle = b.floats({0, 0, 0, 1, 0, 0, 0, 1, 0}, "VEC3", 3);
    const int normals = b.floats({0, 0, 1, 0, 0, 1, 0, 0, 1}, "VEC3", 3);
    const int strip = b.floats({0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0}, "VEC3", 3);
    const int line = b.floats({0, 0, 0, 5, 5, 5}, "VEC3", 3);
    auto& j = b.glb.json;
    using Json = nlohmann::json;
    // A triangle with a morph target; the target is expected to be dropped with a warning.
    Json tri = {{"attributes", {{"POSITION", triangle}, {"NORMAL", normals}}}};
    tri["targets"] = Json::array({Json{{"POSITION", triangle}}});
    // glTF mode 5 is a triangle strip and mode 1 is lines.
    Json stripPrimitive = {{"attributes", {{"POSITION", strip}}}, {"mode", 5}};
    Json linePrimitive = {{"attributes", {{"POSITION", line}}}, {"mode", 1}};
    j["meshes"] = Json::array({Json{{"name", "tri"}, {"primitives", Json::array({tri})}},
                               Json{{"name", "strip"}, {"primitives", Json::array({stripPrimitive, linePrimitive})}}});
    // Node 0 puts mesh 0 at the origin and node 1 at x + 10. Node 3, mirrored in x, is reached
    // only through its parent, node 2, which moves it to z + 5. Node 4 puts the strip and the
    // lines at z − 5.
    j["nodes"] = {
        {{"mesh", 0}},
        {{"mesh", 0}, {"translation", {10, 0, 0}}},
        {{"children", {3}}, {"translation", {0, 0, 5}}},
        {{"mesh", 0}, {"scale", {-1, 1, 1}}},
        {{"mesh", 1}, {"translation", {0, 0, -5}}},
    };
    // Node 3 is not a root; it comes in only as node 2's child.
    j["scenes"] = {{{"nodes", {0, 1, 2, 4}}}};
    j["animations"] = {{{"channels", nlohmann::json::array()}, {"samplers", nlohmann::json::array()}}};
    test::TempDir dir;
    test::writeBytes(dir.file("scene.glb"), b.bytes());

    MeshRecord loaded;
    test::RecordingFeedback feedback;
    loadGLTFFile(dir.file("scene.glb"), loaded, feedback);
    // Three copies of the triangle (plain, shifted by 10, mirrored and raised to z = 5), then the
    // four strip vertices at z = -5. Example: the mirrored copy's corner (1,0,0) becomes (-1,0,0),
    // then (-1,0,5).
    const std::vector<Vector3> positions = {{0, 0, 0},  {1, 0, 0},  {0, 1, 0},  {10, 0, 0}, {11, 0, 0},
                                            {10, 1, 0}, {0, 0, 5},  {-1, 0, 5}, {0, 1, 5},  {0, 0, -5},
                                            {0, 1, -5}, {1, 0, -5}, {1, 1, -5}};
    EXPECT_EQ(loaded.positionVertices, positions);
    // The mirrored copy comes back as 6, 8, 7 so it still faces the same way. The strip's second
    // triangle swaps its first two vertices to keep the strip's winding, giving 11, 10, 12.
    const std::vector<std::array<int32_t, 3>> corners = {{0, 1, 2}, {3, 4, 5}, {6, 8, 7}, {9, 10, 11}, {11, 10, 12}};
    ASSERT_EQ(loaded.triangles.size(), corners.size());
    for (std::size_t t = 0; t < corners.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(loaded.triangles[t].positionVertexNr, corners[t]);
        EXPECT_EQ(loaded.triangles[t].materialNr, 0);  // the default material, which the file leaves to glTF
        // The three copies of mesh 0 share the one normal value, (0,0,1), which the x mirror
        // leaves unchanged; the strip has no normals, shown as -1.
        EXPECT_EQ(loaded.triangles[t].normalVertexNr[0], t < 3 ? 0 : -1);
    }
    // The same normal in all three copies is stored only once.
    EXPECT_EQ(loaded.normalVertices, (std::vector<Vector3>{{0, 0, 1}}));
    EXPECT_TRUE(loaded.boneNames.empty());
    EXPECT_TRUE(loaded.boneWeights.empty());
    ASSERT_EQ(loaded.materials.size(), 1u);
    EXPECT_EQ(loaded.materials[0].name, "default");
    const std::vector<std::string> warnings = {
        "the morph targets (shape keys) of mesh 0 \"tri\" are left out: only the base shape is taken",
        "the file's 1 animations are left out",
        "1 primitives of lines are left out (the game mesh holds triangles)",
    };
    EXPECT_EQ(feedback.warnings, warnings);
}

// Every mesh the scene places comes in, whichever skin it has: a second
// skin over the same joints adds no bones.
TEST(GltfFromElsewhere, EveryMeshOfTheSceneIsTakenWhateverItsSkin) {
    const MeshRecord original = example();
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeGLTF(original, dir.file("out"), GltfForm::binary, feedback);
    test::Glb glb = test::readGlb(dir.file("out.glb"));
    auto& j = glb.json;
    // Skin 1 is a copy of skin 0, over the same joints.
    j["skins"].push_back(j["skins"][0]);
    j["nodes"].push_back({{"name", "Hat"}, {"mesh", 0}});
    // Twin uses the copied skin and Sleeve uses the original one; Hat has no skin.
    j["nodes"].push_back({{"name", "Twin"}, {"mesh", 0}, {"skin", 1}});
    j["nodes"].push_back({{"name", "Sleeve"}, {"mesh", 0}, {"skin", 0}});
    const auto nodes = j["nodes"].size();
    // The three new nodes are added as scene roots, so the loader takes all of them.
    j["scenes"][0]["nodes"].insert(j["scenes"][0]["nodes"].end(), {nodes - 3, nodes - 2, nodes - 1});
    test::writeGlb(dir.file("more.glb"), glb);

    MeshRecord loaded;
    test::RecordingFeedback loading;
    loadGLTFFile(dir.file("more.glb"), loaded, loading);
    const std::vector<std::string> warnings = {
        "mesh 0 \"character\" (node " + std::to_string(nodes - 3) +
            " \"Hat\") has no skin and hangs below no joint: no bone moves its vertices (they get no weights)",
    };
    EXPECT_EQ(loading.warnings, warnings);
    // The body, its twin and its sleeve: the same mesh three times, its split
    // vertices joined into the same positions each time; the hat's vertices
    // apart, since they have no weights.
    EXPECT_EQ(loaded.numTriangles(), 4 * original.numTriangles());
    // The body, Twin and Sleeve share one set of positions. Hat's vertices have no weights, so
    // they are kept apart, which doubles the count.
    EXPECT_EQ(loaded.numPositionVertices(), 2 * original.numPositionVertices());
    EXPECT_EQ(loaded.boneNames, original.boneNames);
}

}  // namespace
}  // namespace qmc
