/*
 * Rebuilds a game mesh from the record that a written glTF file carries, copying the record's
 * accessors straight into the mesh arrays. takeRecord first copies positions, normals, texture
 * vertices and weight lists, charging the read budget before the larger allocations. It then walks
 * the record's triangles in game order. Each triangle finds its primitive through its material
 * number, takes that primitive's next unplaced triangle, and reads its three corners' game numbers
 * from the primitive's vertex-number accessor. Any count, index or placement that disagrees ends
 * in misfit, which throws.
 */
#include "formats/gltf/gltf_exact.h"

#include <optional>

#include "model/mesh_error.h"

namespace qmc {
namespace {

const std::string kRole = "of the game record";

// Throws rather than returns, so each check that calls it ends the read at that point.
[[noreturn]] void misfit(const GltfData& data, const std::string& what) {
    throw MeshError(data.path, "the game record of the file does not fit its triangles: " + what);
}

// Charges count elements of size bytes to the budget before they are allocated, so an oversized
// record fails before its memory is taken.
void spend(const GltfData& data, ReadBudget& budget, std::size_t count, std::size_t size, const char* what) {
    if (!budget.spend(count, size)) misfit(data, std::string("too many ") + what);
}

// Reads a record accessor of VEC3 floats; -1 means the game mesh had none, which gives an empty
// array rather than an error.
std::vector<Vector3> vectors(const GltfData& data, int accessor) {
    std::vector<Vector3> out;
    if (accessor < 0) return out;
    const AccessorView view(data, accessor, TINYGLTF_TYPE_VEC3, kFloatOnly, "vectors " + kRole);
    out.resize(view.count());
    for (std::size_t i = 0; i < view.count(); ++i) view.copyElement(i, &out[i].x);
    return out;
}

// The record stores game numbers that may be negative as UNSIGNED_INT with their two's complement
// bits, so the cast to int32 restores them: 4294967295 gives -1.
int32_t signedAt(const AccessorView& view, std::size_t i, int c) { return static_cast<int32_t>(view.whole(i, c)); }

// A TRIANGLES primitive as the record sees it.
struct Source {
    std::optional<AccessorView> indices;
    std::size_t triangles = 0;
    std::size_t vertices = 0;
    std::optional<AccessorView> numbers;
    std::size_t next = 0;  // the next triangle to take
};

}  // namespace

void takeRecord(const GltfData& data, int meshIndex, const GameRecord& record, MeshRecord& out, ReadBudget& budget) {
    const tinygltf::Mesh& mesh = data.model.meshes[static_cast<std::size_t>(meshIndex)];
    if (record.vertexNumbers.size() != mesh.primitives.size())
        misfit(data, "it has vertex numbers for " + std::to_string(record.vertexNumbers.size()) +
                         " primitives, the mesh " + std::to_string(mesh.primitives.size()));
    // The game numbers per glTF vertex are position, normal, then one texture vertex per texture
    // triangle array, so two arrays give a width of 4.
    const std::size_t width = static_cast<std::size_t>(record.numbersPerVertex());

    out.positionVertices = vectors(data, record.positions);
    out.normalVertices = vectors(data, record.normals);
    for (const int accessor : record.textureVertices) {
        TextureVertexArray& set = out.textureVertexArrays.emplace_back();
        // A texture vertex array that the game mesh held empty stays empty but keeps its place, so
        // array numbers still line up.
        if (accessor < 0) continue;
        const AccessorView view(data, accessor, TINYGLTF_TYPE_VEC2, kFloatOnly, "texture vertices " + kRole);
        set.entries.resize(view.count());
        for (std::size_t i = 0; i < view.count(); ++i) view.copyElement(i, &set.entries[i].u);
    }

    if (record.weightCounts >= 0) {
        const AccessorView counts(data, record.weightCounts, TINYGLTF_TYPE_SCALAR, kUintOnly, "weight counts " + kRole);
        std::size_t total = 0;
        // This is the weight entries of all lists together; the bone and weight accessors must
        // each hold exactly this many.
        for (std::size_t i = 0; i < counts.count(); ++i) total += counts.whole(i, 0);
        spend(data, budget, counts.count(), sizeof(BoneWeightList), "weight lists");
        spend(data, budget, total, sizeof(BoneWeight), "weights");
        std::optional<AccessorView> bones, weights;
        // With no entries at all, the bone and weight accessors are never opened, and the loop
        // below never dereferences them, since every list has zero entries.
        if (total > 0) {
            bones.emplace(data, record.weightBones, TINYGLTF_TYPE_SCALAR, kUintOnly, "weight bones " + kRole);
            weights.emplace(data, record.weightValues, TINYGLTF_TYPE_SCALAR, kFloatOnly, "weights " + kRole);
            if (bones->count() != total || weights->count() != total)
                misfit(data, "its weight lists hold " + std::to_string(total) + " entries, its bones " +
                                 std::to_string(bones->count()) + " and weights " + std::to_string(weights->count()));
        }
        out.boneWeights.resize(counts.count());
        // This is the position in the flat bone and weight accessors; lists take consecutive runs
        // of it, so counts 2 and 3 take entries 0-1 and 2-4.
        std::size_t at = 0;
        for (std::size_t i = 0; i < counts.count(); ++i) {
            auto& entries = out.boneWeights[i].entries;
            entries.resize(counts.whole(i, 0));
            for (BoneWeight& e : entries) {
                e.boneNr = signedAt(*bones, at, 0);
                weights->copyElement(at++, &e.weight);
            }
        }
    }

    // Triangles: the k-th triangle of a material is the primitive's k-th.
    std::vector<Source> sources(mesh.primitives.size());
    // Maps each material number to the first TRIANGLES primitive that uses it; a later primitive
    // with the same material is never chosen and fails the final check unless it holds no
    // triangles.
    std::vector<int> sourceOfMaterial(data.model.materials.size(), -1);
    int sourceWithoutMaterial = -1;
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
        const tinygltf::Primitive& primitive = mesh.primitives[p];
        // Other modes hold no game triangles; their Source stays at zero and passes the final
        // check.
        if (primitive.mode != TINYGLTF_MODE_TRIANGLES) continue;
        const std::string role = "of primitive " + std::to_string(p);
        Source& s = sources[p];
        s.vertices =
            AccessorView(data, primitive.attributes.count("POSITION") ? primitive.attributes.at("POSITION") : -1,
                         TINYGLTF_TYPE_VEC3, kVertexValueTypes, "POSITION " + role)
                .count();
        if (primitive.indices >= 0)
            s.indices.emplace(data, primitive.indices, TINYGLTF_TYPE_SCALAR, kIndexTypes, "indices " + role);
        // Indexed or not, a triangle takes three corners; a remainder of one or two corners is not
        // a triangle.
        s.triangles = (s.indices ? s.indices->count() : s.vertices) / 3;
        s.numbers.emplace(data, record.vertexNumbers[p], TINYGLTF_TYPE_SCALAR, kUintOnly, "vertex numbers " + role);
        // Each vertex must have exactly width numbers, so that v * width + 2 + set below stays
        // inside the accessor.
        if (s.numbers->count() != s.vertices * width)
            misfit(data, "primitive " + std::to_string(p) + " has " + std::to_string(s.vertices) + " vertices and " +
                             std::to_string(s.numbers->count()) + " vertex numbers");
        const int m = primitive.material;
        if (m >= 0 && static_cast<std::size_t>(m) < sourceOfMaterial.size() &&
            sourceOfMaterial[static_cast<std::size_t>(m)] < 0)
            sourceOfMaterial[static_cast<std::size_t>(m)] = static_cast<int>(p);
        else if (m < 0 && sourceWithoutMaterial < 0)
            sourceWithoutMaterial = static_cast<int>(p);
    }

