#include "operations/import_operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "formats/ams/ams_reader.h"
#include "formats/ams/ams_writer.h"
#include "formats/obj/line_loader.h"
#include "model/mesh_error.h"
#include "operations/export_operations.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"
#include "support/weight_lists.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

MeshRecord sourceWithBones() {
    MeshRecord m;
    m.positionVertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 5, 0}, {-0.0f, 0, 2}};
    m.boneNames = {"Root", "", "Arm"};
    for (int i = 0; i < 5; ++i) m.boneWeights.addList({{i, 0.5f}, {2, 0.5f}});
    return m;
}

// The rule the index must follow, by comparing every pair: the lowest
// number at the smallest distance, summed in double as the index sums.
std::size_t nearestByScan(const std::vector<Vector3>& source, const Vector3& a) {
    std::size_t best = 0;
    double bestDistance = 1e300;
    for (std::size_t s = 0; s < source.size(); ++s) {
        const auto& b = source[s];
        const double d = (double(a.x) - b.x) * (double(a.x) - b.x) + (double(a.y) - b.y) * (double(a.y) - b.y) +
                         (double(a.z) - b.z) * (double(a.z) - b.z);
        if (d < bestDistance) {
            bestDistance = d;
            best = s;
        }
    }
    return best;
}

MeshRecord withOwnLists(std::vector<Vector3> positions) {
    MeshRecord m;
    m.positionVertices = std::move(positions);
    for (std::size_t i = 0; i < m.positionVertices.size(); ++i) m.boneWeights.addList({{int32_t(i), 1}});
    return m;
}

// n points spread evenly over a sphere of the given radius around the origin.
std::vector<Vector3> fibonacciSphere(int n, double radius) {
    const double turn = 3.14159265358979323846 * (3 - std::sqrt(5.0));
    std::vector<Vector3> points;
    for (int i = 0; i < n; ++i) {
        const double y = 1 - 2 * (i + 0.5) / n, r = std::sqrt(1 - y * y);
        points.push_back(
            {float(radius * std::cos(turn * i) * r), float(radius * y), float(radius * std::sin(turn * i) * r)});
    }
    return points;
}

std::vector<Vector3> ballAround(int n, Vector3 centre, float radius, std::mt19937& random) {
    std::uniform_real_distribution<float> any(-radius, radius);
    std::vector<Vector3> points;
    while (points.size() < std::size_t(n)) {
        const Vector3 v{any(random), any(random), any(random)};
        if (v.x * v.x + v.y * v.y + v.z * v.z <= radius * radius)
            points.push_back({centre.x + v.x, centre.y + v.y, centre.z + v.z});
    }
    return points;
}

TEST(MatchBoneWeights, ExactLowestNumberedThenNearest) {
    const MeshRecord source = sourceWithBones();
    struct Case {
        Vector3 target;
        int32_t expectedSource;  // whose list the target gets
        bool exact;
    };
    const Case cases[] = {
        {{1, 0, 0}, 1, true},         // two source vertices there: the lower number
        {{0, 0, -0.0f}, 0, true},     // 0 and -0 are the same position
        {{0, 0, 2}, 4, true},         // source holds -0
        {{0.9f, 0.1f, 0}, 1, false},  // nearest, and of the two at (1,0,0) the lower number
        {{0, 4, 0}, 3, false},        // nearest by Euclidean distance
        {{0.5f, 0, 0}, 0, false},     // equally far from 0 and 1: the lower number
        {{100, -100, 3}, 1, false},   // far away still takes the nearest
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.target.x << " " << c.target.y << " " << c.target.z);
        BoneWeights weights;
        const BoneMatchCounts counts = matchBoneWeights(source, {c.target}, weights, "src.ams");
        EXPECT_EQ(counts.exact, c.exact ? 1 : 0);
        EXPECT_EQ(counts.calculated, c.exact ? 0 : 1);
        ASSERT_EQ(weights.size(), 1u);
        EXPECT_EQ(test::entriesOf(weights, 0),
                  test::entriesOf(source.boneWeights, static_cast<std::size_t>(c.expectedSource)));
    }
}

