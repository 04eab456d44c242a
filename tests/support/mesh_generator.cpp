/*
 * Builds a sphere of rings + 1 rows by segments + 1 columns of vertices around a centre at height
 * 10, each radius jittered by up to 5% from a generator seeded with options.seed, then splits each
 * grid cell into two triangles, with one material for each third of the rings. Every coordinate,
 * normal and UV passes through quantize, so values keep a fixed number of decimals. Bone weights
 * run through the twelve names and skip index 7, whose name is then emptied. withMoreMaterials and
 * withManyBones take a mesh by value and return a changed copy.
 */
#include "support/mesh_generator.h"

#include <cmath>
#include <numbers>
#include <random>
#include <string>

namespace qmc::test {
namespace {

// Adding 0 turns the -0 a small negative value rounds to into 0: the text
// form writes both as "0", so a -0 would not survive it.
float quantize(double x, double step) { return static_cast<float>(std::round(x / step) * step) + 0.0f; }

// Twelve names: the weight loop's "% 12" relies on this count.
const char* const kBones[] = {"Root",     "Hips",      "Spine",     "Chest",      "Neck",     "Head",
                              "Left Arm", "Left Hand", "Right Arm", "Right Hand", "Left Leg", "Right Leg"};
// Its name is cleared at the end, and the weight loop moves any weight off it to (7 + 5) % 12 = 0,
// "Root".
constexpr int kDeletedBone = 7;
constexpr int kHeadBone = 5;

// A flat hexagonal hat above the head: one polygon of six corners, kept as the
// fan of four triangles that an OBJ n-gon gives.
void addHat(MeshRecord& m) {
    const auto first = static_cast<int32_t>(m.positionVertices.size());
    // Corners at 60 degree steps on a ring of radius 3. The UV maps x and z from [-3, 3] to [0, 1]
    // through 0.5 + x / 6, so x = 3 gives u = 1.
    const float ring[6][2] = {{3, 0}, {1.5f, 2.598f}, {-1.5f, 2.598f}, {-3, 0}, {-1.5f, -2.598f}, {1.5f, -2.598f}};
    for (const auto& xz : ring) {
        // Height 22.5 lies above the sphere's top, which reaches at most 10 + 10.5 = 20.5.
        m.positionVertices.push_back({xz[0], 22.5f, xz[1]});
        m.normalVertices.push_back({0, 1, 0});
        m.boneWeights.addList({{kHeadBone, 1}});
        for (auto& set : m.textureVertexArrays)
            set.entries.push_back({quantize(0.5 + xz[0] / 6.0, 0.0001), quantize(0.5 + xz[1] / 6.0, 0.0001), 0});
    }
    // The fan k = 1..4 gives (first, first+1, first+2) up to (first, first+4, first+5), which uses
    // all six corners.
    for (int k = 1; k <= 4; ++k) {
        Triangle t;
        t.materialNr = 1;
        t.positionVertexNr = {first, first + k, first + k + 1};
        t.normalVertexNr = t.positionVertexNr;
        m.triangles.push_back(t);
        // UV triangles reuse the position indices; this holds because each UV set got exactly one
        // entry per hat vertex above, in step with the positions.
        for (auto& set : m.textureTriangleArrays) set.entries.push_back({t.positionVertexNr});
    }
}

}  // namespace

MeshRecord generateCharacter(const GeneratorOptions& o) {
    MeshRecord m;
    std::mt19937 random(o.seed);
    std::uniform_real_distribution<double> bump(-0.05, 0.05);
    // One row and column more than bands: the pole rows repeat one point cols times, and column s
    // = segments repeats column 0's direction with u = 1. The defaults 8 and 12 give 9 * 13 = 117
    // vertices.
    const int rows = o.rings + 1, cols = o.segments + 1;
    const auto vertexCount = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    m.positionVertices.reserve(vertexCount);
    m.normalVertices.reserve(vertexCount);
    // Room for up to four weights per vertex.
    m.boneWeights.reserve(vertexCount, 4 * vertexCount);
    m.textureVertexArrays.resize(o.radiosity ? 2 : 1);
    for (auto& a : m.textureVertexArrays) a.entries.reserve(vertexCount);

    for (int r = 0; r < rows; ++r) {
        // theta = 0 is the top pole (ny = 1, y = radius + 10) and theta = pi is the bottom one.
        const double theta = std::numbers::pi * r / o.rings;
        for (int s = 0; s < cols; ++s) {
            const double phi = 2 * std::numbers::pi * s / o.segments;
            const double nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta),
                         nz = std::sin(theta) * std::sin(phi);
            // The radius lies between 9.5 and 10.5.
            const double radius = 10.0 * (1.0 + bump(random));
            m.positionVertices.push_back(
                {quantize(radius * nx, 0.001), quantize(radius * ny + 10.0, 0.001), quantize(radius * nz, 0.001)});
            m.normalVertices.push_back({quantize(nx, 0.0001), quantize(ny, 0.0001), quantize(nz, 0.0001)});
            const float u = quantize(static_cast<double>(s) / o.segments, 0.0001);
            const float v = quantize(static_cast<double>(r) / o.rings, 0.0001);
            m.textureVertexArrays[0].entries.push_back({u, v, 0});
            if (o.radiosity)
                m.textureVertexArrays[1].entries.push_back(
                    {quantize(u * 0.5 + 0.25, 0.0001), quantize(v * 0.5, 0.0001), 0});

            // 1-4 bones by height, never the deleted one; weights that add up to 1.
            std::vector<BoneWeight> list;
            // The count cycles 1..4 along diagonals of the grid: r = 1, s = 2 gives 4 bones.
            const int count = 1 + (r + s) % 4;
            // The first bone rises with the row: with 9 rows, r = 8 gives 88 / 9 = 9.
            const int first = (r * 11) / rows;
            static const float kShares[4][4] = {
                {1, 0, 0, 0}, {0.75f, 0.25f, 0, 0}, {0.5f, 0.25f, 0.25f, 0}, {0.4f, 0.3f, 0.2f, 0.1f}};
            for (int k = 0; k < count; ++k) {
                int bone = (first + k) % 12;
                if (bone == kDeletedBone) bone = (bone + 5) % 12;
                // Each row of kShares adds up to 1, so every list's weights do too.
                list.push_back({bone, kShares[count - 1][k]});
            }
            m.boneWeights.addList(list);
        }
    }

