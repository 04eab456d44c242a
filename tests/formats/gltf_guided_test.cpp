// A mesh rebuilt from an editor's file, following the game mesh it came
// from: the editor's order, merged values and noise undone where the modder
// changed nothing, the modder's changes kept as changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "formats/gltf/read/gltf_guided.h"
#include "formats/gltf/write/gltf_writer.h"
#include "formats/wms/wms_reader.h"
#include "operations/gltf_operations.h"
#include "robustness/gltf_glb_edit.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

// A 3 x 3 grid of positions in two materials, with weights (some not adding
// up to 1), normals per position (two of them the same value), two UV sets,
// smoothing groups, and a position no triangle uses.
MeshRecord grid() {
    // Bone names, materials and two UV sets are set up before the loop fills them, one entry per
    // grid position.
    MeshRecord m;
    m.boneNames = {"root", "arm"};
    m.materials = {makeLibraryMaterial("skin"), makeLibraryMaterial("cloth")};
    m.textureVertexArrays.resize(2);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            m.positionVertices.push_back(
                {static_cast<float>(x), static_cast<float>(y), 0.1f * static_cast<float>(x * y)});
            // The middle column gets two bones weighing 0.5 and 0.3, summing to 0.8. The left
            // column gets bone 0 and the right column bone 1 (x / 2 is 0 or 1), each with weight
            // 1.
            if (x == 1)
                m.boneWeights.addList({{1, 0.5f}, {0, 0.3f}});
            else
                m.boneWeights.addList({{x / 2, 1.0f}});
            const int i = y * 3 + x;
            // Normal 1 is (0,0,1), and after the loop normal 0 is set to the same value, so the
            // editor form merges them into one.
            m.normalVertices.push_back(
                i == 1 ? Vector3{0, 0, 1}
                       : Vector3{0.1f * static_cast<float>(x - 1), 0.1f * static_cast<float>(y - 1), 0.99f});
            m.textureVertexArrays[0].entries.push_back(
                {0.5f * static_cast<float>(x), 0.067f + 0.4f * static_cast<float>(y), 0});
            m.textureVertexArrays[1].entries.push_back({0.3f * static_cast<float>(x), 0.3f * static_cast<float>(y), 0});
        }
    m.normalVertices[0] = {0, 0, 1};
    // Position 9, at (5,5,5), gets a weight list but no triangle, normal or texture coordinates.
    m.positionVertices.push_back({5, 5, 5});
    m.boneWeights.addList({{0, 1.0f}});
    m.textureTriangleArrays.resize(2);
    for (int cy = 0; cy < 2; ++cy)
        for (int cx = 0; cx < 2; ++cx) {
            // Each cell spans positions a, a+1, a+3 and a+4. Example: cell cx = 1, cy = 0 gives
            // triangles (1,2,5) and (1,5,4), material 1, and a first field of 2. Normals and
            // texture coordinates use the same numbers as the positions.
            const int a = cy * 3 + cx, b = a + 1, c = a + 4, d = a + 3;
            for (const std::array<int32_t, 3> corners : {std::array{a, b, c}, std::array{a, c, d}}) {
                m.triangles.push_back({cx + 2 * cy + 1, cx, corners, corners});
                for (auto& set : m.textureTriangleArrays) set.entries.push_back({corners});
            }
        }
    return m;
}

