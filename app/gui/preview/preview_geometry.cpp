// Corners to shared vertices and triangles per material
// (preview_geometry.h). Two passes over the triangles: the first counts
// the triangles of each material, so that the second writes every
// triangle's vertex numbers straight into their place.
#include "preview_geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace qmc::gui {

namespace {

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 scaled(const Vector3& v, float scale) { return {v.x * scale, v.y * scale, v.z * scale}; }

// All zero for a vector without a direction (zero length, or not finite).
void packNormal(const Vector3& n, std::int8_t out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(length > 0) || !std::isfinite(length)) return;
    const float toByte = 127.0f / length;
    const auto pack = [toByte](float c) {
        return static_cast<std::int8_t>(std::clamp(std::nearbyint(c * toByte), -127.0f, 127.0f));
    };
    out[0] = pack(n.x);
    out[1] = pack(n.y);
    out[2] = pack(n.z);
}

// The texture vertex numbers of UV set `set`, looked up without trusting a
// single number of the file: -1 where there is none.
class UvSet {
public:
    UvSet(const MeshRecord& mesh, std::size_t set) {
        if (set < mesh.textureTriangleArrays.size() && set < mesh.textureVertexArrays.size()) {
            triangles_ = &mesh.textureTriangleArrays[set].entries;
            vertices_ = &mesh.textureVertexArrays[set].entries;
        }
    }
    bool present() const { return triangles_ && !triangles_->empty() && !vertices_->empty(); }
    std::int32_t number(std::size_t triangle, std::size_t corner) const {
        if (!triangles_ || triangle >= triangles_->size()) return -1;
        const std::int32_t nr = (*triangles_)[triangle].textureVertexNr[corner];
        return nr >= 0 && static_cast<std::size_t>(nr) < vertices_->size() ? nr : -1;
    }
    void coordinates(std::int32_t nr, float out[2]) const {
        out[0] = out[1] = 0;
        if (nr < 0) return;
        const TextureVertex& tv = (*vertices_)[static_cast<std::size_t>(nr)];
        out[0] = tv.u;
        out[1] = tv.v;
    }

private:
    const std::vector<TextureTriangle>* triangles_ = nullptr;
    const std::vector<TextureVertex>* vertices_ = nullptr;
};

// What makes two corners of one position the same vertex: the normal and
// the texture vertex of each set (-1: none).
using CornerKey = std::array<std::int32_t, 3>;

}  // namespace

