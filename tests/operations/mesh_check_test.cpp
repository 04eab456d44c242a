/*
 * Tests checkMesh, which scans a MeshRecord for numbers out of range, missing texture triangles,
 * degenerate triangles, bad bone weights, non-finite coordinates and names that cannot be written.
 * It also tests findingLines and findingSummary, which turn findings into text. A finding holds
 * its kind, its UV set (counted from 1, and 0 for other kinds), how many elements are affected,
 * and up to five of them. Elements count from 1, except bones, which count from 0. Most cases
 * start from validStrip, break one thing and expect the findings in FindingKind order.
 */
#include "operations/mesh_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <ostream>

#include "model/feedback.h"
#include "operations/export_operations.h"
#include "operations/import_operations.h"
#include "support/mesh_generator.h"

namespace qmc {

// Findings as a failure message shows them.
static void PrintTo(const MeshFinding& f, std::ostream* os) {
    *os << "{kind " << static_cast<int>(f.kind) << ", set " << f.uvSet << ", count " << f.count << ", first";
    // gtest finds this PrintTo by lookup in qmc, so a failed comparison prints every stored
    // element number.
    for (std::size_t n : f.firstElements) *os << " " << n;
    *os << "}";
}

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A strip of 2 x 5 vertices at (column, row, 0) and 8 triangles, corner k of
// triangle t using the same number for its position, normal and texture
// vertex; materials alternate; bone 1 is deleted and unused.
MeshRecord validStrip() {
    MeshRecord m;
    m.textureVertexArrays.resize(1);
    m.textureTriangleArrays.resize(1);
    // Position r * 5 + c puts the bottom row at 0 to 4 and the top row at 5 to 9. Bottom vertices
    // weigh only on bone 0, and top ones split evenly between bones 0 and 2. Bone 1, with the
    // empty name, is never used.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) {
            m.positionVertices.push_back({static_cast<float>(c), static_cast<float>(r), 0});
            m.normalVertices.push_back({0, 0, 1});
            m.textureVertexArrays[0].entries.push_back({c / 4.0f, static_cast<float>(r), 0});
            if (r == 0)
                m.boneWeights.addList({{0, 1}});
            else
                m.boneWeights.addList({{0, 0.5f}, {2, 0.5f}});
        }
    for (int c = 0; c < 4; ++c)
        for (const std::array<int32_t, 3> corners : {std::array{c, c + 1, c + 6}, std::array{c, c + 6, c + 5}}) {
            // The material number alternates 0, 1 with the triangle's index.
            m.triangles.push_back({0, static_cast<int32_t>(m.triangles.size() % 2), corners, corners});
            m.textureTriangleArrays[0].entries.push_back({corners});
        }
    m.materials = {makeLibraryMaterial("Skin"), makeLibraryMaterial("Cloth")};
    m.boneNames = {"Root", "", "Arm"};
    return m;
}

TEST(CheckMesh, CleanMeshesHaveNoFindings) {
    MeshRecord withoutBones = validStrip();
    withoutBones.boneNames.clear();
    withoutBones.boneWeights.clear();
    test::GeneratorOptions hat;
    hat.hat = true;
    const std::pair<const char*, MeshRecord> meshes[] = {
        {"strip", validStrip()},
        {"strip without bones", withoutBones},
        {"empty", MeshRecord{}},
        {"generated", test::generateCharacter({})},
        {"generated with hat", test::generateCharacter(hat)},
    };
    for (const auto& [name, mesh] : meshes) {
        SCOPED_TRACE(name);
        // No clean mesh, not even an empty one, may produce any finding.
        EXPECT_EQ(checkMesh(mesh), std::vector<MeshFinding>{});
    }
}