// What an editor gives back of a mesh: the positions that triangles use in
// its own order (here reversed), each weight list divided by its sum;
// normals and texture coordinates one per value, slightly off; triangles
// grouped by material, the first `turned` with their corners turned,
// smoothing groups gone.
MeshRecord editorForm(const MeshRecord& m, std::size_t turned) {
    // The copy keeps the materials, bones, texture vertices and texture arrays. Positions, weights
    // and normals are rebuilt below.
    MeshRecord e = m;
    e.positionVertices.clear();
    e.boneWeights.clear();
    e.normalVertices.clear();
    std::vector<int32_t> position(m.positionVertices.size(), -1);
    std::vector<char> used(m.positionVertices.size(), 0);
    for (const Triangle& t : m.triangles)
        for (const int32_t p : t.positionVertexNr) used[static_cast<std::size_t>(p)] = 1;
    // Walking from the last position to the first gives the reversed order. Unused positions, such
    // as the grid's position 9, get no number and stay at -1.
    for (std::size_t i = m.positionVertices.size(); i-- > 0;) {
        if (!used[i]) continue;
        position[i] = static_cast<int32_t>(e.positionVertices.size());
        e.positionVertices.push_back(m.positionVertices[i]);
        if (m.boneWeights.allEntries().empty()) continue;  // no skin: the file has no weights
        std::vector<BoneWeight> list(m.boneWeights.of(i).begin(), m.boneWeights.of(i).end());
        float sum = 0;
        for (const BoneWeight& w : list) sum += w.weight;
        // Each list is divided by its own sum. Example: the middle column's 0.5 and 0.3 become
        // 0.625 and 0.375.
        for (BoneWeight& w : list) w.weight /= sum;
        e.boneWeights.addList(list);
    }
    std::map<std::tuple<float, float, float>, int32_t> normalOf;
    std::vector<int32_t> normal;
    for (const Vector3& n : m.normalVertices) {
        // Normals are merged by exact value. The first time a value appears it is added with an
        // offset of +4e-4 in x and -3e-4 in y. Example: normals 0 and 1, both (0,0,1), become one
        // normal (0.0004, -0.0003, 1).
        const auto [it, added] = normalOf.try_emplace({n.x, n.y, n.z}, static_cast<int32_t>(e.normalVertices.size()));
        if (added) e.normalVertices.push_back({n.x + 4e-4f, n.y - 3e-4f, n.z});
        normal.push_back(it->second);
    }
    for (auto& set : e.textureVertexArrays)
        for (TextureVertex& uv : set.entries) uv.v = 1.0f - (1.0f - uv.v);
    std::vector<std::size_t> order(m.triangles.size());
    for (std::size_t t = 0; t < order.size(); ++t) order[t] = t;
    // A stable sort on descending material puts material 1 first and keeps the triangles' order
    // within each material.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return m.triangles[a].materialNr > m.triangles[b].materialNr;
    });
    e.triangles.clear();
    for (auto& set : e.textureTriangleArrays) set.entries.clear();
    for (const std::size_t t : order) {
        // The first `turned` triangles are rotated by their index mod 3. Example: triangle 4 turns
        // by 1, so (a,b,c) becomes (b,c,a). Texture corners turn the same way.
        const std::size_t turn = t < turned ? t % 3 : 0;
        // The first field is 0 for every triangle, which removes the smoothing groups.
        Triangle out{0, m.triangles[t].materialNr, {}, {}};
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t from = (k + turn) % 3;
            out.positionVertexNr[k] = position[static_cast<std::size_t>(m.triangles[t].positionVertexNr[from])];
            out.normalVertexNr[k] = normal[static_cast<std::size_t>(m.triangles[t].normalVertexNr[from])];
        }
        e.triangles.push_back(out);
        for (std::size_t s = 0; s < e.textureTriangleArrays.size(); ++s) {
            TextureTriangle uv;
            for (std::size_t k = 0; k < 3; ++k)
                uv.textureVertexNr[k] = m.textureTriangleArrays[s].entries[t].textureVertexNr[(k + turn) % 3];
            e.textureTriangleArrays[s].entries.push_back(uv);
        }
    }
    return e;
}

// The new triangle has 0 in its first field and uses its position numbers as its normal and
// texture numbers too.
void addTriangle(MeshRecord& m, int32_t material, std::array<int32_t, 3> corners) {
    m.triangles.push_back({0, material, corners, corners});
    for (auto& set : m.textureTriangleArrays) set.entries.push_back({corners});
}

