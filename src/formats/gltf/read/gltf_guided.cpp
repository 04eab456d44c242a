// The rebuilt mesh following its original (see gltf_guided.h).
//
// Everything is matched through tables of seeded hashes or by sorting,
// never by searching one array for each element of the other: positions by
// their exact coordinates, triangles by material and corner positions, the
// edges of the original's lost triangles by their ends. Values are compared
// within the editor's noise only once a triangle has told which two belong
// together.
#include "formats/gltf/read/gltf_guided.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "formats/gltf/core/gltf_index_table.h"
#include "runtime/bulk_array.h"

namespace qmc {
namespace {

constexpr uint32_t kNone = UINT32_MAX;
// An editor's normals come back this far off per component (measured up to
// 5e-4 where the editor's packed form is coarsest); a normal a modder
// changed on purpose moves far more.
constexpr float kNormalNoise = 2e-3f;
// Texture coordinates come back within a few float steps (v turned into
// 1 - v and back); weights within a float step of the sum they are divided by.
constexpr float kUvNoise = 1e-6f;
constexpr float kWeightNoise = 1e-5f;

bool normalNear(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= kNormalNoise && std::fabs(a.y - b.y) <= kNormalNoise &&
           std::fabs(a.z - b.z) <= kNormalNoise;
}
bool uvNear(float a, float b) { return std::fabs(a - b) <= kUvNoise * std::max({1.0f, std::fabs(a), std::fabs(b)}); }

// A weight list as an editor shows it: a bone's weights added up, each
// divided by the sum, bones in order of number.
void shownWeights(std::span<const BoneWeight> list, std::vector<BoneWeight>& shown) {
    shown.clear();
    for (const BoneWeight& e : list)
        if (e.weight > 0) shown.push_back(e);
    std::sort(shown.begin(), shown.end(), [](const BoneWeight& a, const BoneWeight& b) { return a.boneNr < b.boneNr; });
    std::size_t kept = 0;
    double sum = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        sum += shown[i].weight;
        if (kept > 0 && shown[kept - 1].boneNr == shown[i].boneNr)
            shown[kept - 1].weight += shown[i].weight;
        else
            shown[kept++] = shown[i];
    }
    shown.resize(kept);
    for (BoneWeight& e : shown) e.weight = static_cast<float>(e.weight / sum);
}

// An array of n copies of value that may be many megabytes: advised large
// pages, whose faults cost a 512th of the small ones'.
template <class T>
std::vector<T> largeArray(std::size_t n, T value = T{}) {
    std::vector<T> array;
    reserveLarge(array, n);
    array.assign(n, value);
    return array;
}

uint64_t pointHash(const Vector3& p, uint64_t seed) { return vectorHash(p.x, p.y, p.z, seed); }
struct PointHash {
    const std::vector<Vector3>* points;
    uint64_t seed;
    uint64_t operator()(uint32_t i) const { return pointHash((*points)[i], seed); }
};

// Numbers for the positions of both meshes, the same where the coordinates
// are the same: the first of the original's positions there, or past the
// original's count for coordinates the original lacks.
void coordinateClasses(const std::vector<Vector3>& a, const std::vector<Vector3>& b, std::vector<uint32_t>& ofA,
                       std::vector<uint32_t>& ofB) {
    const uint64_t seed = unknowableSeed();
    IndexTable<PointHash> table(a.size(), PointHash{&a, seed});
    auto same = [&](const Vector3& p) {
        return [&](uint32_t i) {
            return keyBits(a[i].x) == keyBits(p.x) && keyBits(a[i].y) == keyBits(p.y) &&
                   keyBits(a[i].z) == keyBits(p.z);
        };
    };
    // The table is many megabytes and its look-ups go all over it.
    auto pointAt = [&](uint32_t i) { return a.data() + i; };
    reserveLarge(ofA, a.size());
    ofA.resize(a.size());
    LookAhead aheadInA;
    auto hashInA = [&](std::size_t i) { return pointHash(a[i], seed); };
    for (std::size_t i = 0; i < a.size(); ++i) {
        aheadInA.before(i, a.size(), hashInA, table, pointAt);
        const uint32_t found = table.find(hashInA(i), same(a[i]));
        if (found == IndexTable<PointHash>::kNone) table.insertLastFound(static_cast<uint32_t>(i));
        ofA[i] = found == IndexTable<PointHash>::kNone ? static_cast<uint32_t>(i) : found;
    }
    reserveLarge(ofB, b.size());
    ofB.resize(b.size());
    LookAhead aheadInB;
    auto hashInB = [&](std::size_t i) { return pointHash(b[i], seed); };
    for (std::size_t i = 0; i < b.size(); ++i) {
        aheadInB.before(i, b.size(), hashInB, table, pointAt);
        const uint32_t found = table.find(hashInB(i), same(b[i]));
        ofB[i] = found == IndexTable<PointHash>::kNone ? static_cast<uint32_t>(a.size() + i) : found;
    }
}

struct TriangleKey {
    int32_t material;
    std::array<uint32_t, 3> corners;  // turned to start at the least
    uint32_t turn;                    // where the least corner was
    uint32_t triangle;
    bool sameAs(const TriangleKey& o) const { return material == o.material && corners == o.corners; }
};

TriangleKey keyOf(int32_t material, std::array<uint32_t, 3> c, uint32_t triangle) {
    TriangleKey key{material, c, 0, triangle};
    for (uint32_t r = 1; r < 3; ++r) {
        const std::array<uint32_t, 3> turned{c[r], c[(r + 1) % 3], c[(r + 2) % 3]};
        if (turned < key.corners) key.corners = turned, key.turn = r;
    }
    return key;
}

uint64_t keyHash(const TriangleKey& k, uint64_t seed) {
    return mixBits((uint64_t{k.corners[0]} << 32 | k.corners[1]) ^
                   mixBits((uint64_t{static_cast<uint32_t>(k.material)} << 32 | k.corners[2]) + seed));
}
struct KeyHash {
    const std::vector<TriangleKey>* keys;
    uint64_t seed;
    uint64_t operator()(uint32_t i) const { return keyHash((*keys)[i], seed); }
};

// Pairs equal keys of the two lists, the first of the original's left with
// the rebuilt one, in the lists' order; calls pair(original key, rebuilt key).
template <class Pair>
void pairKeys(const std::vector<TriangleKey>& original, const std::vector<TriangleKey>& rebuilt, Pair pair) {
    const uint64_t seed = unknowableSeed();
    IndexTable<KeyHash> table(original.size(), KeyHash{&original, seed});
    // Per key, the keys of the original still free, as a list through next
    // from the one the first of the key holds (first).
    std::vector<uint32_t> next = largeArray(original.size(), kNone), first = largeArray(original.size(), kNone),
                          last = largeArray(original.size(), kNone);
    for (std::size_t i = 0; i < original.size(); ++i) {
        const uint32_t found =
            table.find(keyHash(original[i], seed), [&](uint32_t j) { return original[j].sameAs(original[i]); });
        const auto n = static_cast<uint32_t>(i);
        if (found == IndexTable<KeyHash>::kNone) {
            table.insertLastFound(n);
            first[n] = last[n] = n;
        } else {
            next[last[found]] = n;
            last[found] = n;
        }
    }
    for (const TriangleKey& key : rebuilt) {
        const uint32_t found = table.find(keyHash(key, seed), [&](uint32_t j) { return original[j].sameAs(key); });
        if (found == IndexTable<KeyHash>::kNone || first[found] == kNone) continue;
        const uint32_t taken = first[found];
        first[found] = next[taken];
        pair(original[taken], key);
    }
}

class Follower {
public:
    Follower(const MeshRecord& original, MeshRecord& rebuilt)
        : o_(original),
          r_(rebuilt),
          nO_(original.positionVertices.size()),
          nR_(rebuilt.positionVertices.size()),
          matchOfO_(original.triangles.size(), kNone),
          matchOfR_(rebuilt.triangles.size(), kNone),
          turnOfO_(original.triangles.size(), 0),
          positionOfR_(nR_, kNone),
          replacedBy_(nO_, kNone) {}

