// The exact way back from a file as to-gltf wrote it (see gltf_exact.h).
#include "formats/gltf/read/gltf_exact.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "formats/gltf/read/gltf_spent_bytes.h"
#include "model/mesh_error.h"
#include "runtime/bulk_array.h"

namespace qmc {
namespace {

const std::string kRole = "of the game record";

// Never returns, so callers use it as a guard; every message is prefixed so it reads as the record
// not fitting the file, and carries data.path.
[[noreturn]] void misfit(const GltfData& data, const std::string& what) {
    throw MeshError(data.path, "the game record of the file does not fit its content: " + what);
}

// Callers that skip numbers test for negatives after this cast, so a value that lands below zero
// counts as "no number" there rather than as an index.
int32_t signedAt(const AccessorView& view, std::size_t i, int c) { return static_cast<int32_t>(view.whole(i, c)); }

// Gives -1 when the primitive lacks the attribute; the optional lookups in source() treat that as
// absent.
int attribute(const tinygltf::Primitive& primitive, const std::string& name) {
    const auto it = primitive.attributes.find(name);
    return it == primitive.attributes.end() ? -1 : it->second;
}

// A primitive as the record sees it.
struct Source {
    // The count of POSITION; every other per-vertex accessor of the primitive must match it.
    std::size_t vertices = 0;
    // numbers holds width_ values per vertex: column 0 is the position number (also the weight
    // list number), column 1 the normal number, column 2+set the texture vertex number of that
    // set.
    std::optional<AccessorView> positions, normals, indices, numbers;
    // One slot per texture triangle set, left empty where the primitive has no TEXCOORD_set, so
    // that uvs[set] always lines up with set.
    std::vector<std::optional<AccessorView>> uvs;
    // JOINTS_n/WEIGHTS_n pairs, taken from set 0 up to the first set that lacks either one.
    std::vector<std::pair<AccessorView, AccessorView>> weights;
    bool triangles = false;
    // For TRIANGLES mode only: the index count, or else the vertex count, divided by 3.
    std::size_t triangleCount = 0;
    std::size_t next = 0;  // the next triangle to take
};

// Fills array (of count entries) from the attribute values of every vertex
// at the number it carries in column k of its vertex numbers; fails when
// an entry is left unfilled.
template <class T, class Read>
void fillByNumbers(const GltfData& data, std::vector<Source>& sources, std::size_t width, std::size_t k,
                   std::vector<T>& array, std::size_t count, const char* what, Read read) {
    // The array is cleared and grown to count; filled tracks which entries a vertex has given, so
    // the first vertex to name a number wins and later ones are passed over.
    array.clear();
    extendBy(array, count);
    std::vector<bool> filled(count, false);
    for (Source& s : sources)
        for (std::size_t v = 0; v < s.vertices; ++v) {
            // Vertex v's number for column k is element v * width + k; with width 4, vertex 2 and
            // column 1 that is element 9.
            const int32_t n = signedAt(*s.numbers, v * width + k, 0);
            // Numbers that are negative, out of range or already filled are skipped without a
            // check, so read is only called for a vertex that is first to name an in-range entry.
            if (n < 0 || static_cast<std::size_t>(n) >= count || filled[static_cast<std::size_t>(n)]) continue;
            // read returns false when the vertex's primitive lacks the attribute, and that is a
            // misfit only at this point.
            if (!read(s, v, array[static_cast<std::size_t>(n)])) misfit(data, std::string("no ") + what + " attribute");
            filled[static_cast<std::size_t>(n)] = true;
        }
    for (std::size_t i = 0; i < count; ++i)
        if (!filled[i]) misfit(data, std::string("no vertex gives ") + what + " " + std::to_string(i + 1));
}

// Asks the budget for count entries of size bytes before anything of that size is allocated; a
// refusal is reported as a misfit.
void spend(const GltfData& data, ReadBudget& budget, std::size_t count, std::size_t size, const char* what) {
    if (!budget.spend(count, size)) misfit(data, std::string("too many ") + what);
}

// The record taken step by step: the primitives as it sees them, the
// arrays, the weight lists, then the triangles. Each step checks what it
// takes against the file before it allocates for it.
class RecordTaker {
public:
    // The steps must be called in the order takeRecord uses: readPrimitives fills sources_ and the
    // totals the later checks rely on, and takeTriangles comes last because it advances each
    // Source's next.
    RecordTaker(const GltfData& data, const GameRecord& record, MeshRecord& out, ReadBudget& budget)
        : data_(data),
          record_(record),
          out_(out),
          budget_(budget),
          width_(static_cast<std::size_t>(record.numbersPerVertex())),
          sets_(record.textureTriangles.size()),
          sourceOfMaterial_(data.model.materials.size(), -1) {}

