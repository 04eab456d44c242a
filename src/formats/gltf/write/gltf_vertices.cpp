// Planning the glTF vertices and primitives of a game mesh (see
// gltf_vertices.h).
#include "formats/gltf/write/gltf_vertices.h"

#include <algorithm>

#include "formats/gltf/core/gltf_index_table.h"
#include "model/mesh_error.h"
#include "runtime/bulk_array.h"

namespace qmc {
namespace {

// Each number is folded in by xor and then a multiply by an odd constant, and mixBits finishes the
// hash. The seed comes from unknowableSeed.
uint64_t hashNumbers(const int32_t* key, std::size_t width, uint64_t seed) {
    uint64_t h = seed;
    for (std::size_t k = 0; k < width; ++k) h = (h ^ static_cast<uint32_t>(key[k])) * 0xBF58476D1CE4E5B9u;
    return mixBits(h);
}

// The vertices made so far, by their numbers (kept in the plan itself).
struct VertexHash {
    // The table hashes stored vertices by reading them from this vector, so the plans vector must
    // not grow while the tables point into it. The loose plan is added only after the tables are
    // done.
    const std::vector<int32_t>* numbers;
    std::size_t width;
    uint64_t seed;
    // Vertex v's numbers are the width numbers starting at v x width.
    uint64_t operator()(uint32_t vertex) const { return hashNumbers(numbers->data() + vertex * width, width, seed); }
};

// Key layout: the position number, the normal number, then one texture number per texture array.
// An array with fewer entries than triangles gives -1.
void cornerNumbers(const MeshRecord& mesh, std::size_t triangle, int corner, int32_t* out) {
    const Triangle& t = mesh.triangles[triangle];
    out[0] = t.positionVertexNr[static_cast<std::size_t>(corner)];
    out[1] = t.normalVertexNr[static_cast<std::size_t>(corner)];
    for (std::size_t s = 0; s < mesh.textureTriangleArrays.size(); ++s) {
        const auto& entries = mesh.textureTriangleArrays[s].entries;
        out[2 + s] =
            triangle < entries.size() ? entries[triangle].textureVertexNr[static_cast<std::size_t>(corner)] : -1;
    }
}

}  // namespace

std::vector<GltfPrimitivePlan> planPrimitives(const MeshRecord& mesh, const std::string& path) {
    const int width = numbersPerVertex(mesh);
    const std::size_t materials = mesh.materials.size();
    // Bucket 0 holds triangles with no valid material, including negative or too large numbers,
    // and becomes material -1. Bucket b holds material b - 1.
    auto bucketOf = [materials](const Triangle& t) -> std::size_t {
        return t.materialNr < 0 || static_cast<std::size_t>(t.materialNr) >= materials
                   ? 0
                   : static_cast<std::size_t>(t.materialNr) + 1;
    };
    std::vector<std::size_t> counts(materials + 1, 0);
    std::vector<bool> used(mesh.positionVertices.size(), false);
    // Positions are all checked before any plan is built; messages number triangles and vertices
    // from 1. Normal and texture numbers are not checked here.
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const Triangle& t = mesh.triangles[i];
        for (const int32_t p : t.positionVertexNr) {
            if (p < 0 || p >= mesh.numPositionVertices())
                throw MeshError(path, "triangle " + std::to_string(i + 1) + " names position vertex " +
                                          std::to_string(p + 1) + ", which the mesh does not have (it has " +
                                          std::to_string(mesh.numPositionVertices()) + ")");
            // Positions marked here get vertices from the triangles; the rest become loose points
            // below.
            used[static_cast<std::size_t>(p)] = true;
        }
        ++counts[bucketOf(t)];
    }

    std::vector<GltfPrimitivePlan> plans;
    std::vector<int> planOfBucket(materials + 1, -1);
    for (std::size_t b = 0; b <= materials; ++b) {
        // A material no triangle uses gets no primitive. Plans follow bucket order, so the
        // triangles without a material come first.
        if (counts[b] == 0) continue;
        planOfBucket[b] = static_cast<int>(plans.size());
        GltfPrimitivePlan& plan = plans.emplace_back();
        plan.material = b == 0 ? -1 : static_cast<int32_t>(b - 1);
        reserveLarge(plan.indices, 3 * counts[b]);
        // A smooth mesh has about one vertex per six corners; room for a third more.
        reserveLarge(plan.numbers, (3 * counts[b] / 6 + counts[b] / 6 + 16) * static_cast<std::size_t>(width));
    }
    // A smooth mesh has about one vertex per six corners.
    const auto w = static_cast<std::size_t>(width);
    const uint64_t seed = unknowableSeed();
    std::vector<IndexTable<VertexHash>> tables;
    tables.reserve(plans.size());
    for (const GltfPrimitivePlan& plan : plans)
        tables.emplace_back(plan.indices.capacity() / 6, VertexHash{&plan.numbers, w, seed});

    std::vector<int32_t> key(static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const int p = planOfBucket[bucketOf(mesh.triangles[i])];
        GltfPrimitivePlan& plan = plans[static_cast<std::size_t>(p)];
        IndexTable<VertexHash>& table = tables[static_cast<std::size_t>(p)];
        for (int k = 0; k < 3; ++k) {
            cornerNumbers(mesh, i, k, key.data());
            const uint64_t hash = hashNumbers(key.data(), w, seed);
            // Looks for a vertex of this primitive with exactly the same numbers; kNone when there
            // is none.
            uint32_t vertex = table.find(hash, [&](uint32_t v) {
                return std::equal(key.begin(), key.end(), plan.numbers.begin() + static_cast<std::ptrdiff_t>(v * w));
            });
            // insertLastFound uses the slot of the find just above, so nothing else may search
            // this table in between.
            if (vertex == IndexTable<VertexHash>::kNone) {
                vertex = static_cast<uint32_t>(plan.numbers.size() / w);
                plan.numbers.insert(plan.numbers.end(), key.begin(), key.end());
                table.insertLastFound(vertex);
            }
            // Corners whose numbers all agree share one vertex. For example, two triangles sharing
            // an edge with the same normal and texture numbers give 4 vertices and 6 indices.
            plan.indices.push_back(vertex);
        }
    }

    // Positions that no triangle uses are kept as a points primitive, each with -1 for its normal
    // and texture numbers, so no position is dropped.
    GltfPrimitivePlan loose;
    loose.points = true;
    for (std::size_t p = 0; p < used.size(); ++p) {
        if (used[p]) continue;
        loose.numbers.push_back(static_cast<int32_t>(p));
        loose.numbers.insert(loose.numbers.end(), static_cast<std::size_t>(width - 1), -1);
    }
    // The loose plan is added last, and only when some position is unused.
    if (!loose.numbers.empty()) plans.push_back(std::move(loose));
    return plans;
}

}  // namespace qmc