TEST(GltfGuided, WhatTheModderLeftAloneComesBackAsTheGameHadItAndChangesStayChanges) {
    // (what the modder did to the game mesh; the result must be that mesh)
    const std::vector<std::pair<const char*, std::function<void(MeshRecord&)>>> cases = {
        {"nothing", [](MeshRecord&) {}},
        {"moved the middle and gave it weights of its own",
         [](MeshRecord& m) {
             m.positionVertices[4] = {1.25f, 1, 0.5f};
             m.boneWeights.replace(4, {{0, 1.0f}});
         }},
        {"moved a corner of the grid", [](MeshRecord& m) { m.positionVertices[8].z = 3; }},
        {"painted weights without moving",
         [](MeshRecord& m) {
             m.boneWeights.replace(7, {{1, 0.75f}, {0, 0.25f}});
         }},
        {"deleted a triangle",
         [](MeshRecord& m) {
             m.triangles.erase(m.triangles.begin() + 3);
             for (auto& set : m.textureTriangleArrays) set.entries.erase(set.entries.begin() + 3);
         }},
        {"added a triangle",
         [](MeshRecord& m) {
             addTriangle(m, 1, {2, 8, 6});
         }},
        {"bent a normal beyond the editor's noise",
         [](MeshRecord& m) {
             m.normalVertices.push_back({0.6f, 0, 0.8f});
             m.triangles[5].normalVertexNr[1] = 9;
         }},
        {"moved a texture coordinate",
         [](MeshRecord& m) {
             m.textureVertexArrays[1].entries.push_back({0.75f, 0.5f, 0});
             m.textureTriangleArrays[1].entries[2].textureVertexNr[0] = 9;
         }},
    };
    const MeshRecord original = grid();
    for (const auto& [what, edit] : cases) {
        SCOPED_TRACE(what);
        MeshRecord modded = original;
        edit(modded);
        MeshRecord rebuilt = editorForm(modded, original.triangles.size());
        // Changes rebuilt in place, using the original as its guide.
        followOriginal(original, rebuilt);
        // A normal of the modder's own comes back as the editor gave it.
        for (std::size_t i = original.normalVertices.size(); i < rebuilt.normalVertices.size(); ++i)
            if (i < modded.normalVertices.size()) {
                EXPECT_NEAR(rebuilt.normalVertices[i].x, modded.normalVertices[i].x, 1e-3);
                rebuilt.normalVertices[i] = modded.normalVertices[i];
            }
        // Position 9 is missing from the editor form because no triangle uses it, so this check
        // also requires followOriginal to restore it.
        EXPECT_EQ(rebuilt.positionVertices, modded.positionVertices);
        EXPECT_EQ(rebuilt.boneWeights, modded.boneWeights);
        EXPECT_EQ(rebuilt.normalVertices, modded.normalVertices);
        EXPECT_EQ(rebuilt.textureVertexArrays, modded.textureVertexArrays);
        EXPECT_EQ(rebuilt.triangles, modded.triangles);
        EXPECT_EQ(rebuilt.textureTriangleArrays, modded.textureTriangleArrays);
        // The checks of single members above show which part differs; this one also covers the
        // materials, bones and triangle fields they leave out.
        EXPECT_EQ(rebuilt, modded);
    }
}

TEST(GltfGuided, WhatOnlyDeletedTrianglesUsedGoesWithThemAndNewElementsFollowTheOriginals) {
    // Both triangles at the grid's first corner deleted (and with them the
    // only use of its position, normal and texture coordinates); a new
    // position beside the grid makes a triangle with two of the old ones.
    const MeshRecord original = grid();
    MeshRecord modded = original;
    // Triangles 0 and 1 are cell (0,0)'s (0,1,4) and (0,4,3), the only triangles that use element
    // 0 of each array.
    modded.triangles.erase(modded.triangles.begin(), modded.triangles.begin() + 2);
    for (auto& set : modded.textureTriangleArrays) set.entries.erase(set.entries.begin(), set.entries.begin() + 2);
    modded.positionVertices.push_back({3, 0, 0});
    modded.boneWeights.addList({{1, 1.0f}});
    modded.normalVertices.push_back({0, 1, 0});
    for (auto& set : modded.textureVertexArrays) set.entries.push_back({0.875f, 0.125f, 0});
    addTriangle(modded, 1, {2, 10, 5});
    // The new triangle uses normal 9 and texture vertex 9, which were just added.
    modded.triangles.back().normalVertexNr = {2, 9, 5};
    for (auto& set : modded.textureTriangleArrays) set.entries.back().textureVertexNr = {2, 9, 5};
    // Only the first six triangles are turned.
    MeshRecord rebuilt = editorForm(modded, 6);
    followOriginal(original, rebuilt);
    // The original's 9 normals lose normal 0 and gain the new one, so the new normal is number 8
    // and keeps the editor's y offset.
    ASSERT_EQ(rebuilt.normalVertices.size(), 9u);
    EXPECT_NEAR(rebuilt.normalVertices[8].y, 1, 1e-3);
    rebuilt.normalVertices[8] = {0, 1, 0};

    // What the game mesh then is: element 0 of each array gone, the rest
    // one number down.
    MeshRecord expected = modded;
    // Removing element 0 moves the new position 10 to 9, right after the original positions,
    // including the unused (5,5,5), which comes back as 8.
    expected.positionVertices.erase(expected.positionVertices.begin());
    BoneWeights weights;
    // The weight lists shift one place down, like the positions.
    for (std::size_t i = 1; i < modded.boneWeights.size(); ++i) weights.addList(modded.boneWeights.of(i));
    expected.boneWeights = weights;
    expected.normalVertices.erase(expected.normalVertices.begin());
    for (auto& set : expected.textureVertexArrays) set.entries.erase(set.entries.begin());
    for (Triangle& t : expected.triangles)
        for (std::size_t k = 0; k < 3; ++k) --t.positionVertexNr[k], --t.normalVertexNr[k];
    for (auto& set : expected.textureTriangleArrays)
        for (TextureTriangle& t : set.entries)
            for (int32_t& v : t.textureVertexNr) --v;
    EXPECT_EQ(rebuilt, expected);
}

