// The rebuild gives the pages of a file's buffers back to the system once
// it has read them for the last time; pages given back read as zeros. Files
// whose bytes are read again later (an accessor two primitives share, a
// mesh two nodes show, indices in the view of the attributes, views that
// overlap) must come in exactly as the same content laid out plainly, each
// accessor in a view of its own. The grid is large enough (12 KB of
// positions, 23 KB of indices) for whole pages to lie inside every view.
#include <gtest/gtest.h>

#include <string>

#include "operations/gltf_operations.h"
#include "robustness/gltf_glb_edit.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

using Json = nlohmann::json;
constexpr int kSide = 32;

struct Grid {
    std::vector<float> positions, normals, uvs;
    std::vector<uint32_t> first, second;  // the triangles of each primitive
};

Grid grid() {
    Grid g;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            g.positions.insert(g.positions.end(), {float(x), float(y), float((x * y) % 7)});
            g.normals.insert(g.normals.end(), {0, 0, 1});
            g.uvs.insert(g.uvs.end(), {float(x) / kSide, float(y) / kSide});
        }
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const auto at = static_cast<uint32_t>(y * kSide + x);
            auto& half = y < kSide / 2 ? g.first : g.second;
            half.insert(half.end(), {at, at + 1, at + kSide, at + 1, at + kSide + 1, at + kSide});
        }
    return g;
}

// A bufferView of its own over bytes, no accessor in it yet.
int viewOf(test::GltfBuilder& b, const std::string& bytes) {
    b.glb.bin.append((4 - b.glb.bin.size() % 4) % 4, '\0');
    Json& views = b.glb.json["bufferViews"];
    views.push_back({{"buffer", 0}, {"byteOffset", b.glb.bin.size()}, {"byteLength", bytes.size()}});
    b.glb.bin += bytes;
    return static_cast<int>(views.size() - 1);
}
template <class T>
std::string bytesOf(const std::vector<T>& values) {
    return {reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T)};
}

// A bufferView over the bytes of `view` from `from` on, and an accessor of
// count elements in it.
int accessorIn(test::GltfBuilder& b, int view, std::size_t from, int componentType, const char* type,
               std::size_t count) {
    Json& views = b.glb.json["bufferViews"];
    const Json& over = views[static_cast<std::size_t>(view)];
    views.push_back({{"buffer", 0},
                     {"byteOffset", over["byteOffset"].get<std::size_t>() + from},
                     {"byteLength", over["byteLength"].get<std::size_t>() - from}});
    b.glb.json["accessors"].push_back(
        {{"bufferView", views.size() - 1}, {"componentType", componentType}, {"type", type}, {"count", count}});
    return static_cast<int>(b.glb.json["accessors"].size() - 1);
}

// An accessor of count elements at byte `at` of view.
int accessorAt(test::GltfBuilder& b, int view, std::size_t at, int componentType, const char* type, std::size_t count) {
    b.glb.json["accessors"].push_back(
        {{"bufferView", view}, {"byteOffset", at}, {"componentType", componentType}, {"type", type}, {"count", count}});
    return static_cast<int>(b.glb.json["accessors"].size() - 1);
}

Json attributes(test::GltfBuilder& b, const Grid& g) {
    return {{"POSITION", b.floats(g.positions, "VEC3", 3)},
            {"NORMAL", b.floats(g.normals, "VEC3", 3)},
            {"TEXCOORD_0", b.floats(g.uvs, "VEC2", 2)}};
}
Json primitive(const Json& attributes, int indices) { return Json{{"attributes", attributes}, {"indices", indices}}; }

Json meshOf(const Json& primitives) { return Json{{"primitives", primitives}}; }
Json node(int mesh) { return Json{{"mesh", mesh}}; }

void scene(test::GltfBuilder& b, const Json& meshes, const Json& nodes) {
    b.glb.json["meshes"] = meshes;
    b.glb.json["nodes"] = nodes;
    Json roots = Json::array();
    for (std::size_t n = 0; n < nodes.size(); ++n) roots.push_back(n);
    b.glb.json["scenes"] = Json::array({Json{{"nodes", roots}}});
    b.glb.json["scene"] = 0;
}

// Two primitives, each with copies of its own: what every layout must give.
test::GltfBuilder plain(const Grid& g) {
    test::GltfBuilder b;
    const Json first = primitive(attributes(b, g), b.indices(g.first));
    const Json second = primitive(attributes(b, g), b.indices(g.second));
    scene(b, Json::array({meshOf(Json::array({first, second}))}), Json::array({node(0)}));
    return b;
}