    bool comparable() const {
        const std::size_t sets = o_.textureVertexArrays.size();
        if (sets != o_.textureTriangleArrays.size() || sets != r_.textureVertexArrays.size() ||
            sets != r_.textureTriangleArrays.size())
            return false;
        for (const TextureTriangleArray& a : o_.textureTriangleArrays)
            if (a.entries.size() != o_.triangles.size()) return false;
        for (const TextureTriangleArray& a : r_.textureTriangleArrays)
            if (a.entries.size() != r_.triangles.size()) return false;
        // Weights, when there are, are a list per position on both sides.
        auto listsFit = [](const MeshRecord& m) {
            return m.boneWeights.empty() || m.boneWeights.size() == m.positionVertices.size();
        };
        return listsFit(o_) && listsFit(r_) && weighted(o_) == weighted(r_);
    }

    static bool weighted(const MeshRecord& m) { return !m.boneWeights.allEntries().empty(); }

    // Triangles of the same material and corner coordinates; false when
    // there are none.
    bool matchByCoordinates() {
        std::vector<uint32_t> classO, classR;
        coordinateClasses(o_.positionVertices, r_.positionVertices, classO, classR);
        std::vector<TriangleKey> keysO, keysR;
        reserveLarge(keysO, o_.triangles.size());
        for (std::size_t t = 0; t < o_.triangles.size(); ++t)
            if (const auto p = originalCorners(t)) {
                keysO.push_back(keyOf(o_.triangles[t].materialNr, {classO[(*p)[0]], classO[(*p)[1]], classO[(*p)[2]]},
                                      static_cast<uint32_t>(t)));
            }
        reserveLarge(keysR, r_.triangles.size());
        for (std::size_t t = 0; t < r_.triangles.size(); ++t) {
            const auto& p = r_.triangles[t].positionVertexNr;
            keysR.push_back(keyOf(r_.triangles[t].materialNr,
                                  {classR[static_cast<std::size_t>(p[0])], classR[static_cast<std::size_t>(p[1])],
                                   classR[static_cast<std::size_t>(p[2])]},
                                  static_cast<uint32_t>(t)));
        }
        bool any = false;
        pairKeys(keysO, keysR, [&](const TriangleKey& a, const TriangleKey& b) {
            pairTriangles(a, b);
            any = true;
        });
        return any;
    }