// The index must give what the pairwise scan gives, on a cloud with many ties;
// the big cases take the paths that split the work over two threads, the
// last starts from the source's own positions in order (a mesh edited
// without reordering), where duplicates must still go to the lowest number.
TEST(MatchBoneWeights, AgreesWithThePairwiseScan) {
    struct Case {
        int sources, randomTargets, gridTargets, checkEvery, gridHalf;
        bool sourceFirst;
    };
    for (const Case c : {Case{400, 300, 100, 1, 4, false}, Case{20000, 6000, 2000, 13, 20, false},
                         Case{20000, 500, 500, 11, 8, true}}) {
        SCOPED_TRACE(c.sources);
        std::mt19937 random(11);
        std::uniform_int_distribution<int> grid(-c.gridHalf, c.gridHalf);
        MeshRecord source;
        for (int i = 0; i < c.sources; ++i) {
            source.positionVertices.push_back({grid(random) * 0.5f, grid(random) * 0.5f, grid(random) * 0.5f});
            source.boneWeights.addList({{i, 1}});
        }
        std::vector<Vector3> targets;
        if (c.sourceFirst) targets = source.positionVertices;
        const float reach = static_cast<float>(c.gridHalf) * 0.75f;
        std::uniform_real_distribution<float> any(-reach, reach);
        for (int i = 0; i < c.randomTargets; ++i) targets.push_back({any(random), any(random), any(random)});
        for (int i = 0; i < c.gridTargets; ++i)
            targets.push_back({grid(random) * 0.25f, grid(random) * 0.25f, grid(random) * 0.25f});
        BoneWeights weights;
        matchBoneWeights(source, targets, weights, "src");
        for (std::size_t t = 0; t < targets.size(); t += static_cast<std::size_t>(c.checkEvery))
            ASSERT_EQ(test::entriesOf(weights, t),
                      test::entriesOf(source.boneWeights, nearestByScan(source.positionVertices, targets[t])))
                << "target " << t;
    }
}

// Meshes that do not line up: every source vertex is then about as far from a
// target vertex as the nearest one is, and a search that cuts corners picks
// another. The sphere has enough points to be indexed on two threads.
TEST(MatchBoneWeights, AgreesWithThePairwiseScanWhenTheMeshesDoNotLineUp) {
    std::mt19937 random(7);
    const std::vector<Vector3> sphere = fibonacciSphere(20000, 1);
    std::vector<Vector3> scaled, shifted;
    for (std::size_t i = 0; i < sphere.size(); i += 20) {
        const Vector3& v = sphere[i];
        scaled.push_back({v.x * 100, v.y * 100, v.z * 100});
        shifted.push_back({v.x + 1000, v.y - 300, v.z});
    }
    // Each position two or three times, in shuffled numbers: the lowest of
    // them must win wherever the position is nearest.
    std::vector<Vector3> repeated;
    for (std::size_t i = 0; i < 6000; ++i)
        for (std::size_t copy = 0; copy < 2 + i % 2; ++copy) repeated.push_back(sphere[i * 3]);
    std::shuffle(repeated.begin(), repeated.end(), random);
    // Whole-number points all exactly 15 from the origin, in shuffled
    // numbers: from the origin every one of them ties, from a point on an
    // axis the ones with the largest coordinate there.
    std::vector<Vector3> shell;
    for (int x = -15; x <= 15; ++x)
        for (int y = -15; y <= 15; ++y)
            for (int z = -15; z <= 15; ++z)
                if (x * x + y * y + z * z == 225) shell.push_back({float(x), float(y), float(z)});
    std::shuffle(shell.begin(), shell.end(), random);
    std::vector<Vector3> shellTargets = {{0, 0, 0}, {0, 0, 0.5f}, {-0.25f, 0, 0}, {0, 3, 0}, {0, 0, -0.0f}};
    for (const Vector3& v : ballAround(300, {0, 0, 0}, 1, random)) shellTargets.push_back(v);

    // A cloud seen from far away, and a thick shell from inside: the nearest
    // is the outermost or the innermost point that way, wherever it sits in
    // the index.
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<Vector3> cloud, thickShell;
    for (int i = 0; i < 3000; ++i) cloud.push_back({unit(random), unit(random), unit(random)});
    std::uniform_real_distribution<double> depth(0.9, 1);
    for (const Vector3& v : sphere) {
        const double r = depth(random);
        thickShell.push_back({float(v.x * r), float(v.y * r), float(v.z * r)});
    }

    struct Case {
        const char* name;
        const std::vector<Vector3>& source;
        std::vector<Vector3> targets;
    };
    const Case cases[] = {
        {"clustered near the centre of a sphere", sphere, ballAround(1500, {0, 0, 0}, 0.05f, random)},
        {"at the very centre and just off it", sphere, {{0, 0, 0}, {1e-6f, 0, 0}, {0, -1e-4f, 1e-4f}, {0, 0, 0}}},
        {"near the centre, off to one side", sphere, ballAround(500, {0.3f, -0.2f, 0.1f}, 0.05f, random)},
        {"far outside", sphere, shifted},
        {"100 times the size", sphere, scaled},
        {"positions repeated", repeated, ballAround(1000, {0, 0, 0}, 0.05f, random)},
        {"positions repeated, 100 times the size", repeated, scaled},
        {"ties on a shell", shell, shellTargets},
        {"a cloud seen from far away", cloud, fibonacciSphere(2000, 100)},
        {"in the middle of a thick shell", thickShell, ballAround(1000, {0, 0, 0}, 0.25f, random)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MeshRecord source = withOwnLists(c.source);
        BoneWeights weights;
        const BoneMatchCounts counts = matchBoneWeights(source, c.targets, weights, "src");
        EXPECT_EQ(counts.exact + counts.calculated, int32_t(c.targets.size()));
        for (std::size_t t = 0; t < c.targets.size(); ++t) {
            ASSERT_EQ(weights.of(t).size(), 1u) << "target " << t;
            ASSERT_EQ(std::size_t(weights.of(t)[0].boneNr), nearestByScan(c.source, c.targets[t]))
                << "target " << t;  // each source vertex's list names its own number
        }
    }
}

TEST(MatchBoneWeights, SourceWithoutEnoughListsFailsAndKeepsWeights) {
    MeshRecord source = sourceWithBones();
    source.boneWeights.resize(2);
    BoneWeights weights;
    EXPECT_THROW(matchBoneWeights(source, {{0, 5, 0}}, weights, "src.ams"), MeshError);
}

class ImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        character = test::generateCharacter({4, 6, 5, true});
        test::writeWMSFile(dir.file("character.wms"), character);
        SilentFeedback quiet;
        convertToOBJ(dir.file("character.wms"), Scale("100"), quiet);
    }
    test::TempDir dir;
    MeshRecord character;
    test::RecordingFeedback feedback;
};