TEST(GltfGuided, AMeshWithoutSkinComesBackWithoutWeightsOrWithItsEmptyLists) {
    MeshRecord withoutWeights = grid();
    withoutWeights.boneWeights.clear();
    MeshRecord emptyLists = withoutWeights;
    // One empty list for each position, which is different from having no lists at all.
    emptyLists.boneWeights.resize(emptyLists.positionVertices.size());
    for (const MeshRecord& original : {withoutWeights, emptyLists}) {
        MeshRecord rebuilt = editorForm(original, original.triangles.size());
        // The editor form has no weights in either case, because both originals have no weight
        // entries.
        ASSERT_TRUE(rebuilt.boneWeights.empty());
        followOriginal(original, rebuilt);
        // followOriginal must restore the empty lists when the original had them and add none when
        // it did not.
        EXPECT_EQ(rebuilt, original);
    }
}

TEST(GltfGuided, AnUnrelatedOrDifferentlyMadeMeshIsLeftAsTheEditorGaveIt) {
    const MeshRecord original = grid();
    // Each case gives a mesh that cannot follow the original: doubled coordinates, one UV set
    // where the original has two, or no weights where the original has them.
    const std::vector<std::pair<const char*, std::function<void(MeshRecord&)>>> cases = {
        {"other units",
         [](MeshRecord& e) {
             for (Vector3& p : e.positionVertices) p.x *= 2, p.y *= 2, p.z *= 2;
         }},
        {"one UV set",
         [](MeshRecord& e) {
             e.textureVertexArrays.pop_back();
             e.textureTriangleArrays.pop_back();
         }},
        {"no weights", [](MeshRecord& e) { e.boneWeights.clear(); }},
    };
    for (const auto& [what, edit] : cases) {
        SCOPED_TRACE(what);
        MeshRecord rebuilt = editorForm(original, original.triangles.size());
        edit(rebuilt);
        const MeshRecord before = rebuilt;
        followOriginal(original, rebuilt);
        // followOriginal must leave such a mesh exactly as it was.
        EXPECT_EQ(rebuilt, before);
    }
}

TEST(GltfGuided, AFileWithoutTheGameRecordReadWithItsOriginalIsTheOriginal) {
    // An editor's export without custom properties, in the to-gltf's order:
    // rebuilt, seams split and joined, then given the original's numbers.
    SilentFeedback quiet;
    const MeshRecord original = readWMS(QMC_EXAMPLES_DIR "/character.wms", quiet);
    test::TempDir dir;
    test::writeBytes(dir.file("original.wms"), test::readBytes(QMC_EXAMPLES_DIR "/character.wms"));
    writeGLTF(original, dir.file("character"), GltfForm::binary, quiet);
    test::Glb glb = test::readGlb(dir.file("character.glb"));
    // The extras are dropped from the mesh and every material, so only the original .wms passed to
    // loadGLTFFile can give back the game's numbering.
    glb.json["meshes"][0].erase("extras");
    for (auto& m : glb.json["materials"]) m.erase("extras");
    test::writeGlb(dir.file("character.glb"), glb);

    MeshRecord loaded;
    test::RecordingFeedback loading;
    loadGLTFFile(dir.file("character.glb"), loaded, loading, dir.file("original.wms"));
    // rfind from position 0 tests whether a line starts with that text, so any counts that follow
    // are allowed.
    EXPECT_NE(std::find_if(loading.lines.begin(), loading.lines.end(),
                           [](const std::string& line) { return line.rfind("Rebuilt from the glTF content", 0) == 0; }),
              loading.lines.end());
    // Loading with the original must give back the original exactly.
    EXPECT_EQ(loaded, original);
}

}  // namespace
}  // namespace qmc