// Each row breaks one thing of the clean strip (sometimes in two places) and
// expects exactly that finding; rows with no expectation break nothing the
// game minds.
TEST(CheckMesh, EachFaultIsItsOwnFinding) {
    using K = FindingKind;
    struct Case {
        const char* name;
        std::function<void(MeshRecord&)> change;
        std::vector<MeshFinding> expected;
    };
    const Case cases[] = {
        {"position past the end and -1",
         [](MeshRecord& m) {
             // Triangles 2 and 5 are reported as 3 and 6, because element numbers count from 1.
             m.triangles[2].positionVertexNr[1] = 10;
             m.triangles[5].positionVertexNr[0] = -1;
         },
         {{K::positionNumberOutOfRange, 0, 2, {3, 6}}}},
        {"normal past the end, and -1 beside real numbers",
         [](MeshRecord& m) {
             m.triangles[4].normalVertexNr[2] = 10;
             m.triangles[6].normalVertexNr = {-1, 3, 4};
         },
         {{K::normalNumberOutOfRange, 0, 2, {5, 7}}}},
        {"a triangle without normals",
         [](MeshRecord& m) {
             // All three normals at -1 means the triangle has no normals, which is allowed; a
             // single -1 among real numbers is not.
             m.triangles[1].normalVertexNr = {-1, -1, -1};
         },
         {}},
        {"texture vertex -1 and past the end of its own set",
         [](MeshRecord& m) {
             m.textureTriangleArrays[0].entries[7].textureVertexNr[0] = -1;
             // Triangle 8 has both a -1 corner and vertex 10, yet it is counted once.
             m.textureVertexArrays[0].entries.resize(9);  // triangles 7 and 8 use texture vertex 10
         },
         {{K::textureNumberOutOfRange, 1, 2, {7, 8}}}},
        {"texture triangle array shorter than the triangles",
         [](MeshRecord& m) { m.textureTriangleArrays[0].entries.resize(5); },
         {{K::textureTriangleMissing, 1, 3, {6, 7, 8}}}},
        {"a second set of texture vertices without texture triangles",
         [](MeshRecord& m) { m.textureVertexArrays.push_back(m.textureVertexArrays[0]); },
         {{K::textureTriangleMissing, 2, 8, {1, 2, 3, 4, 5}}}},
        {"a second set of texture triangles without texture vertices",
         [](MeshRecord& m) {
             // Set 2 has 7 texture triangles pointing into an empty vertex set, so those 7 are out
             // of range and the eighth is missing: two findings for one set.
             m.textureTriangleArrays.push_back(m.textureTriangleArrays[0]);
             m.textureTriangleArrays[1].entries.resize(7);
         },
         {{K::textureNumberOutOfRange, 2, 7, {1, 2, 3, 4, 5}}, {K::textureTriangleMissing, 2, 1, {8}}}},
        {"material -1 and past the end",
         [](MeshRecord& m) {
             m.triangles[0].materialNr = -1;
             // With two materials, 2 is already past the end.
             m.triangles[3].materialNr = 2;
         },
         {{K::materialNumberOutOfRange, 0, 2, {1, 4}}}},
        {"a position used twice, and three corners on one line",
         [](MeshRecord& m) {
             m.triangles[1].positionVertexNr = {0, 0, 5};
             // Positions 0, 1 and 2 lie along x on y = 0, so the triangle has no area.
             m.triangles[4].positionVertexNr = {0, 1, 2};
         },
         {{K::degenerateTriangle, 0, 2, {2, 5}}}},
        {"a sliver has area",
         [](MeshRecord& m) {
             // The tiny y gives the same three corners a nonzero area, so no finding is made.
             m.positionVertices[1].y = 1e-30f;
             m.triangles[4].positionVertexNr = {0, 1, 2};
         },
         {}},
        {"weights for bone -1 and a bone past the end",
         [](MeshRecord& m) {
             // Only bones 0 to 2 exist, so 3 is past the end; vertex indexes 2 and 7 are reported
             // as 3 and 8.
             m.boneWeights.of(2)[0].boneNr = 3;
             m.boneWeights.of(7)[1].boneNr = -1;
         },
         {{K::boneNumberOutOfRange, 0, 2, {3, 8}}}},
        {"a weight for the deleted bone",
         [](MeshRecord& m) { m.boneWeights.of(0)[0].boneNr = 1; },
         {{K::deletedBone, 0, 1, {1}}}},
        {"sums off by more than 1e-3, empty, NaN; one within",
         [](MeshRecord& m) {
             // Vertex 2 sums to 1.002, vertex 3 to 1.0009 (within 1e-3, so not reported), vertex 4
             // to nothing, vertex 7 to NaN, and vertex 9 to 0.5 + 0.498.
             m.boneWeights.of(1)[0].weight = 1.002f;
             m.boneWeights.of(2)[0].weight = 1.0009f;
             m.boneWeights.replace(3, {});
             m.boneWeights.of(6)[0].weight = kNaN;
             m.boneWeights.of(8)[1].weight = 0.498f;
         },
         {{K::weightSumNotOne, 0, 4, {2, 4, 7, 9}}}},
        {"vertices without a weight list in a mesh with bones",
         [](MeshRecord& m) { m.boneWeights.resize(8); },
         {{K::weightSumNotOne, 0, 2, {9, 10}}}},
        {"five weights, and four",
         [](MeshRecord& m) {
             // Five weights of 0.2 sum to 1 but exceed the limit of four; four weights of 0.25 are
             // fine.
             m.boneWeights.replace(5, std::vector<BoneWeight>(5, {0, 0.2f}));
             m.boneWeights.replace(6, std::vector<BoneWeight>(4, {2, 0.25f}));
         },
         {{K::tooManyWeights, 0, 1, {6}}}},
        {"NaN and infinite positions",
         [](MeshRecord& m) {
             m.positionVertices[3].x = kNaN;
             // Indexes 3 and 7 are reported as 4 and 8.
             m.positionVertices[7].z = kInf;
         },
         {{K::positionNotFinite, 0, 2, {4, 8}}}},
        {"a NaN normal", [](MeshRecord& m) { m.normalVertices[2].y = kNaN; }, {{K::normalNotFinite, 0, 1, {3}}}},
        {"an infinite texture vertex in set 2",
         [](MeshRecord& m) {
             m.textureVertexArrays.push_back(m.textureVertexArrays[0]);
             m.textureTriangleArrays.push_back(m.textureTriangleArrays[0]);
             // Texture findings carry their set counted from 1, so the second array is set 2.
             m.textureVertexArrays[1].entries[9].v = -kInf;
         },
         {{K::textureVertexNotFinite, 2, 1, {10}}}},
        {"a line break in a texture and a control character in a class name",
         [](MeshRecord& m) {
             m.materials[0].texture = "..\\texture\\x\r.png";
             // A carriage return and \x01 both count as unwritable; a tab, in a later case, does
             // not.
             m.materials[1].className = "Tarvokine::Material\x01";
         },
         {{K::materialNameNotWritable, 0, 2, {1, 2}}}},
        {"a material name with a line feed",
         [](MeshRecord& m) { m.materials[1].name = "Red\nMetal"; },
         {{K::materialNameNotWritable, 0, 1, {2}}}},
        {"a tab in a name", [](MeshRecord& m) { m.materials[0].name = "Red\tMetal"; }, {}},
        {"a bone name with a line break, numbered from 0",
         [](MeshRecord& m) { m.boneNames[2] = "Arm\r\n"; },
         {{K::boneNameNotWritable, 0, 1, {2}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshRecord mesh = validStrip();
        c.change(mesh);
        EXPECT_EQ(checkMesh(mesh), c.expected);
    }
}

TEST(CheckMesh, FindingsComeInKindOrderEachCountedOncePerElement) {
    MeshRecord mesh = validStrip();
    // \x1b is a control character.
    mesh.boneNames[0] = "\x1b";
    // The corners -1, -1, 99 are out of range three times and repeat -1, yet triangle 4 appears
    // once under each kind.
    mesh.triangles[3].positionVertexNr = {-1, -1, 99};  // three bad corners, one triangle; repeated, too
    mesh.boneWeights.replace(4, {{7, 0.5f}, {8, 0.5f}});
    const std::vector<MeshFinding> expected = {
        {FindingKind::positionNumberOutOfRange, 0, 1, {4}},
        {FindingKind::degenerateTriangle, 0, 1, {4}},
        {FindingKind::boneNumberOutOfRange, 0, 1, {5}},
        {FindingKind::boneNameNotWritable, 0, 1, {0}},
    };
    // Kinds come out in a fixed order (positions, degenerate triangles, bone numbers, bone names),
    // whatever order the faults were made in.
    EXPECT_EQ(checkMesh(mesh), expected);
}

TEST(CheckMesh, FindingLinesAndSummary) {
    using K = FindingKind;
    struct Case {
        MeshFinding finding;
        const char* line;
        const char* inSummary;
    };
    // A line gives the listed elements and adds ", ..." when the count is larger than the list.
    // Its wording follows the count ("1 vertex has", "7 triangles have"), and it names the UV set
    // only when the set is nonzero.
    const Case cases[] = {
        {{K::positionNumberOutOfRange, 0, 7, {1, 7, 9, 10, 12}},
         "7 triangles have a position number out of range: 1, 7, 9, 10, 12, ...",
         "7 triangles with a position number out of range"},
        {{K::textureNumberOutOfRange, 2, 5, {1, 2, 3, 4, 5}},
         "5 triangles have a texture vertex number out of range in UV set 2: 1, 2, 3, 4, 5",
         "5 triangles with a texture vertex number out of range in UV set 2"},
        {{K::tooManyWeights, 0, 1, {6}}, "1 vertex has more than 4 weights: 6", "1 vertex with more than 4 weights"},
        {{K::textureVertexNotFinite, 1, 1, {3}},
         "1 texture vertex has a NaN or infinite coordinate in UV set 1: 3",
         "1 texture vertex with a NaN or infinite coordinate in UV set 1"},
        {{K::boneNameNotWritable, 0, 2, {0, 7}},
         "2 bones have a name holding a line break or control character (bones numbered from 0): 0, 7",
         "2 bones with a name holding a line break or control character (bones numbered from 0)"},
    };
    std::vector<MeshFinding> all;
    std::string summary = "Check: 5 kinds of findings (";
    // Each finding alone gives one line and a one-kind summary; together they must give one line
    // each and a summary joining every kind with ", ".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(findingLines({c.finding}), std::vector<std::string>{c.line});
        EXPECT_EQ(findingSummary({c.finding}), std::string("Check: 1 kind of finding (") + c.inSummary + ")");
        summary += std::string(all.empty() ? "" : ", ") + c.inSummary;
        all.push_back(c.finding);
    }
    EXPECT_EQ(findingLines(all).size(), all.size());
    EXPECT_EQ(findingSummary(all), summary + ")");
    EXPECT_EQ(findingLines({}), std::vector<std::string>{});
    // With no findings there are no lines, and the summary has its own wording.
    EXPECT_EQ(findingSummary({}), "Check: no findings");
}

TEST(CheckMesh, ShippedExamples) {
    SilentFeedback quiet;
    for (const char* name : {"character.ams", "character.wms"}) {
        SCOPED_TRACE(name);
        // The example meshes, read from the directory named by the build macro, must check clean,
        // both as game files and as an OBJ edit.
        EXPECT_EQ(findingLines(checkMesh(readGameMesh(std::string(QMC_EXAMPLES_DIR "/") + name, quiet))),
                  std::vector<std::string>{});
    }
    MeshRecord edited;
    loadOBJFile(QMC_EXAMPLES_DIR "/character_edit.obj", edited, quiet);
    EXPECT_EQ(findingLines(checkMesh(edited)), std::vector<std::string>{});
}

}  // namespace
}  // namespace qmc