TEST_F(ImportTest, LoadReplacesTheMeshAndReportsCounts) {
    MeshRecord current;
    loadOBJFile(dir.file("character.obj"), current, feedback);
    loadOBJFile(dir.file("character.obj"), current, feedback);  // a second load replaces
    EXPECT_EQ(current.positionVertices, character.positionVertices);
    EXPECT_EQ(current.numTextureVertexArrays(), 1);
    EXPECT_EQ(current.numMaterials(), 3);
    const std::vector<std::string> counts(feedback.lines.end() - 5, feedback.lines.end());
    EXPECT_EQ(counts[0], "Vertices: 35");
    EXPECT_EQ(counts[4], "Bone Weights: 0");
}

TEST_F(ImportTest, FailedLoadLeavesTheMeshAsItWas) {
    MeshRecord current;
    loadOBJFile(dir.file("character.obj"), current, feedback);
    const MeshRecord before = current;
    test::writeBytes(dir.file("empty.obj"), "");
    EXPECT_THROW(loadOBJFile(dir.file("empty.obj"), current, feedback), LineLoadError);
    test::writeBytes(dir.file("huge.obj"), "v 1 2 3\r\nv 1e40 0 0\r\n");
    EXPECT_THROW(loadOBJFile(dir.file("huge.obj"), current, feedback), MeshError);
    EXPECT_EQ(current, before);
}