    // The positions of the pairs: the original's where the weights agree,
    // else the rebuilt weights take the original's position when no agreeing
    // corner holds it.
    void settlePositions() {
        const bool weighted = Follower::weighted(o_);
        std::vector<uint8_t> agreed(nO_, 0);
        std::vector<BoneWeight> a, b;
        cornerAgrees_.assign(3 * o_.triangles.size(), 1);
        // A position meets the same rebuilt one at most of its corners.
        std::vector<uint32_t> lastMet(weighted ? nO_ : 0, kNone);
        std::vector<uint8_t> lastAgreed(weighted ? nO_ : 0, 0);
        forMatchedCorners([&](std::size_t t, std::size_t k, uint32_t p, uint32_t q) {
            bool same = true;
            if (weighted && lastMet[p] == q) {
                same = lastAgreed[p];
            } else if (weighted) {
                shownWeights(o_.boneWeights.of(p), a);
                shownWeights(r_.boneWeights.of(q), b);
                same = a.size() == b.size() &&
                       std::equal(a.begin(), a.end(), b.begin(), [](const BoneWeight& x, const BoneWeight& y) {
                           return x.boneNr == y.boneNr && std::fabs(x.weight - y.weight) <= kWeightNoise;
                       });
                lastMet[p] = q;
                lastAgreed[p] = same;
            }
            cornerAgrees_[3 * t + k] = same;
            if (!same) return;
            agreed[p] = 1;
            if (positionOfR_[q] == kNone) positionOfR_[q] = p;
        });
        forMatchedCorners([&](std::size_t t, std::size_t k, uint32_t p, uint32_t q) {
            if (cornerAgrees_[3 * t + k] || agreed[p] || replacedBy_[p] != kNone) return;
            replacedBy_[p] = q;
            if (positionOfR_[q] == kNone) positionOfR_[q] = p;
        });
        usedByMatched_.assign(nO_, 0);
        forMatchedCorners([&](std::size_t, std::size_t, uint32_t p, uint32_t) { usedByMatched_[p] = 1; });
    }