    void readPrimitives(const tinygltf::Mesh& mesh);
    void takePositions();
    void takeNormals();
    void takeTextureVertices();
    void takeWeightLists();
    void releaseAttributes() const;
    void takeTriangles();

private:
    // Where each weight list comes from, settled before any is laid out.
    struct Shown {
        // UINT32_MAX means no vertex has shown this position yet.
        uint32_t source = UINT32_MAX;
        uint32_t vertex = 0;
    };
    static constexpr std::size_t kNone = SIZE_MAX;
    struct WeightPlan {
        std::size_t lists = 0;
        std::optional<AccessorView> bones, weights;  // of the stored lists
        // Only as long as the lesser of the list count and the position count; lists numbered
        // beyond the positions can come only from storage.
        std::vector<Shown> shownAt;                  // per position: the first vertex that shows it
        std::vector<std::size_t> storedAt;           // where in the stored weights the list starts, or kNone
        // Entries per list: first the positive weights counted at the showing vertex, then
        // overwritten for any list that is stored.
        std::vector<uint32_t> sizes;
    };

    Source source(const tinygltf::Primitive& primitive, std::size_t p) const;
    WeightPlan planWeightLists() const;
    void layOutWeightLists(const WeightPlan& plan);

    const GltfData& data_;
    const GameRecord& record_;
    MeshRecord& out_;
    ReadBudget& budget_;
    const std::size_t width_;
    const std::size_t sets_;
    // One per mesh primitive, in order, so that an index here is also the primitive's number.
    std::vector<Source> sources_;
    // For each material, the first triangle primitive that uses it, or -1; takeTriangles draws all
    // of that material's triangles from this one primitive.
    std::vector<int> sourceOfMaterial_;
    int sourceWithoutMaterial_ = -1;
    // vertices_ counts every primitive; triangles_ counts triangle-mode primitives only.
    std::size_t vertices_ = 0, triangles_ = 0;
};

Source RecordTaker::source(const tinygltf::Primitive& primitive, std::size_t p) const {
    const std::string role = "of primitive " + std::to_string(p);
    Source s;
    s.positions.emplace(data_, attribute(primitive, "POSITION"), TINYGLTF_TYPE_VEC3, kFloatOnly, "POSITION " + role);
    s.vertices = s.positions->count();
    auto optional = [&](const std::string& name, int type) {
        std::optional<AccessorView> view;
        if (const int a = attribute(primitive, name); a >= 0) {
            view.emplace(data_, a, type, kVertexValueTypes, name + " " + role);
            if (view->count() != s.vertices) misfit(data_, name + " " + role + " has another length than POSITION");
        }
        return view;
    };
    s.normals = optional("NORMAL", TINYGLTF_TYPE_VEC3);
    // TEXCOORD sets are looked up only below sets_, the number of texture triangle sets the record
    // has.
    for (std::size_t set = 0; set < sets_; ++set)
        s.uvs.push_back(optional("TEXCOORD_" + std::to_string(set), TINYGLTF_TYPE_VEC2));
    // The search stops at the first set missing JOINTS or WEIGHTS, so a later set after a gap is
    // never read.
    for (int set = 0;; ++set) {
        auto joints = optional("JOINTS_" + std::to_string(set), TINYGLTF_TYPE_VEC4);
        auto weights = optional("WEIGHTS_" + std::to_string(set), TINYGLTF_TYPE_VEC4);
        if (!joints || !weights) break;
        s.weights.emplace_back(*joints, *weights);
    }
    s.numbers.emplace(data_, record_.vertexNumbers[p], TINYGLTF_TYPE_SCALAR, kUintOnly, "vertex numbers " + role);
    // With 100 vertices and width_ 4 the accessor must hold exactly 400 numbers.
    if (s.numbers->count() != s.vertices * width_)
        misfit(data_, "primitive " + std::to_string(p) + " has " + std::to_string(s.vertices) + " vertices and " +
                          std::to_string(s.numbers->count()) + " vertex numbers");
    // A primitive in another mode still gives vertices to the arrays, but no triangles.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES) return s;
    s.triangles = true;
    if (primitive.indices >= 0)
        s.indices.emplace(data_, primitive.indices, TINYGLTF_TYPE_SCALAR, kIndexTypes, "indices " + role);
    // Integer division drops a remainder: 10 unindexed vertices make 3 triangles.
    s.triangleCount = (s.indices ? s.indices->count() : s.vertices) / 3;
    return s;
}

void RecordTaker::readPrimitives(const tinygltf::Mesh& mesh) {
    // Reserved up front, so the vector does not grow repeatedly while each Source is appended.
    sources_.reserve(mesh.primitives.size());
    for (std::size_t p = 0; p < mesh.primitives.size(); ++p) {
        const Source& s = sources_.emplace_back(source(mesh.primitives[p], p));
        vertices_ += s.vertices;
        if (!s.triangles) continue;
        triangles_ += s.triangleCount;
        const int m = mesh.primitives[p].material;
        // A material number out of range is ignored, and only the first primitive of each material
        // is kept.
        if (m >= 0 && static_cast<std::size_t>(m) < sourceOfMaterial_.size() &&
            sourceOfMaterial_[static_cast<std::size_t>(m)] < 0)
            sourceOfMaterial_[static_cast<std::size_t>(m)] = static_cast<int>(p);
        else if (m < 0 && sourceWithoutMaterial_ < 0)
            sourceWithoutMaterial_ = static_cast<int>(p);
    }
}

// Every position is some vertex's; nothing is allocated for more.
void RecordTaker::takePositions() {
    const auto positions = static_cast<std::size_t>(record_.positionCount);
    if (positions > vertices_) misfit(data_, "it claims more positions than the file has vertices");
    spend(data_, budget_, positions, sizeof(Vector3), "positions");
    // POSITION is never absent once source() has passed, so the read always succeeds.
    fillByNumbers(data_, sources_, width_, 0, out_.positionVertices, positions, "POSITION",
                  [](const Source& s, std::size_t v, Vector3& p) {
                      s.positions->copyElement(v, &p.x);
                      return true;
                  });
}

void RecordTaker::takeNormals() {
    const auto normals = static_cast<std::size_t>(record_.normalCount);
    // A stored normal array is copied whole and must have exactly normalCount entries; otherwise
    // normals are gathered from column 1 of the vertex numbers.
    if (record_.normals >= 0) {
        const AccessorView view(data_, record_.normals, TINYGLTF_TYPE_VEC3, kFloatOnly, "normals " + kRole);
        if (view.count() != normals) misfit(data_, "its normals are not as many as it says");
        out_.normalVertices.resize(normals);
        for (std::size_t i = 0; i < normals; ++i) view.copyElement(i, &out_.normalVertices[i].x);
        return;
    }
    if (normals > vertices_) misfit(data_, "it claims more normals than the file has vertices");
    fillByNumbers(data_, sources_, width_, 1, out_.normalVertices, normals, "NORMAL",
                  [](const Source& s, std::size_t v, Vector3& n) {
                      // A primitive without NORMAL fails only when one of its vertices is first to
                      // name an unfilled normal number.
                      if (!s.normals) return false;
                      // Read component by component through real, because NORMAL may use any of
                      // kVertexValueTypes, not floats only.
                      n = {s.normals->real(v, 0), s.normals->real(v, 1), s.normals->real(v, 2)};
                      return true;
                  });
}

void RecordTaker::takeTextureVertices() {
    for (std::size_t set = 0; set < record_.textureVertices.size(); ++set) {
        // One array per record set, including sets beyond sets_, which can only be stored or
        // empty.
        auto& entries = out_.textureVertexArrays.emplace_back().entries;
        const auto count = static_cast<std::size_t>(record_.textureVertexCounts[set]);
        if (record_.textureVertices[set] >= 0) {
            const AccessorView view(data_, record_.textureVertices[set], TINYGLTF_TYPE_VEC2, kFloatOnly,
                                    "texture vertices " + kRole);
            if (view.count() != count) misfit(data_, "its texture vertices are not as many as it says");
            entries.resize(count);
            for (std::size_t i = 0; i < count; ++i) view.copyElement(i, &entries[i].u);
            continue;
        }
        // A set at or beyond sets_ had no TEXCOORD looked up in source(), so it may claim vertices
        // only when it is stored.
        if (count > vertices_ || (set >= sets_ && count > 0))
            misfit(data_, "it claims texture vertices no vertex gives");
        fillByNumbers(data_, sources_, width_, 2 + set, entries, count, "TEXCOORD",
                      [set](const Source& s, std::size_t v, TextureVertex& t) {
                          if (!s.uvs[set]) return false;
                          // Texture coordinates carry no third component here, so it is set to 0.
                          t = {s.uvs[set]->real(v, 0), s.uvs[set]->real(v, 1), 0};
                          return true;
                      });
    }
}

// A list is the one stored for it last, else what JOINTS/WEIGHTS show at
// the first vertex of its position. Where each comes from is settled
// first, so that the lists are laid out once, in order.
RecordTaker::WeightPlan RecordTaker::planWeightLists() const {
    WeightPlan plan;
    std::optional<AccessorView> listNumbers, counts;
    // A stored list is spread over four arrays: list numbers and entry counts hold one value per
    // stored list, while bones and weights hold all the entries one after another.
    if (record_.weightLists >= 0) {
        listNumbers.emplace(data_, record_.weightLists, TINYGLTF_TYPE_SCALAR, kUintOnly, "weight lists " + kRole);
        counts.emplace(data_, record_.weightCounts, TINYGLTF_TYPE_SCALAR, kUintOnly, "weight counts " + kRole);
        plan.bones.emplace(data_, record_.weightBones, TINYGLTF_TYPE_SCALAR, kUintOnly, "weight bones " + kRole);
        plan.weights.emplace(data_, record_.weightValues, TINYGLTF_TYPE_SCALAR, kFloatOnly, "weights " + kRole);
        if (counts->count() != listNumbers->count() || plan.weights->count() != plan.bones->count())
            misfit(data_, "its stored weight lists do not add up");
    }
    const auto positions = static_cast<std::size_t>(record_.positionCount);
    const auto lists = plan.lists = static_cast<std::size_t>(record_.weightListCount);
    // Each list is shown by a position or stored, which bounds the count: 1000 positions and 5
    // stored lists allow at most 1005.
    if (lists > positions + (listNumbers ? listNumbers->count() : 0)) misfit(data_, "it claims too many weight lists");
    spend(data_, budget_, lists, 6 * sizeof(uint32_t) + 4 * sizeof(BoneWeight), "weight lists");
    plan.shownAt.resize(std::min(lists, positions));
    plan.storedAt.assign(lists, kNone);
    plan.sizes.assign(lists, 0);
    for (std::size_t k = 0; k < sources_.size(); ++k) {
        const Source& s = sources_[k];
        // Primitives without any JOINTS/WEIGHTS pair are skipped whole.
        for (std::size_t v = 0; v < s.vertices && !s.weights.empty(); ++v) {
            const int32_t p = signedAt(*s.numbers, v * width_, 0);
            if (p < 0 || static_cast<std::size_t>(p) >= plan.shownAt.size()) continue;
            Shown& shown = plan.shownAt[static_cast<std::size_t>(p)];
            if (shown.source != UINT32_MAX) continue;
            shown = {static_cast<uint32_t>(k), static_cast<uint32_t>(v)};
            for (const auto& [joints, values] : s.weights)
                for (int c = 0; c < 4; ++c) plan.sizes[static_cast<std::size_t>(p)] += values.real(v, c) > 0 ? 1 : 0;
        }
    }
    // at walks through bones and weights, with each stored list starting where the previous one
    // ended.
    for (std::size_t i = 0, at = 0; listNumbers && i < listNumbers->count(); ++i) {
        const uint32_t list = listNumbers->whole(i, 0);
        const uint32_t count = counts->whole(i, 0);
        // at never exceeds the bone count, so the subtraction cannot wrap; with 10 bones, at 8 and
        // a count of 3, the check fails because 3 > 2.
        if (list >= lists || count > plan.bones->count() - at) misfit(data_, "a stored weight list does not fit");
        plan.storedAt[list] = at;
        plan.sizes[list] = count;
        at += count;
    }
    return plan;
}

void RecordTaker::layOutWeightLists(const WeightPlan& plan) {
    std::size_t entries = 0;
    for (const uint32_t n : plan.sizes) entries += n;
    // Room for every list and entry is reserved first, so addListToFill does not need to grow the
    // storage.
    out_.boneWeights.reserve(plan.lists, entries);
    for (std::size_t list = 0; list < plan.lists; ++list) {
        // Each branch writes exactly sizes[list] entries; a list that is neither stored nor shown
        // has a size of 0 and gets nothing.
        BoneWeight* e = out_.boneWeights.addListToFill(plan.sizes[list]);
        if (std::size_t at = plan.storedAt[list]; at != kNone) {
            for (uint32_t k = 0; k < plan.sizes[list]; ++k, ++e) {
                e->boneNr = signedAt(*plan.bones, at, 0);
                plan.weights->copyElement(at++, &e->weight);
            }
        } else if (list < plan.shownAt.size() && plan.shownAt[list].source != UINT32_MAX) {
            const std::size_t v = plan.shownAt[list].vertex;
            for (const auto& [joints, values] : sources_[plan.shownAt[list].source].weights)
                for (int c = 0; c < 4; ++c)
                    if (const float w = values.real(v, c); w > 0) *e++ = {static_cast<int32_t>(joints.whole(v, c)), w};
        }
    }
}

// Weight lists: as JOINTS/WEIGHTS show them, unless stored.
void RecordTaker::takeWeightLists() { layOutWeightLists(planWeightLists()); }

// The attributes are spent once the arrays are filled, and the triangles
// still to come are the largest part of the game mesh: their pages go back,
// unless a view the triangles read holds them too.
void RecordTaker::releaseAttributes() const {
    const SpentBytes spent(data_);
    // Indices, vertex numbers and triangle runs are read by takeTriangles, so their bufferViews
    // must survive.
    std::vector<int> stillRead;  // bufferViews
    auto viewOf = [&](int accessor) { return data_.model.accessors[static_cast<std::size_t>(accessor)].bufferView; };
    for (const Source& s : sources_)
        for (const auto* view : {&s.indices, &s.numbers})
            if (*view) stillRead.push_back(viewOf((*view)->index()));
    // Range-checked here because no AccessorView has checked triangleRuns yet at this point.
    if (record_.triangleRuns >= 0 && static_cast<std::size_t>(record_.triangleRuns) < data_.model.accessors.size())
        stillRead.push_back(viewOf(record_.triangleRuns));
    std::sort(stillRead.begin(), stillRead.end());
    auto release = [&](const AccessorView& view) {
        // An attribute that shares a bufferView with something still to be read, as in an
        // interleaved layout, is kept.
        if (!std::binary_search(stillRead.begin(), stillRead.end(), viewOf(view.index()))) spent.giveBack(view.index());
    };
    for (const Source& s : sources_) {
        for (const auto* view : {&s.positions, &s.normals})
            if (*view) release(**view);
        for (const auto& uv : s.uvs)
            if (uv) release(*uv);
        for (const auto& [joints, values] : s.weights) {
            release(joints);
            release(values);
        }
    }
}

// Triangles, run by run: the k-th triangle of a material is its primitive's k-th.
void RecordTaker::takeTriangles() {
    std::optional<AccessorView> runs;
    std::size_t count = 0;
    if (record_.triangleRuns >= 0) {
        // Each run holds three values: its triangle count, its material and its smoothing group.
        runs.emplace(data_, record_.triangleRuns, TINYGLTF_TYPE_VEC3, kUintOnly, "triangle runs " + kRole);
        for (std::size_t r = 0; r < runs->count(); ++r) count += runs->whole(r, 0);
    }
    // The runs must account for exactly the triangles of the triangle-mode primitives, no more and
    // no fewer.
    if (count != triangles_)
        misfit(data_, "it has " + std::to_string(count) + " triangles, the primitives " + std::to_string(triangles_));
    // One Triangle per triangle, plus one TextureTriangle per set.
    spend(data_, budget_, count, sizeof(Triangle) + sets_ * sizeof(TextureTriangle), "triangles");
    extendBy(out_.triangles, count);
    // A texture triangle set may be shorter than the triangles; entries past its end are never
    // written.
    for (const int32_t entries : record_.textureTriangles) {
        if (static_cast<std::size_t>(entries) > count)
            misfit(data_, "a texture triangle set is longer than the triangles");
        extendBy(out_.textureTriangleArrays.emplace_back().entries, static_cast<std::size_t>(entries));
    }
    std::size_t i = 0;
    for (std::size_t r = 0; runs && r < runs->count(); ++r) {
        const int32_t material = signedAt(*runs, r, 1), group = signedAt(*runs, r, 2);
        const bool valid = material >= 0 && static_cast<std::size_t>(material) < sourceOfMaterial_.size();
        // A material that is negative or out of range sends the run to the first primitive without
        // a material.
        const int p = valid ? sourceOfMaterial_[static_cast<std::size_t>(material)] : sourceWithoutMaterial_;
        for (uint32_t k = runs->whole(r, 0); k > 0; --k, ++i) {
            // The triangle fails if its material has no primitive, or if that primitive's
            // triangles are already used up.
            if (p < 0 ||
                sources_[static_cast<std::size_t>(p)].next == sources_[static_cast<std::size_t>(p)].triangleCount)
                misfit(data_, "triangle " + std::to_string(i + 1) + " has no place in a primitive");
            Source& s = sources_[static_cast<std::size_t>(p)];
            Triangle& t = out_.triangles[i];
            t.materialNr = material;
            t.smoothingGroup = group;
            for (std::size_t c = 0; c < 3; ++c) {
                // With next at 5, corner 2 is index entry 17; without indices that entry is itself
                // the vertex.
                const std::size_t corner = 3 * s.next + c;
                const std::size_t v = s.indices ? s.indices->whole(corner, 0) : corner;
                if (v >= s.vertices) misfit(data_, "an index of primitive " + std::to_string(p) + " is out of range");
                t.positionVertexNr[c] = signedAt(*s.numbers, v * width_, 0);
                t.normalVertexNr[c] = signedAt(*s.numbers, v * width_ + 1, 0);
                for (std::size_t set = 0; set < sets_; ++set)
                    if (i < out_.textureTriangleArrays[set].entries.size())
                        out_.textureTriangleArrays[set].entries[i].textureVertexNr[c] =
                            signedAt(*s.numbers, v * width_ + 2 + set, 0);
            }
            ++s.next;
        }
    }
}

}  // namespace

void takeRecord(const GltfData& data, int meshIndex, const GameRecord& record, MeshRecord& out, ReadBudget& budget) {
    const tinygltf::Mesh& mesh = data.model.meshes[static_cast<std::size_t>(meshIndex)];
    // source() reads record.vertexNumbers[p] for each primitive, so exactly one entry is needed
    // per primitive.
    if (record.vertexNumbers.size() != mesh.primitives.size())
        misfit(data, "it has vertex numbers for " + std::to_string(record.vertexNumbers.size()) +
                         " primitives, the mesh " + std::to_string(mesh.primitives.size()));
    RecordTaker taker(data, record, out, budget);
    taker.readPrimitives(mesh);
    taker.takePositions();
    taker.takeNormals();
    taker.takeTextureVertices();
    taker.takeWeightLists();
    // Must come after every step that reads positions, normals, texture coordinates or weights,
    // since their bytes may be given back here.
    taker.releaseAttributes();
    taker.takeTriangles();
}

}  // namespace qmc