Vector3 PreviewBounds::centre() const {
    if (empty) return {};
    return {(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
}

float PreviewBounds::radius() const {
    if (empty) return 0;
    const Vector3 d{max.x - min.x, max.y - min.y, max.z - min.z};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 2;
}

PreviewGeometry buildPreviewGeometry(const MeshRecord& mesh, float scale) {
    PreviewGeometry g;
    const std::size_t numTriangles = mesh.triangles.size();
    const std::size_t numPositions = mesh.positionVertices.size();
    const auto numMaterials = static_cast<std::int32_t>(mesh.materials.size());

    // Which positions can be drawn, once per position rather than per corner.
    std::vector<std::uint8_t> drawable(numPositions);
    for (std::size_t p = 0; p < numPositions; ++p) drawable[p] = finite(scaled(mesh.positionVertices[p], scale));

    // Pass 1: the group of each triangle (its material; numMaterials for
    // none; -1: not drawn) and the size of each group.
    std::vector<std::int32_t> group(numTriangles);
    std::vector<std::int32_t> groupSize(static_cast<std::size_t>(numMaterials) + 1, 0);
    for (std::size_t t = 0; t < numTriangles; ++t) {
        const Triangle& tri = mesh.triangles[t];
        bool drawn = true;
        for (const std::int32_t p : tri.positionVertexNr)
            drawn =
                drawn && p >= 0 && static_cast<std::size_t>(p) < numPositions && drawable[static_cast<std::size_t>(p)];
        if (!drawn) {
            group[t] = -1;
            ++g.skippedTriangles;
            continue;
        }
        group[t] = tri.materialNr >= 0 && tri.materialNr < numMaterials ? tri.materialNr : numMaterials;
        ++groupSize[static_cast<std::size_t>(group[t])];
    }

    // The triangles in drawing order: each group's in file order.
    std::vector<std::int32_t> next(groupSize.size());
    std::int32_t drawnTriangles = 0;
    for (std::size_t k = 0; k < groupSize.size(); ++k) {
        next[k] = drawnTriangles;
        if (groupSize[k] > 0)
            g.runs.push_back({k == static_cast<std::size_t>(numMaterials) ? -1 : static_cast<std::int32_t>(k),
                              drawnTriangles * 3, groupSize[k] * 3});
        drawnTriangles += groupSize[k];
    }
    std::vector<std::int32_t> order(static_cast<std::size_t>(drawnTriangles));
    for (std::size_t t = 0; t < numTriangles; ++t)
        if (group[t] >= 0)
            order[static_cast<std::size_t>(next[static_cast<std::size_t>(group[t])]++)] = static_cast<std::int32_t>(t);

    // Pass 2: a vertex number per corner, a new vertex for each corner
    // that differs from the ones of its position so far. Vertices are made
    // in drawing order, so a run's vertices lie together.
    const UvSet uv1(mesh, 0), uv2(mesh, 1);
    g.hasUv1 = uv1.present();
    g.hasUv2 = uv2.present();
    const std::size_t numNormals = mesh.normalVertices.size();
    std::vector<std::int32_t> firstOfPosition(numPositions, -1);
    std::vector<std::int32_t> nextOfPosition;
    std::vector<CornerKey> keys;
    g.indices.resize(order.size() * 3);
    g.vertices.reserve(numPositions + numPositions / 4);
    nextOfPosition.reserve(g.vertices.capacity());
    keys.reserve(g.vertices.capacity());
    g.vertexPosition.reserve(g.vertices.capacity());
    Vector3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    std::size_t at = 0;
    for (const std::int32_t t : order) {
        const Triangle& tri = mesh.triangles[static_cast<std::size_t>(t)];
        for (std::size_t c = 0; c < 3; ++c) {
            const std::int32_t p = tri.positionVertexNr[c];
            const std::int32_t n = tri.normalVertexNr[c];
            const CornerKey key{n >= 0 && static_cast<std::size_t>(n) < numNormals ? n : -1,
                                uv1.number(static_cast<std::size_t>(t), c), uv2.number(static_cast<std::size_t>(t), c)};
            std::int32_t v = firstOfPosition[static_cast<std::size_t>(p)];
            while (v >= 0 && keys[static_cast<std::size_t>(v)] != key) v = nextOfPosition[static_cast<std::size_t>(v)];
            if (v < 0) {
                v = static_cast<std::int32_t>(g.vertices.size());
                nextOfPosition.push_back(firstOfPosition[static_cast<std::size_t>(p)]);
                firstOfPosition[static_cast<std::size_t>(p)] = v;
                keys.push_back(key);
                g.vertexPosition.push_back(p);
                PreviewVertex& out = g.vertices.emplace_back();
                const Vector3 position = scaled(mesh.positionVertices[static_cast<std::size_t>(p)], scale);
                out.position[0] = position.x;
                out.position[1] = position.y;
                out.position[2] = position.z;
                lo = {std::min(lo.x, position.x), std::min(lo.y, position.y), std::min(lo.z, position.z)};
                hi = {std::max(hi.x, position.x), std::max(hi.y, position.y), std::max(hi.z, position.z)};
                packNormal(key[0] >= 0 ? mesh.normalVertices[static_cast<std::size_t>(key[0])] : Vector3{}, out.normal);
                uv1.coordinates(key[1], out.uv1);
                uv2.coordinates(key[2], out.uv2);
            }
            g.indices[at++] = static_cast<std::uint32_t>(v);
        }
    }
    if (!g.vertices.empty()) g.bounds = {lo, hi, false};
    return g;
}

std::vector<std::uint32_t> wireframeIndices(const PreviewGeometry& geometry) {
    const std::vector<std::uint32_t>& in = geometry.indices;
    std::vector<std::uint32_t> out(in.size() * 2);
    for (std::size_t k = 0, o = 0; k + 2 < in.size(); k += 3, o += 6) {
        out[o] = in[k];
        out[o + 1] = in[k + 1];
        out[o + 2] = in[k + 1];
        out[o + 3] = in[k + 2];
        out[o + 4] = in[k + 2];
        out[o + 5] = in[k];
    }
    return out;
}

std::vector<float> boneWeightPerVertex(const MeshRecord& mesh, const PreviewGeometry& geometry, std::int32_t bone) {
    std::vector<float> out(geometry.vertexPosition.size(), 0.0f);
    for (std::size_t k = 0; k < out.size(); ++k) {
        const auto p = static_cast<std::size_t>(geometry.vertexPosition[k]);
        if (p >= mesh.boneWeights.size()) continue;
        for (const BoneWeight& e : mesh.boneWeights.of(p))
            if (e.boneNr == bone) out[k] += e.weight;
    }
    return out;
}

std::vector<float> flagPerVertex(const std::vector<std::uint8_t>& flags, const PreviewGeometry& geometry) {
    std::vector<float> out(geometry.vertexPosition.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
        const auto p = static_cast<std::size_t>(geometry.vertexPosition[k]);
        out[k] = p < flags.size() && flags[p] ? 1.0f : 0.0f;
    }
    return out;
}

}  // namespace qmc::gui