    std::optional<AccessorView> triangles;
    if (record.triangles >= 0)
        triangles.emplace(data, record.triangles, TINYGLTF_TYPE_VEC2, kUintOnly, "triangles " + kRole);
    const std::size_t count = triangles ? triangles->count() : 0;
    spend(data, budget, count, sizeof(Triangle) + record.textureTriangles.size() * sizeof(TextureTriangle),
          "triangles");
    out.triangles.resize(count);
    for (const int64_t entries : record.textureTriangles) {
        if (static_cast<std::size_t>(entries) > count)
            misfit(data, "a texture triangle set has " + std::to_string(entries) + " entries for " +
                             std::to_string(count) + " triangles");
        out.textureTriangleArrays.emplace_back().entries.resize(static_cast<std::size_t>(entries));
    }
    for (std::size_t i = 0; i < count; ++i) {
        Triangle& t = out.triangles[i];
        t.materialNr = signedAt(*triangles, i, 0);
        t.smoothingGroup = signedAt(*triangles, i, 1);
        const bool valid = t.materialNr >= 0 && static_cast<std::size_t>(t.materialNr) < sourceOfMaterial.size();
        // A material number outside the material list, negative ones included, is served by the
        // first primitive without a material.
        const int p = valid ? sourceOfMaterial[static_cast<std::size_t>(t.materialNr)] : sourceWithoutMaterial;
        // Triangles of one material are taken in order: if materials run 1, 0, 1, the second
        // triangle with material 1 takes that primitive's triangle 1. One triangle too many for a
        // primitive fails.
        if (p < 0 || sources[static_cast<std::size_t>(p)].next == sources[static_cast<std::size_t>(p)].triangles)
            misfit(data, "triangle " + std::to_string(i) + " has no place in a primitive");
        Source& s = sources[static_cast<std::size_t>(p)];
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t corner = 3 * s.next + k;
            const std::size_t v = s.indices ? s.indices->whole(corner, 0) : corner;
            if (v >= s.vertices) misfit(data, "an index of primitive " + std::to_string(p) + " is out of range");
            t.positionVertexNr[k] = signedAt(*s.numbers, v * width, 0);
            t.normalVertexNr[k] = signedAt(*s.numbers, v * width + 1, 0);
            for (std::size_t set = 0; set < out.textureTriangleArrays.size(); ++set)
                if (i < out.textureTriangleArrays[set].entries.size())
                    out.textureTriangleArrays[set].entries[i].textureVertexNr[k] =
                        signedAt(*s.numbers, v * width + 2 + set, 0);
        }
        ++s.next;
    }
    // Every triangle that a primitive holds must have been placed, or the record and the
    // primitives disagree.
    for (std::size_t p = 0; p < sources.size(); ++p)
        if (sources[p].next != sources[p].triangles)
            misfit(data, "primitive " + std::to_string(p) + " has triangles the record does not place");
}

}  // namespace qmc