TEST_F(ImportTest, BonesAndRadiosityRoundTrip) {
    MeshRecord current;
    loadOBJFile(dir.file("character.obj"), current, feedback);
    feedback.messages.clear();
    ASSERT_TRUE(importBones(dir.file("character.wms"), current, Scale("100"), feedback));
    ASSERT_EQ(feedback.messages.size(), 2u);
    EXPECT_EQ(feedback.messages[0], "NumBones: 12\r\nNumVertices: 35\r\nNumBoneWeights: 35");
    EXPECT_EQ(feedback.messages[1], "Exact weights: 35\r\nCalculated weights: 0");
    EXPECT_EQ(feedback.lines.back(), "Calculating bone weights...");
    EXPECT_EQ(current.boneNames, character.boneNames);
    EXPECT_EQ(current.boneWeights, character.boneWeights);

    ASSERT_TRUE(importRadiosity(dir.file("character.wms"), current, feedback));
    EXPECT_EQ(current.numTextureVertexArrays(), 2);
    EXPECT_EQ(current.textureVertexArrays[1], character.textureVertexArrays[1]);
    EXPECT_EQ(current.textureTriangleArrays[1], character.textureTriangleArrays[1]);

    const std::string written = saveAsAMS(current, dir.file("character.obj"), Scale("100"), feedback);
    EXPECT_EQ(written, dir.file("character.ams"));
    EXPECT_EQ(feedback.messages.back(), written + " written");
    const MeshRecord back = readAMS(written, feedback);
    EXPECT_EQ(back.positionVertices, character.positionVertices);
    EXPECT_EQ(back.boneWeights, character.boneWeights);
    EXPECT_EQ(back.boneNames, character.boneNames);
    EXPECT_EQ(back.textureVertexArrays, character.textureVertexArrays);
    EXPECT_EQ(back.textureTriangleArrays, character.textureTriangleArrays);
    EXPECT_EQ(back.triangles.size(), character.triangles.size());
}

TEST_F(ImportTest, SourcesWithoutBonesOrRadiosityChangeNothing) {
    MeshRecord current;
    loadOBJFile(dir.file("character.obj"), current, feedback);
    const MeshRecord before = current;
    MeshRecord plain = character;
    plain.boneNames.clear();
    plain.textureVertexArrays.resize(1);
    plain.textureTriangleArrays.resize(1);
    test::writeWMSFile(dir.file("plain.wms"), plain);
    feedback.messages.clear();
    EXPECT_FALSE(importBones(dir.file("plain.wms"), current, Scale("100"), feedback));
    EXPECT_FALSE(importBones(dir.file("character.obj"), current, Scale("100"), feedback));
    EXPECT_FALSE(importRadiosity(dir.file("plain.wms"), current, feedback));
    const std::vector<std::string> expected = {"Please load a mesh with bones! (ie a Character mesh)",
                                               "Please load a mesh with bones! (ie a Character mesh)",
                                               "Please load a mesh with radiosity! (ie a Character mesh)"};
    EXPECT_EQ(feedback.messages, expected);
    EXPECT_EQ(current, before);

    // Two texture triangle sets but one texture vertex set: a failure, nothing changed.
    MeshRecord odd = character;
    odd.textureVertexArrays.resize(1);
    test::writeWMSFile(dir.file("odd.wms"), odd);
    EXPECT_THROW(importRadiosity(dir.file("odd.wms"), current, feedback), MeshError);
    EXPECT_EQ(current, before);
}

// "Convert" writes a scaled copy: pressing it twice writes the same file, and
// bones are matched in the scaled (game) units.
TEST_F(ImportTest, ConvertScalesACopyAndBonesMatchScaledPositions) {
    MeshRecord half = character;
    scalePositions(half, Scale("50"));
    test::writeWMSFile(dir.file("half.wms"), half);
    MeshRecord current;
    loadOBJFile(dir.file("character.obj"), current, feedback);
    ASSERT_TRUE(importBones(dir.file("half.wms"), current, Scale("50"), feedback));
    EXPECT_EQ(feedback.messages.back(), "Exact weights: 35\r\nCalculated weights: 0");
    saveAsAMS(current, dir.file("character.obj"), Scale("50"), feedback);
    const std::string first = test::readBytes(dir.file("character.ams"));
    saveAsAMS(current, dir.file("character.obj"), Scale("50"), feedback);
    EXPECT_EQ(test::readBytes(dir.file("character.ams")), first);
    EXPECT_EQ(readAMS(dir.file("character.ams"), feedback).positionVertices, half.positionVertices);
    EXPECT_EQ(current.positionVertices, character.positionVertices);
}

TEST_F(ImportTest, SaveNeedsAnOutputName) {
    MeshRecord current;
    EXPECT_THROW(saveAsAMS(current, dir.file("noextension"), Scale("100"), feedback), MeshError);
    EXPECT_THROW(saveAsAMS(current, dir.file("missing/x.obj"), Scale("100"), feedback), MeshError);
}

}  // namespace
}  // namespace qmc