    // A vertex the modder moved (or gave weights of its own) leaves its
    // triangles unmatched; where such a triangle has two corners known, the
    // original's lost triangle with that edge tells which vertex the third
    // was. Each identified vertex may identify its neighbours in turn.
    void identifyMoved() {
        struct Edge {
            int32_t material;
            uint32_t from, to;
            uint32_t third;
            bool operator<(const Edge& e) const {
                return std::tie(material, from, to, third) < std::tie(e.material, e.from, e.to, e.third);
            }
        };
        std::vector<Edge> edges;
        for (std::size_t t = 0; t < o_.triangles.size(); ++t)
            if (const auto p = originalCorners(t); p && matchOfO_[t] == kNone)
                for (std::size_t k = 0; k < 3; ++k)
                    edges.push_back({o_.triangles[t].materialNr, (*p)[k], (*p)[(k + 1) % 3], (*p)[(k + 2) % 3]});
        if (edges.empty()) return;
        std::sort(edges.begin(), edges.end());
        std::vector<std::size_t> cursor(edges.size(), 0);  // per first edge of a run
        // The unmatched rebuilt triangles at each rebuilt position.
        std::vector<uint32_t> start(nR_ + 1, 0), around;
        std::vector<uint32_t> queue;
        for (std::size_t t = 0; t < r_.triangles.size(); ++t)
            if (matchOfR_[t] == kNone) {
                queue.push_back(static_cast<uint32_t>(t));
                for (const int32_t q : r_.triangles[t].positionVertexNr) ++start[static_cast<std::size_t>(q) + 1];
            }
        for (std::size_t q = 0; q < nR_; ++q) start[q + 1] += start[q];
        around.resize(start[nR_]);
        std::vector<uint32_t> fill(start.begin(), start.end() - 1);
        for (const uint32_t t : queue)
            for (const int32_t q : r_.triangles[t].positionVertexNr) around[fill[static_cast<std::size_t>(q)]++] = t;
        while (!queue.empty()) {
            const uint32_t t = queue.back();
            queue.pop_back();
            const Triangle& triangle = r_.triangles[t];
            std::array<uint32_t, 3> known;
            int unknown = -1, unknowns = 0;
            for (int k = 0; k < 3; ++k) {
                known[k] = positionOfR_[static_cast<std::size_t>(triangle.positionVertexNr[k])];
                if (known[k] == kNone) unknown = k, ++unknowns;
            }
            if (unknowns != 1) continue;
            const Edge wanted{triangle.materialNr, known[(unknown + 1) % 3], known[(unknown + 2) % 3], 0};
            const auto first =
                static_cast<std::size_t>(std::lower_bound(edges.begin(), edges.end(), wanted) - edges.begin());
            auto sameEdge = [&](std::size_t i) {
                return i < edges.size() && edges[i].material == wanted.material && edges[i].from == wanted.from &&
                       edges[i].to == wanted.to;
            };
            // The edges of a run before its cursor have their third taken
            // (taken stays taken): each is passed over once, however many
            // triangles ask for the edge.
            if (!sameEdge(first)) continue;
            std::size_t& at = cursor[first];
            at = std::max(at, first);
            while (sameEdge(at) && (usedByMatched_[edges[at].third] || replacedBy_[edges[at].third] != kNone)) ++at;
            if (!sameEdge(at)) continue;
            const auto it = edges.begin() + static_cast<std::ptrdiff_t>(at);
            const auto moved = static_cast<uint32_t>(triangle.positionVertexNr[static_cast<std::size_t>(unknown)]);
            replacedBy_[it->third] = moved;
            positionOfR_[moved] = it->third;
            for (uint32_t i = start[moved]; i < start[moved + 1]; ++i) queue.push_back(around[i]);
        }
    }

