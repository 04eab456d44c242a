// glTF files as other tools write them: an armature below a node that turns
// Z up into Y up, joints posed away from their bind pose, a character split
// into meshes with skins of their own, joints and materials without names.
// Each fixture is small enough that what the scene shows at rest can be
// worked out by hand from glTF's skinning formula (sum of weight x
// jointWorld x inverseBindMatrix x position).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "formats/ams/ams_writer.h"
#include "operations/gltf_operations.h"
#include "operations/mesh_check.h"
#include "robustness/gltf_glb_edit.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

using Json = nlohmann::json;
constexpr float kHalfRoot2 = 0.70710678118654752f;

// Column-major 4 x 4 matrices, as an inverseBindMatrices accessor holds them.
std::vector<float> translation(float x, float y, float z) { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1}; }
std::vector<float> identity() { return translation(0, 0, 0); }

std::vector<float> joined(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One triangle per vertex triple, each vertex carried by the joints and
// weights given (one JOINTS_0/WEIGHTS_0 set).
struct SkinnedPrimitive {
    std::vector<float> positions;
    std::vector<float> normals;
    std::vector<uint8_t> joints;
    std::vector<float> weights;
};

Json primitiveOf(test::GltfBuilder& b, const SkinnedPrimitive& p) {
    Json attributes = {{"POSITION", b.floats(p.positions, "VEC3", 3)}};
    if (!p.normals.empty()) attributes["NORMAL"] = b.floats(p.normals, "VEC3", 3);
    if (!p.joints.empty()) {
        attributes["JOINTS_0"] = b.add(p.joints, 5121, "VEC4", p.joints.size() / 4);
        attributes["WEIGHTS_0"] = b.floats(p.weights, "VEC4", 4);
    }
    return {{"attributes", attributes}};
}

MeshRecord load(const test::GltfBuilder& b, test::RecordingFeedback& feedback, const std::string& materialsFrom = {}) {
    test::TempDir dir;
    test::writeBytes(dir.file("scene.glb"), b.bytes());
    MeshRecord loaded;
    loadGLTFFile(dir.file("scene.glb"), loaded, feedback, materialsFrom);
    return loaded;
}

void expectAt(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5);
    EXPECT_NEAR(actual.y, expected.y, 1e-5);
    EXPECT_NEAR(actual.z, expected.z, 1e-5);
}

std::map<int32_t, float> weightsOf(const MeshRecord& mesh, std::size_t vertex) {
    std::map<int32_t, float> w;
    for (const BoneWeight& e : mesh.boneWeights.of(vertex)) w[e.boneNr] += e.weight;
    return w;
}

// The usual export of an armature made Z up: the armature node turns the
// scene by -90 degrees about X, its joints below, the mesh bound in the
// armature's space (so every joint's world x inverse bind is that turn), and
// the mesh node's own transform ignored, as glTF wants for a skinned mesh.
TEST(GltfFromElsewhere, ASkinnedMeshBelowATurnedArmatureComesInAsTheSceneShowsIt) {
    test::GltfBuilder b;
    const SkinnedPrimitive body{{1, 2, 3, 0, 2, 3, 1, 5, 3},
                                {0, 0, 1, 0, 0, 1, 0, 0, 1},
                                {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0},
                                {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0}};
    auto& j = b.glb.json;
    j["meshes"] = Json::array({Json{{"primitives", Json::array({primitiveOf(b, body)})}}});
    j["nodes"] = {
        {{"name", "Armature"}, {"rotation", {-kHalfRoot2, 0, 0, kHalfRoot2}}, {"children", {1, 3}}},
        {{"name", "Root"}, {"children", {2}}},
        {{"name", "Tip"}, {"translation", {0, 2, 0}}},
        {{"name", "Body"}, {"mesh", 0}, {"skin", 0}, {"translation", {100, 0, 0}}},
    };
    j["skins"] = {{{"joints", {1, 2}},
                   {"inverseBindMatrices", b.floats(joined({identity(), translation(0, -2, 0)}), "MAT4", 16)}}};
    j["scenes"] = {{{"nodes", {0}}}};
    test::RecordingFeedback feedback;
    const MeshRecord loaded = load(b, feedback);

    ASSERT_EQ(loaded.positionVertices.size(), 3u);
    // (x, y, z) turned -90 degrees about X is (x, z, -y).
    expectAt(loaded.positionVertices[0], {1, 3, -2});
    expectAt(loaded.positionVertices[1], {0, 3, -2});
    expectAt(loaded.positionVertices[2], {1, 3, -5});
    ASSERT_EQ(loaded.normalVertices.size(), 1u);
    expectAt(loaded.normalVertices[0], {0, 1, 0});
    EXPECT_EQ(loaded.boneNames, (std::vector<std::string>{"Root", "Tip"}));
    EXPECT_EQ(weightsOf(loaded, 2), (std::map<int32_t, float>{{0, 0.5f}, {1, 0.5f}}));
}