test::GltfBuilder sharedAccessors(const Grid& g) {
    test::GltfBuilder b;
    const Json both = attributes(b, g);
    const Json first = primitive(both, b.indices(g.first));
    scene(b, Json::array({meshOf(Json::array({first, primitive(both, b.indices(g.second))}))}), Json::array({node(0)}));
    return b;
}

// The second node shows the first's mesh again, beside it: as plain, with
// the second copy's positions moved there.
test::GltfBuilder twoNodes(const Grid& g) {
    test::GltfBuilder b;
    Json moved = node(0);
    moved["translation"] = {100, 0, 0};
    scene(b, Json::array({meshOf(Json::array({primitive(attributes(b, g), b.indices(g.first))}))}),
          Json::array({node(0), moved}));
    return b;
}
test::GltfBuilder twoNodesPlain(const Grid& g) {
    test::GltfBuilder b;
    Grid moved = g;
    for (std::size_t i = 0; i < moved.positions.size(); i += 3) moved.positions[i] += 100;
    const Json first = meshOf(Json::array({primitive(attributes(b, g), b.indices(g.first))}));
    const Json second = meshOf(Json::array({primitive(attributes(b, moved), b.indices(g.first))}));
    scene(b, Json::array({first, second}), Json::array({node(0), node(1)}));
    return b;
}

// Each primitive's positions and indices in one bufferView.
test::GltfBuilder indicesBesideAttributes(const Grid& g) {
    test::GltfBuilder b;
    Json prims = Json::array();
    for (const auto* triangles : {&g.first, &g.second}) {
        const int view = viewOf(b, bytesOf(g.positions) + bytesOf(*triangles));
        Json attrs = attributes(b, g);
        attrs["POSITION"] = accessorAt(b, view, 0, 5126, "VEC3", g.positions.size() / 3);
        prims.push_back(
            primitive(attrs, accessorAt(b, view, 4 * g.positions.size(), 5125, "SCALAR", triangles->size())));
    }
    scene(b, Json::array({meshOf(prims)}), Json::array({node(0)}));
    return b;
}

// The second primitive's positions through a view of their own over the
// bytes of the first's.
test::GltfBuilder overlappingViews(const Grid& g) {
    test::GltfBuilder b;
    const Json first = attributes(b, g);
    Json second = attributes(b, g);
    const int view = b.glb.json["accessors"][first["POSITION"].get<std::size_t>()]["bufferView"].get<int>();
    second["POSITION"] = accessorIn(b, view, 0, 5126, "VEC3", g.positions.size() / 3);
    const Json one = primitive(first, b.indices(g.first)), two = primitive(second, b.indices(g.second));
    scene(b, Json::array({meshOf(Json::array({one, two}))}), Json::array({node(0)}));
    return b;
}

MeshRecord load(const test::GltfBuilder& b) {
    test::TempDir dir;
    test::writeBytes(dir.file("grid.glb"), b.bytes());
    test::RecordingFeedback feedback;
    MeshRecord mesh;
    loadGLTFFile(dir.file("grid.glb"), mesh, feedback, "");
    return mesh;
}

TEST(GltfSharedBytes, BytesReadAgainLaterAreStillThereWhenTheirTurnComes) {
    const Grid g = grid();
    const MeshRecord expected = load(plain(g));
    ASSERT_EQ(expected.triangles.size(), g.first.size() / 3 + g.second.size() / 3);
    struct Case {
        const char* layout;
        test::GltfBuilder (*make)(const Grid&);
    };
    for (const Case& c : {Case{"one accessor in two primitives", sharedAccessors},
                          Case{"indices in the view of the positions", indicesBesideAttributes},
                          Case{"a view over another's bytes", overlappingViews}}) {
        SCOPED_TRACE(c.layout);
        EXPECT_TRUE(load(c.make(g)) == expected);
    }
    SCOPED_TRACE("one mesh shown by two nodes");
    const MeshRecord shownTwice = load(twoNodes(g));
    EXPECT_EQ(shownTwice.positionVertices.size(), 2 * g.positions.size() / 3);
    EXPECT_TRUE(shownTwice == load(twoNodesPlain(g)));
}

}  // namespace
}  // namespace qmc