    // The triangles left whose corners are all known now match by the
    // original's position numbers.
    void matchByNumbers() {
        std::vector<TriangleKey> keysO, keysR;
        for (std::size_t t = 0; t < o_.triangles.size(); ++t)
            if (const auto p = originalCorners(t); p && matchOfO_[t] == kNone)
                keysO.push_back(keyOf(o_.triangles[t].materialNr, *p, static_cast<uint32_t>(t)));
        for (std::size_t t = 0; t < r_.triangles.size(); ++t) {
            if (matchOfR_[t] != kNone) continue;
            std::array<uint32_t, 3> p;
            for (std::size_t k = 0; k < 3; ++k)
                p[k] = positionOfR_[static_cast<std::size_t>(r_.triangles[t].positionVertexNr[k])];
            if (std::find(p.begin(), p.end(), kNone) == p.end())
                keysR.push_back(keyOf(r_.triangles[t].materialNr, p, static_cast<uint32_t>(t)));
        }
        pairKeys(keysO, keysR, [&](const TriangleKey& a, const TriangleKey& b) {
            pairTriangles(a, b);
            for (std::size_t k = 0; k < 3; ++k) cornerAgrees_[3 * a.triangle + k] = 0;  // positionOfR_ holds them
        });
    }

    void write();

private:
    // Whether a corner keeps the original's normal: the editor's is the same
    // within its noise, or the original has none there (the editor's is
    // made up).
    bool normalAgrees(int32_t mine, int32_t theirs) const {
        if (mine < 0) return true;
        if (theirs < 0 || static_cast<std::size_t>(mine) >= o_.normalVertices.size()) return false;
        return normalNear(o_.normalVertices[static_cast<std::size_t>(mine)],
                          r_.normalVertices[static_cast<std::size_t>(theirs)]);
    }
    bool uvAgrees(std::size_t s, int32_t mine, int32_t theirs) const {
        if (mine < 0) return true;
        const std::vector<TextureVertex>& entries = o_.textureVertexArrays[s].entries;
        if (theirs < 0 || static_cast<std::size_t>(mine) >= entries.size()) return false;
        const TextureVertex& a = entries[static_cast<std::size_t>(mine)];
        const TextureVertex& b = r_.textureVertexArrays[s].entries[static_cast<std::size_t>(theirs)];
        return uvNear(a.u, b.u) && uvNear(a.v, b.v);
    }

    // Whether the editor's file holds the original and nothing else.
    bool untouched() const {
        if (o_.triangles.size() != r_.triangles.size()) return false;
        for (std::size_t t = 0; t < o_.triangles.size(); ++t) {
            const uint32_t m = matchOfO_[t];
            if (m == kNone) return false;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::size_t c = (k + turnOfO_[t]) % 3;
                if (!cornerAgrees_[3 * t + k] ||
                    !normalAgrees(o_.triangles[t].normalVertexNr[k], r_.triangles[m].normalVertexNr[c]))
                    return false;
                for (std::size_t s = 0; s < o_.textureTriangleArrays.size(); ++s)
                    if (!uvAgrees(s, o_.textureTriangleArrays[s].entries[t].textureVertexNr[k],
                                  r_.textureTriangleArrays[s].entries[m].textureVertexNr[c]))
                        return false;
            }
        }
        return true;
    }

    // The original's geometry, into the rebuilt arrays (their pages are in
    // place already).
    void takeOriginal() {
        r_.positionVertices.assign(o_.positionVertices.begin(), o_.positionVertices.end());
        r_.boneWeights = o_.boneWeights;
        r_.normalVertices.assign(o_.normalVertices.begin(), o_.normalVertices.end());
        r_.triangles.assign(o_.triangles.begin(), o_.triangles.end());
        for (std::size_t s = 0; s < o_.textureVertexArrays.size(); ++s) {
            r_.textureVertexArrays[s].entries.assign(o_.textureVertexArrays[s].entries.begin(),
                                                     o_.textureVertexArrays[s].entries.end());
            r_.textureTriangleArrays[s].entries.assign(o_.textureTriangleArrays[s].entries.begin(),
                                                       o_.textureTriangleArrays[s].entries.end());
        }
    }