// Joints whose rest pose is not their bind pose carry each vertex by the
// mean of their matrices, weighted.
TEST(GltfFromElsewhere, JointsAwayFromTheirBindPoseBlendEachVertexByItsWeights) {
    test::GltfBuilder b;
    const SkinnedPrimitive body{{0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0},
                                {},
                                {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0},
                                {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.25f, 0.75f, 0, 0}};
    auto& j = b.glb.json;
    Json primitive = primitiveOf(b, body);
    primitive["indices"] = b.indices({0, 1, 2, 1, 3, 2});
    j["meshes"] = Json::array({Json{{"primitives", Json::array({primitive})}}});
    j["nodes"] = {
        {{"name", "Hip"}, {"children", {1}}},
        {{"name", "Knee"}, {"translation", {0, 1, 0}}},  // bound at the origin: lifted by 1 at rest
        {{"name", "Leg"}, {"mesh", 0}, {"skin", 0}},
    };
    j["skins"] = {
        {{"joints", {0, 1}}, {"inverseBindMatrices", b.floats(joined({identity(), identity()}), "MAT4", 16)}}};
    j["scenes"] = {{{"nodes", {0, 2}}}};
    test::RecordingFeedback feedback;
    const MeshRecord loaded = load(b, feedback);

    ASSERT_EQ(loaded.positionVertices.size(), 4u);
    expectAt(loaded.positionVertices[0], {0, 0, 0});
    expectAt(loaded.positionVertices[1], {1, 1, 0});
    expectAt(loaded.positionVertices[2], {0, 0.5f, 1});
    expectAt(loaded.positionVertices[3], {2, 0.75f, 0});
}

