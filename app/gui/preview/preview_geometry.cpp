// Corners to vertex runs per material (preview_geometry.h). Two passes over
// the triangles: the first counts the triangles of each material, so that
// the second writes every vertex straight into its place.
#include "preview_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace qmc::gui {

namespace {

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

Vector3 minus(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Vector3 cross(const Vector3& a, const Vector3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// All zero for a vector without a direction (zero length, or not finite),
// so that the fragment shader takes the face it is drawing instead.
void packNormal(const Vector3& n, std::int8_t out[4]) {
    out[0] = out[1] = out[2] = out[3] = 0;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (!(length > 0) || !std::isfinite(length)) return;
    const auto pack = [length](float c) {
        return static_cast<std::int8_t>(std::lround(std::clamp(c / length, -1.0f, 1.0f) * 127.0f));
    };
    out[0] = pack(n.x);
    out[1] = pack(n.y);
    out[2] = pack(n.z);
}

// Texture coordinates of UV set `set` for one triangle, looked up without
// trusting a single number of the file.
class UvSet {
public:
    UvSet(const MeshRecord& mesh, std::size_t set) {
        if (set < mesh.textureTriangleArrays.size() && set < mesh.textureVertexArrays.size()) {
            triangles_ = &mesh.textureTriangleArrays[set].entries;
            vertices_ = &mesh.textureVertexArrays[set].entries;
        }
    }
    bool present() const { return triangles_ && !triangles_->empty() && !vertices_->empty(); }
    void corner(std::size_t triangle, int c, float out[2]) const {
        out[0] = out[1] = 0;
        if (!triangles_ || triangle >= triangles_->size()) return;
        const std::int32_t nr = (*triangles_)[triangle].textureVertexNr[static_cast<std::size_t>(c)];
        if (nr < 0 || static_cast<std::size_t>(nr) >= vertices_->size()) return;
        const TextureVertex& tv = (*vertices_)[static_cast<std::size_t>(nr)];
        out[0] = tv.u;
        out[1] = tv.v;
    }

private:
    const std::vector<TextureTriangle>* triangles_ = nullptr;
    const std::vector<TextureVertex>* vertices_ = nullptr;
};

}  // namespace

Vector3 PreviewBounds::centre() const {
    if (empty) return {};
    return {(min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2};
}

float PreviewBounds::radius() const {
    if (empty) return 0;
    const Vector3 d = minus(max, min);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 2;
}

PreviewGeometry buildPreviewGeometry(const MeshRecord& mesh, float scale) {
    PreviewGeometry g;
    const std::size_t numTriangles = mesh.triangles.size();
    const std::size_t numPositions = mesh.positionVertices.size();
    const auto numMaterials = static_cast<std::int32_t>(mesh.materials.size());
    const std::int32_t noMaterial = numMaterials;  // the last group

    // Pass 1: the group of each triangle (-1: not drawn) and the size of each group.
    std::vector<std::int32_t> group(numTriangles);
    std::vector<std::int32_t> groupSize(static_cast<std::size_t>(numMaterials) + 1, 0);
    for (std::size_t t = 0; t < numTriangles; ++t) {
        const Triangle& tri = mesh.triangles[t];
        bool drawn = true;
        for (const std::int32_t p : tri.positionVertexNr)
            drawn = drawn && p >= 0 && static_cast<std::size_t>(p) < numPositions &&
                    finite(mesh.positionVertices[static_cast<std::size_t>(p)]);
        if (!drawn) {
            group[t] = -1;
            ++g.skippedTriangles;
            continue;
        }
        group[t] = tri.materialNr >= 0 && tri.materialNr < numMaterials ? tri.materialNr : noMaterial;
        ++groupSize[static_cast<std::size_t>(group[t])];
    }

    // Where each group's vertices begin.
    std::vector<std::int32_t> next(groupSize.size());
    std::int32_t first = 0;
    for (std::size_t k = 0; k < groupSize.size(); ++k) {
        next[k] = first;
        if (groupSize[k] > 0)
            g.runs.push_back({k == static_cast<std::size_t>(noMaterial) ? -1 : static_cast<std::int32_t>(k), first * 3,
                              groupSize[k] * 3});
        first += groupSize[k];
    }

    // Pass 2: each drawn triangle's three vertices in its group's next slot.
    const std::size_t numVertices = static_cast<std::size_t>(first) * 3;
    g.vertices.resize(numVertices);
    g.cornerVertex.resize(numVertices);
    const UvSet uv1(mesh, 0), uv2(mesh, 1);
    g.hasUv1 = uv1.present();
    g.hasUv2 = uv2.present();
    const std::size_t numNormals = mesh.normalVertices.size();
    Vector3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
    for (std::size_t t = 0; t < numTriangles; ++t) {
        if (group[t] < 0) continue;
        const Triangle& tri = mesh.triangles[t];
        const std::size_t at = static_cast<std::size_t>(next[static_cast<std::size_t>(group[t])]++) * 3;
        Vector3 p[3];
        for (int c = 0; c < 3; ++c) {
            const Vector3& v = mesh.positionVertices[static_cast<std::size_t>(tri.positionVertexNr[c])];
            p[c] = {v.x * scale, v.y * scale, v.z * scale};
        }
        const Vector3 face = cross(minus(p[1], p[0]), minus(p[2], p[0]));
        for (int c = 0; c < 3; ++c) {
            PreviewVertex& out = g.vertices[at + static_cast<std::size_t>(c)];
            g.cornerVertex[at + static_cast<std::size_t>(c)] = tri.positionVertexNr[c];
            out.position[0] = p[c].x;
            out.position[1] = p[c].y;
            out.position[2] = p[c].z;
            lo = {std::min(lo.x, p[c].x), std::min(lo.y, p[c].y), std::min(lo.z, p[c].z)};
            hi = {std::max(hi.x, p[c].x), std::max(hi.y, p[c].y), std::max(hi.z, p[c].z)};
            const std::int32_t n = tri.normalVertexNr[c];
            const bool ownNormal = n >= 0 && static_cast<std::size_t>(n) < numNormals;
            packNormal(ownNormal ? mesh.normalVertices[static_cast<std::size_t>(n)] : face, out.normal);
            if (ownNormal && out.normal[0] == 0 && out.normal[1] == 0 && out.normal[2] == 0)
                packNormal(face, out.normal);
            uv1.corner(t, c, out.uv1);
            uv2.corner(t, c, out.uv2);
        }
    }
    if (numVertices > 0 && std::isfinite(lo.x + lo.y + lo.z + hi.x + hi.y + hi.z)) g.bounds = {lo, hi, false};
    return g;
}

std::vector<float> boneWeightPerVertex(const MeshRecord& mesh, const PreviewGeometry& geometry, std::int32_t bone) {
    // Each position vertex's weight once, then a lookup per corner.
    std::vector<float> ofPosition(mesh.positionVertices.size(), 0.0f);
    const std::size_t lists = std::min(mesh.boneWeights.size(), ofPosition.size());
    for (std::size_t i = 0; i < lists; ++i)
        for (const BoneWeight& e : mesh.boneWeights[i].entries)
            if (e.boneNr == bone) ofPosition[i] += e.weight;
    std::vector<float> out(geometry.cornerVertex.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
        const auto v = static_cast<std::size_t>(geometry.cornerVertex[k]);
        out[k] = v < ofPosition.size() ? ofPosition[v] : 0.0f;
    }
    return out;
}

std::vector<float> flagPerVertex(const std::vector<std::uint8_t>& flags, const PreviewGeometry& geometry) {
    std::vector<float> out(geometry.cornerVertex.size());
    for (std::size_t k = 0; k < out.size(); ++k) {
        const auto v = static_cast<std::size_t>(geometry.cornerVertex[k]);
        out[k] = v < flags.size() && flags[v] ? 1.0f : 0.0f;
    }
    return out;
}

}  // namespace qmc::gui