    // The original's corner positions, when they are all in range.
    std::optional<std::array<uint32_t, 3>> originalCorners(std::size_t t) const {
        std::array<uint32_t, 3> p;
        for (std::size_t k = 0; k < 3; ++k) {
            const int32_t n = o_.triangles[t].positionVertexNr[k];
            if (n < 0 || static_cast<std::size_t>(n) >= nO_) return std::nullopt;
            p[k] = static_cast<uint32_t>(n);
        }
        return p;
    }

    void pairTriangles(const TriangleKey& a, const TriangleKey& b) {
        matchOfO_[a.triangle] = b.triangle;
        matchOfR_[b.triangle] = a.triangle;
        turnOfO_[a.triangle] = static_cast<uint8_t>((b.turn + 3 - a.turn) % 3);
    }

    // f(original triangle, corner, original position, rebuilt position).
    template <class F>
    void forMatchedCorners(F f) const {
        for (std::size_t t = 0; t < o_.triangles.size(); ++t)
            if (const uint32_t m = matchOfO_[t]; m != kNone)
                for (std::size_t k = 0; k < 3; ++k)
                    f(t, k, static_cast<uint32_t>(o_.triangles[t].positionVertexNr[k]),
                      static_cast<uint32_t>(r_.triangles[m].positionVertexNr[(k + turnOfO_[t]) % 3]));
    }

    const MeshRecord& o_;
    MeshRecord& r_;
    std::size_t nO_, nR_;
    std::vector<uint32_t> matchOfO_, matchOfR_;
    std::vector<uint8_t> turnOfO_;  // rebuilt corner of original corner k: (k + turn) % 3
    std::vector<uint8_t> cornerAgrees_;
    std::vector<uint8_t> usedByMatched_;
    std::vector<uint32_t> positionOfR_;  // the original's position a rebuilt one is, or kNone
    std::vector<uint32_t> replacedBy_;   // the rebuilt position that takes an original's place, or kNone
};

// Elements of one array of the result: the original's (0 .. n - 1) and the
// rebuilt ones (n + i) that the triangles name; the original's stay in
// their order, those only lost triangles used are left out, the rebuilt
// ones follow.
class Renumbering {
public:
    Renumbering(std::size_t original, std::size_t rebuilt)
        : original_(original), usedInOriginal_(original, 0), number_(original + rebuilt, kUnused) {}
    void usedInOriginal(int32_t n) {
        if (n >= 0 && static_cast<std::size_t>(n) < original_) usedInOriginal_[static_cast<std::size_t>(n)] = 1;
    }
    void use(int32_t n) {
        if (n >= 0) number_[static_cast<std::size_t>(n)] = kUsed;
    }
    // Numbers the kept elements; from(i) gives the source of result element i.
    std::size_t settle() {
        int32_t next = 0;
        for (std::size_t i = 0; i < number_.size(); ++i)
            if (number_[i] == kUsed || (i < original_ && !usedInOriginal_[i])) {
                number_[i] = next++;
                from_.push_back(i);
            }
        return from_.size();
    }
    int32_t operator()(int32_t n) const { return n < 0 ? -1 : number_[static_cast<std::size_t>(n)]; }
    const std::vector<std::size_t>& from() const { return from_; }
    std::size_t original() const { return original_; }

private:
    static constexpr int32_t kUnused = -1, kUsed = -2;
    std::size_t original_;
    std::vector<uint8_t> usedInOriginal_;
    std::vector<int32_t> number_;
    std::vector<std::size_t> from_;
};