// A character split into meshes, each with a skin of its own over the same
// joints (listed in another order and in part): one skeleton, each joint
// node one bone; a mesh two nodes use comes in twice; a mesh without a skin
// below a joint moves with that joint.
TEST(GltfFromElsewhere, MeshesWithSkinsOfTheirOwnShareOneSkeletonByJointNode) {
    test::GltfBuilder b;
    const SkinnedPrimitive torso{{0, 0, 0, 1, 0, 0, 0, 1, 0},
                                 {},
                                 {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0},
                                 {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0}};
    const SkinnedPrimitive arm{
        {5, 0, 0, 6, 0, 0, 5, 1, 0}, {}, {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}};
    const SkinnedPrimitive sword{{0, 0, 0, 0, 0, 1, 0, 1, 0}, {}, {}, {}};
    auto& j = b.glb.json;
    j["meshes"] = Json::array({Json{{"name", "torso"}, {"primitives", Json::array({primitiveOf(b, torso)})}},
                               Json{{"name", "arm"}, {"primitives", Json::array({primitiveOf(b, arm)})}},
                               Json{{"name", "sword"}, {"primitives", Json::array({primitiveOf(b, sword)})}}});
    j["nodes"] = {
        {{"name", "Spine"}, {"children", {1}}},
        {{"name", "Shoulder"}, {"children", {2}}},
        {{"name", "Hand"}, {"translation", {7, 0, 0}}, {"children", {6}}},
        {{"name", "Torso"}, {"mesh", 0}, {"skin", 0}},
        {{"name", "Arm"}, {"mesh", 1}, {"skin", 1}},
        {{"name", "Torso again"}, {"mesh", 0}, {"skin", 0}},
        {{"name", "Sword"}, {"mesh", 2}, {"translation", {0, 0, 1}}},
    };
    const int binds = b.floats(joined({identity(), identity(), translation(-7, 0, 0)}), "MAT4", 16);
    j["skins"] = {{{"joints", {0, 1}}, {"inverseBindMatrices", binds}},
                  {{"joints", {2, 1}},
                   {"inverseBindMatrices", b.floats(joined({translation(-7, 0, 0), identity()}), "MAT4", 16)}}};
    j["scenes"] = {{{"nodes", {0, 3, 4, 5}}}};
    test::RecordingFeedback feedback;
    const MeshRecord loaded = load(b, feedback);

    EXPECT_EQ(loaded.boneNames, (std::vector<std::string>{"Spine", "Shoulder", "Hand"}));
    EXPECT_EQ(loaded.numTriangles(), 4);      // the torso twice, the arm, the sword
    ASSERT_EQ(feedback.warnings.size(), 1u);  // only that the file records no game bone numbers
    EXPECT_NE(feedback.warnings[0].find("records no game bone numbers"), std::string::npos);
    // The arm's joint 0 is Hand (bone 2), its joint 1 Shoulder (bone 1).
    std::map<std::array<float, 3>, std::map<int32_t, float>> byPosition;
    for (std::size_t v = 0; v < loaded.positionVertices.size(); ++v) {
        const Vector3& p = loaded.positionVertices[v];
        byPosition[{p.x, p.y, p.z}] = weightsOf(loaded, v);
    }
    using W = std::map<int32_t, float>;
    EXPECT_EQ(byPosition.at({5, 0, 0}), (W{{2, 1.0f}}));
    EXPECT_EQ(byPosition.at({6, 0, 0}), (W{{1, 1.0f}}));
    EXPECT_EQ(byPosition.at({0, 1, 0}), (W{{0, 0.5f}, {1, 0.5f}}));
    // The sword where its node puts it (the hand at x = 7, itself 1 up in
    // z), moved by the hand alone.
    EXPECT_EQ(byPosition.at({7, 0, 2}), (W{{2, 1.0f}}));
    EXPECT_EQ(byPosition.at({7, 1, 1}), (W{{2, 1.0f}}));
    EXPECT_TRUE(checkMesh(loaded).empty()) << findingLines(checkMesh(loaded)).front();
}