    m.triangles.reserve(static_cast<std::size_t>(2) * o.rings * o.segments);
    m.textureTriangleArrays.resize(m.textureVertexArrays.size());
    for (auto& a : m.textureTriangleArrays) a.entries.reserve(static_cast<std::size_t>(2) * o.rings * o.segments);
    for (int r = 0; r < o.rings; ++r) {
        // Three bands of rings: with 8 rings, rows 0-2 get material 0, 3-5 material 1 and 6-7
        // material 2.
        const int material = (3 * r) / o.rings;
        for (int s = 0; s < o.segments; ++s) {
            // A quad a-b (upper row), c-d (lower row), split along c-b in the
            // order a fan of the quad (c, d, b, a) gives, as OBJ exporters write it.
            const int a = r * cols + s, b = a + 1, c = a + cols, d = c + 1;
            for (const auto& corners : {std::array<int32_t, 3>{c, d, b}, std::array<int32_t, 3>{c, b, a}}) {
                Triangle t;
                t.materialNr = material;
                t.positionVertexNr = corners;
                t.normalVertexNr = corners;
                m.triangles.push_back(t);
                // Every UV set gets one triangle per mesh triangle, with the same indices, since
                // UV entries were added one per vertex.
                for (auto& set : m.textureTriangleArrays) set.entries.push_back({corners});
            }
        }
    }

    // Added after the sphere, so the hat's indices start after all sphere vertices; its triangles
    // use material 1.
    if (o.hat) addHat(m);

    m.boneNames.assign(std::begin(kBones), std::end(kBones));
    // The entry stays, only emptied, so the indices of the names after it are unchanged.
    m.boneNames[kDeletedBone].clear();

    const char* const names[] = {"Bare Skin", "Cloth", "Leather Boots"};
    const char* const textures[] = {"skin", "cloth", "boots"};
    for (int i = 0; i < 3; ++i) {
        Material mat;
        mat.className = "Tarvokine::Material";
        // Lengths are set from the strings by hand; textureLength counts only the bare name (4 for
        // "skin"), not the whole path.
        mat.classNameLength = static_cast<int32_t>(mat.className.size());
        mat.name = names[i];
        mat.nameLength = static_cast<int32_t>(mat.name.size());
        mat.flags = i == 2 ? 5 : 1;
        mat.ambient = {0.2f, 0.2f, 0.2f, 1};
        mat.diffuse = {0.8f - 0.25f * i, 0.6f, 0.5f + 0.125f * i, 1};
        mat.specular = {0.5f, 0.5f, 0.5f, 1};
        mat.power = 12.5f;
        mat.texture = std::string("..\\texture\\") + textures[i] + ".png";
        mat.textureLength = static_cast<int32_t>(std::string(textures[i]).size());
        mat.srcBlend = 4;
        mat.dstBlend = 5;
        mat.uRepeat = 1;
        mat.vRepeat = 1;
        m.materials.push_back(mat);
    }
    m.className = "Tarvokine::MVFMesh";
    m.classNameLength = static_cast<int32_t>(m.className.size());
    return m;
}

MeshRecord withMoreMaterials(MeshRecord mesh, int count) {
    // at(0) throws on a mesh without materials, as triangles.at(0) does on one without triangles.
    const Material first = mesh.materials.at(0);
    for (int i = 0; i < count; ++i) {
        Material m = first;
        m.name = "Piece " + std::to_string(i);
        m.nameLength = static_cast<int32_t>(m.name.size());
        const std::string texture = "piece" + std::to_string(i);
        m.texture = "..\\texture\\" + texture + ".png";
        m.textureLength = static_cast<int32_t>(texture.size());
        Triangle t = mesh.triangles.at(0);
        // Read before the material is appended on the next line.
        t.materialNr = mesh.numMaterials();
        mesh.materials.push_back(std::move(m));
        for (auto& set : mesh.textureTriangleArrays)
            if (!set.entries.empty()) set.entries.push_back(set.entries.at(0));
        mesh.triangles.push_back(t);
    }
    return mesh;
}

MeshRecord withManyBones(MeshRecord mesh, int count) {
    // Names are added only from the current count up, so a count at or below it adds none.
    for (int b = mesh.numBoneNames(); b < count; ++b) mesh.boneNames.push_back("Bone " + std::to_string(b));
    for (std::size_t v = 0; v < mesh.boneWeights.size(); ++v)
        mesh.boneWeights.replace(v, {{static_cast<int32_t>((v * 7919) % static_cast<std::size_t>(count)), 1.0f}});
    return mesh;
}

}  // namespace qmc::test