void Follower::write() {
    if (untouched()) {
        takeOriginal();
        return;
    }
    const std::size_t sets = o_.textureVertexArrays.size();
    const std::size_t nN = o_.normalVertices.size();
    // A rebuilt normal or texture vertex found equal to an original one at
    // a matched corner stands for it at the corners of new triangles too.
    std::vector<int32_t> normalOfR(r_.normalVertices.size(), -1);
    std::vector<std::vector<int32_t>> uvOfR(sets);
    for (std::size_t s = 0; s < sets; ++s) uvOfR[s].assign(r_.textureVertexArrays[s].entries.size(), -1);

    // The result's triangles, their numbers naming the original's elements
    // or (past the original's count) the rebuilt ones.
    std::vector<Triangle> triangles;
    std::vector<std::vector<TextureTriangle>> uvTriangles(sets);
    triangles.reserve(std::max(o_.triangles.size(), r_.triangles.size()));
    auto normalFor = [&](int32_t mine, int32_t theirs) -> int32_t {
        if (normalAgrees(mine, theirs)) {
            if (mine >= 0 && normalOfR[static_cast<std::size_t>(theirs)] < 0)
                normalOfR[static_cast<std::size_t>(theirs)] = mine;
            return mine;
        }
        return theirs < 0 ? -1 : static_cast<int32_t>(nN) + theirs;
    };
    auto uvFor = [&](std::size_t s, int32_t mine, int32_t theirs) -> int32_t {
        if (uvAgrees(s, mine, theirs)) {
            if (mine >= 0 && uvOfR[s][static_cast<std::size_t>(theirs)] < 0)
                uvOfR[s][static_cast<std::size_t>(theirs)] = mine;
            return mine;
        }
        return theirs < 0 ? -1 : static_cast<int32_t>(o_.textureVertexArrays[s].entries.size()) + theirs;
    };
    for (std::size_t t = 0; t < o_.triangles.size(); ++t) {
        const uint32_t m = matchOfO_[t];
        if (m == kNone) continue;
        Triangle triangle = o_.triangles[t];
        const Triangle& theirs = r_.triangles[m];
        for (std::size_t k = 0; k < 3; ++k) {
            const std::size_t c = (k + turnOfO_[t]) % 3;
            const auto q = static_cast<std::size_t>(theirs.positionVertexNr[c]);
            if (!cornerAgrees_[3 * t + k])
                triangle.positionVertexNr[k] =
                    static_cast<int32_t>(positionOfR_[q] != kNone ? positionOfR_[q] : static_cast<uint32_t>(nO_ + q));
            triangle.normalVertexNr[k] = normalFor(triangle.normalVertexNr[k], theirs.normalVertexNr[c]);
        }
        triangles.push_back(triangle);
        for (std::size_t s = 0; s < sets; ++s) {
            TextureTriangle uv = o_.textureTriangleArrays[s].entries[t];
            for (std::size_t k = 0; k < 3; ++k)
                uv.textureVertexNr[k] =
                    uvFor(s, uv.textureVertexNr[k],
                          r_.textureTriangleArrays[s].entries[m].textureVertexNr[(k + turnOfO_[t]) % 3]);
            uvTriangles[s].push_back(uv);
        }
    }
    for (std::size_t t = 0; t < r_.triangles.size(); ++t) {
        if (matchOfR_[t] != kNone) continue;
        Triangle triangle = r_.triangles[t];
        for (std::size_t k = 0; k < 3; ++k) {
            const auto q = static_cast<std::size_t>(triangle.positionVertexNr[k]);
            triangle.positionVertexNr[k] =
                static_cast<int32_t>(positionOfR_[q] != kNone ? positionOfR_[q] : static_cast<uint32_t>(nO_ + q));
            if (const int32_t n = triangle.normalVertexNr[k]; n >= 0)
                triangle.normalVertexNr[k] = normalOfR[static_cast<std::size_t>(n)] >= 0
                                                 ? normalOfR[static_cast<std::size_t>(n)]
                                                 : static_cast<int32_t>(nN) + n;
        }
        triangles.push_back(triangle);
        for (std::size_t s = 0; s < sets; ++s) {
            TextureTriangle uv = r_.textureTriangleArrays[s].entries[t];
            const auto n = static_cast<int32_t>(o_.textureVertexArrays[s].entries.size());
            for (int32_t& v : uv.textureVertexNr)
                if (v >= 0)
                    v = uvOfR[s][static_cast<std::size_t>(v)] >= 0 ? uvOfR[s][static_cast<std::size_t>(v)] : n + v;
            uvTriangles[s].push_back(uv);
        }
    }

    Renumbering positions(nO_, nR_), normals(nN, r_.normalVertices.size());
    std::vector<Renumbering> uvs;
    for (std::size_t s = 0; s < sets; ++s)
        uvs.emplace_back(o_.textureVertexArrays[s].entries.size(), r_.textureVertexArrays[s].entries.size());
    for (std::size_t t = 0; t < o_.triangles.size(); ++t) {
        for (std::size_t k = 0; k < 3; ++k) {
            positions.usedInOriginal(o_.triangles[t].positionVertexNr[k]);
            normals.usedInOriginal(o_.triangles[t].normalVertexNr[k]);
        }
        for (std::size_t s = 0; s < sets; ++s)
            for (const int32_t v : o_.textureTriangleArrays[s].entries[t].textureVertexNr) uvs[s].usedInOriginal(v);
    }
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        for (std::size_t k = 0; k < 3; ++k) {
            positions.use(triangles[t].positionVertexNr[k]);
            normals.use(triangles[t].normalVertexNr[k]);
        }
        for (std::size_t s = 0; s < sets; ++s)
            for (const int32_t v : uvTriangles[s][t].textureVertexNr) uvs[s].use(v);
    }
    positions.settle();
    normals.settle();
    for (Renumbering& r : uvs) r.settle();
    for (Triangle& t : triangles)
        for (std::size_t k = 0; k < 3; ++k) {
            t.positionVertexNr[k] = positions(t.positionVertexNr[k]);
            t.normalVertexNr[k] = normals(t.normalVertexNr[k]);
        }
    for (std::size_t s = 0; s < sets; ++s)
        for (TextureTriangle& t : uvTriangles[s])
            for (int32_t& v : t.textureVertexNr) v = uvs[s](v);

    std::vector<Vector3> positionVertices;
    BoneWeights weights;
    const bool lists = !o_.boneWeights.empty();
    positionVertices.reserve(positions.from().size());
    for (const std::size_t i : positions.from()) {
        const bool theirs = i >= nO_ || replacedBy_[i] != kNone;
        const std::size_t q = i >= nO_ ? i - nO_ : replacedBy_[i];
        positionVertices.push_back(theirs ? r_.positionVertices[q] : o_.positionVertices[i]);
        // Lists without entries (a mesh without a skin) stay as the original has them.
        if (lists)
            weights.addList(!theirs                  ? o_.boneWeights.of(i)
                            : r_.boneWeights.empty() ? std::span<const BoneWeight>{}
                                                     : r_.boneWeights.of(q));
    }
    std::vector<Vector3> normalVertices;
    normalVertices.reserve(normals.from().size());
    for (const std::size_t i : normals.from())
        normalVertices.push_back(i < nN ? o_.normalVertices[i] : r_.normalVertices[i - nN]);
    std::vector<TextureVertexArray> uvVertices(sets);
    for (std::size_t s = 0; s < sets; ++s) {
        const std::size_t n = uvs[s].original();
        for (const std::size_t i : uvs[s].from())
            uvVertices[s].entries.push_back(i < n ? o_.textureVertexArrays[s].entries[i]
                                                  : r_.textureVertexArrays[s].entries[i - n]);
    }

    r_.positionVertices = std::move(positionVertices);
    r_.boneWeights = std::move(weights);
    r_.normalVertices = std::move(normalVertices);
    r_.triangles = std::move(triangles);
    r_.textureVertexArrays = std::move(uvVertices);
    for (std::size_t s = 0; s < sets; ++s) r_.textureTriangleArrays[s].entries = std::move(uvTriangles[s]);
}

}  // namespace

void followOriginal(const MeshRecord& original, MeshRecord& rebuilt) {
    Follower follower(original, rebuilt);
    if (!follower.comparable() || !follower.matchByCoordinates()) return;
    follower.settlePositions();
    follower.identifyMoved();
    follower.matchByNumbers();
    follower.write();
}

}  // namespace qmc