// Every joint gets a name the game's files keep: unnamed ones "joint N",
// names met before made unique, line breaks and leading blanks gone. Every
// triangle gets a material, every material a name. What the game mesh
// cannot take is named once each.
TEST(GltfFromElsewhere, UnnamedJointsAndMaterialsGetNamesAndWhatIsLeftOutIsNamedOnce) {
    test::GltfBuilder b;
    const SkinnedPrimitive body{{0, 0, 0, 1, 0, 0, 0, 1, 0},
                                {},
                                {0, 1, 0, 0, 2, 3, 0, 0, 4, 0, 0, 0},
                                {0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0}};
    auto& j = b.glb.json;
    Json named = primitiveOf(b, body);
    named["material"] = 0;
    named["attributes"]["COLOR_0"] = named["attributes"]["POSITION"];
    named["attributes"]["TEXCOORD_2"] = b.floats({0, 0, 1, 0, 0, 1}, "VEC2", 2);
    named["targets"] = Json::array({Json{{"POSITION", named["attributes"]["POSITION"]}}});
    Json plain = primitiveOf(b, body);
    j["meshes"] = Json::array({Json{{"primitives", Json::array({named, plain})}}});
    j["materials"] = Json::array({Json{{"pbrMetallicRoughness", Json::object()}}});
    j["nodes"] = {{{"children", {1, 2, 3, 4}}}, {{"name", "Bone"}},  {{"name", "Bone"}},
                  {{"name", "Left\nArm"}},      {{"name", "  Hip"}}, {{"mesh", 0}, {"skin", 0}}};
    j["skins"] = {{{"joints", {0, 1, 2, 3, 4}}}};
    j["scenes"] = {{{"nodes", {0, 5}}}};
    j["cameras"] = {{{"type", "perspective"}, {"perspective", {{"yfov", 1}, {"znear", 0.1}}}}};
    j["animations"] = {{{"channels", Json::array()}, {"samplers", Json::array()}}};
    test::RecordingFeedback feedback;
    const MeshRecord loaded = load(b, feedback);

    EXPECT_EQ(loaded.boneNames, (std::vector<std::string>{"joint 0", "Bone", "Bone_2", "Left_Arm", "Hip"}));
    ASSERT_EQ(loaded.materials.size(), 2u);
    EXPECT_EQ(loaded.materials[0].name, "material 0");
    EXPECT_EQ(loaded.materials[1].name, "default");
    ASSERT_EQ(loaded.triangles.size(), 2u);
    EXPECT_EQ(loaded.triangles[0].materialNr, 0);
    EXPECT_EQ(loaded.triangles[1].materialNr, 1);
    EXPECT_TRUE(checkMesh(loaded).empty()) << findingLines(checkMesh(loaded)).front();
    const std::vector<std::string> warnings = {
        "the morph targets (shape keys) of mesh 0 are left out: only the base shape is taken",
        "the vertex colours of mesh 0 are left out",
        "the file's 1 animations are left out",
        "the file's 1 cameras are left out",
        "the file records no game bone numbers (exported without custom properties): bones are numbered in joint "
        "order; give the original mesh with --materials to number them by name",
        "texture coordinate sets beyond the second (TEXCOORD_2 and up) are left out",
    };
    EXPECT_EQ(feedback.warnings, warnings);
}

// An editor may number the materials its own way; with the original mesh
// given, its numbers hold by name, its materials the file no longer uses
// keep their places, and the file's new ones follow.
TEST(GltfFromElsewhere, MaterialNumbersFollowTheOriginalByName) {
    MeshRecord original;
    for (const char* name : {"Skin", "Cloth", "Metal"}) original.materials.push_back(makeLibraryMaterial(name));
    original.materials[1].power = 7;
    test::TempDir dir;
    SilentFeedback quiet;
    writeAMS(dir.file("original.ams"), original, quiet);

    test::GltfBuilder b;
    auto& j = b.glb.json;
    Json primitives = Json::array();
    for (int m = 0; m < 3; ++m) {
        Json p = primitiveOf(b, {{0, 0, float(m), 1, 0, float(m), 0, 1, float(m)}, {}, {}, {}});
        p["material"] = m;
        primitives.push_back(p);
    }
    j["meshes"] = Json::array({Json{{"primitives", primitives}}});
    j["materials"] = Json::array({Json{{"name", "Metal"}}, Json{{"name", "Glass"}}, Json{{"name", "Cloth"}}});
    j["nodes"] = {{{"mesh", 0}}};
    j["scenes"] = {{{"nodes", {0}}}};
    test::RecordingFeedback feedback;
    const MeshRecord loaded = load(b, feedback, dir.file("original.ams"));

    std::vector<std::string> names;
    for (const Material& m : loaded.materials) names.push_back(m.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Skin", "Cloth", "Metal", "Glass"}));
    EXPECT_EQ(loaded.materials[1].power, 7);  // the game fields of the original's "Cloth"
    ASSERT_EQ(loaded.triangles.size(), 3u);
    EXPECT_EQ(loaded.triangles[0].materialNr, 2);
    EXPECT_EQ(loaded.triangles[1].materialNr, 3);
    EXPECT_EQ(loaded.triangles[2].materialNr, 1);
}

}  // namespace
}  // namespace qmc
