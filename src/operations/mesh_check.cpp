/*
 * Checks a mesh record for problems without changing it. Each check function walks one group of
 * arrays and feeds one Tally per finding kind; a Tally keeps a count and the first element
 * numbers, and adds a MeshFinding only if its count is non-zero. checkMesh calls the checks so
 * that findings come out in FindingKind order. Triangle material and zero-area findings wait in a
 * side list, because checkTriangles runs first but those kinds come after the UV-set kinds.
 * findingLines and findingSummary turn findings into text through wording, which gives each kind
 * its singular noun, plural noun and description.
 */
#include "operations/mesh_check.h"

#include <algorithm>
#include <cmath>

#include "formats/common/writable_text.h"

namespace qmc {
namespace {

// A vertex passes when its weights sum to within 0.001 of 1: a sum of 0.9995 passes, 0.998 does
// not.
constexpr double kWeightSumTolerance = 1e-3;
// More weights than this on one vertex gives tooManyWeights; wording repeats the same limit as
// "more than 4".
constexpr std::size_t kMostWeights = 4;

// Stand-ins for an array a mesh lacks: a UV set's missing half, a vertex's missing weight list.
const std::vector<TextureTriangle> kNoTextureTriangles;

// Collects one finding kind, and for the per-set kinds one UV set. Every add raises the count, but
// only the first kListedElements numbers are kept, so adding in ascending order keeps
// firstElements ascending.
class Tally {
public:
    explicit Tally(FindingKind kind, int32_t uvSet = 0) {
        finding_.kind = kind;
        finding_.uvSet = uvSet;
    }

    void add(std::size_t element) {
        if (finding_.firstElements.size() < kListedElements) finding_.firstElements.push_back(element);
        ++finding_.count;
    }
    // A kind with no elements adds nothing, so a mesh with no problems yields an empty list.
    void addTo(std::vector<MeshFinding>& findings) const {
        if (finding_.count > 0) findings.push_back(finding_);
    }

private:
    MeshFinding finding_;
};

// Negative numbers, the -1 for "none" included, are out of range. The sign test comes before the
// cast so that a negative number is never turned into a huge unsigned one.
bool inRange(int32_t number, std::size_t size) { return number >= 0 && static_cast<std::size_t>(number) < size; }

bool finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The differences are taken in double, and the triangle counts as flat only if all three
// components of (b - a) x (c - a) are exactly zero. For example, a=(0,0,0), b=(1,0,0), c=(2,0,0)
// gives (0,0,0): three corners on one line.
bool zeroArea(const Vector3& a, const Vector3& b, const Vector3& c) {
    const double ux = double{b.x} - a.x, uy = double{b.y} - a.y, uz = double{b.z} - a.z;
    const double vx = double{c.x} - a.x, vy = double{c.y} - a.y, vz = double{c.z} - a.z;
    return uy * vz - uz * vy == 0 && uz * vx - ux * vz == 0 && ux * vy - uy * vx == 0;
}

// Position and normal findings go into findings, but material and zero-area findings go into
// afterUvSets, since checkMesh lists the UV-set findings between the two groups. Triangle numbers
// are i + 1.
void checkTriangles(const MeshRecord& mesh, std::vector<MeshFinding>& findings, std::vector<MeshFinding>& afterUvSets) {
    Tally position(FindingKind::positionNumberOutOfRange), normal(FindingKind::normalNumberOutOfRange),
        material(FindingKind::materialNumberOutOfRange), degenerate(FindingKind::degenerateTriangle);
    const std::size_t positions = mesh.positionVertices.size(), normals = mesh.normalVertices.size();
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const Triangle& t = mesh.triangles[i];
        const auto& p = t.positionVertexNr;
        const bool positionsValid = inRange(p[0], positions) && inRange(p[1], positions) && inRange(p[2], positions);
        if (!positionsValid) position.add(i + 1);

        const auto& n = t.normalVertexNr;
        // All three -1 means the triangle carries no normals; any other mix must index
        // normalVertices on every corner.
        const bool noNormals = n[0] == -1 && n[1] == -1 && n[2] == -1;
        if (!noNormals && !(inRange(n[0], normals) && inRange(n[1], normals) && inRange(n[2], normals)))
            normal.add(i + 1);

        if (!inRange(t.materialNr, mesh.materials.size())) material.add(i + 1);

        // Repeated corners count as zero area even when their numbers are out of range, so {-1,
        // -1, 2} is reported both as out of range and as degenerate.
        const bool repeated = p[0] == p[1] || p[1] == p[2] || p[0] == p[2];
        const auto& v = mesh.positionVertices;
        // Positions are read for the area test only when all three numbers index them, so an
        // out-of-range number is never used as an index.
        if (repeated ||
            (positionsValid && zeroArea(v[static_cast<std::size_t>(p[0])], v[static_cast<std::size_t>(p[1])],
                                        v[static_cast<std::size_t>(p[2])])))
            degenerate.add(i + 1);
    }
    position.addTo(findings);
    normal.addTo(findings);
    material.addTo(afterUvSets);
    degenerate.addTo(afterUvSets);
}

// A set exists if either of its arrays exists. A missing vertex array counts as size 0, so every
// texture number in that set is out of range; a missing triangle array counts as empty, so every
// triangle lacks a texture triangle. Out-of-range findings for all sets come first and missing
// findings after them, in FindingKind order.
void checkUvSets(const MeshRecord& mesh, std::vector<MeshFinding>& findings) {
    const std::size_t sets = std::max(mesh.textureVertexArrays.size(), mesh.textureTriangleArrays.size());
    std::vector<MeshFinding> missing;
    for (std::size_t k = 0; k < sets; ++k) {
        const auto set = static_cast<int32_t>(k + 1);
        const std::size_t vertices =
            k < mesh.textureVertexArrays.size() ? mesh.textureVertexArrays[k].entries.size() : 0;
        const auto& entries =
            k < mesh.textureTriangleArrays.size() ? mesh.textureTriangleArrays[k].entries : kNoTextureTriangles;
        // Texture triangles past the end of the triangle list are not checked. Triangles past the
        // end of the texture triangle list are reported missing: 10 triangles with 7 texture
        // triangles gives missing triangles 8, 9 and 10.
        const std::size_t covered = std::min(entries.size(), mesh.triangles.size());
        Tally outOfRange(FindingKind::textureNumberOutOfRange, set);
        for (std::size_t b = 0; b < covered; ++b) {
            const auto& n = entries[b].textureVertexNr;
            if (!(inRange(n[0], vertices) && inRange(n[1], vertices) && inRange(n[2], vertices))) outOfRange.add(b + 1);
        }
        outOfRange.addTo(findings);
        Tally absent(FindingKind::textureTriangleMissing, set);
        for (std::size_t b = covered; b < mesh.triangles.size(); ++b) absent.add(b + 1);
        absent.addTo(missing);
    }
    findings.insert(findings.end(), missing.begin(), missing.end());
}

void checkWeights(const MeshRecord& mesh, std::vector<MeshFinding>& findings) {
    Tally outOfRange(FindingKind::boneNumberOutOfRange), deleted(FindingKind::deletedBone),
        sum(FindingKind::weightSumNotOne), tooMany(FindingKind::tooManyWeights);
    // A mesh with no weight lists gets no weight checks. Otherwise every position vertex is
    // checked; a vertex past the end of boneWeights is given an empty list with total 0, so it is
    // reported as weightSumNotOne.
    const std::size_t lists =
        mesh.boneWeights.empty() ? 0 : std::max(mesh.boneWeights.size(), mesh.positionVertices.size());
    for (std::size_t i = 0; i < lists; ++i) {
        const auto entries = i < mesh.boneWeights.size() ? mesh.boneWeights.of(i) : std::span<const BoneWeight>{};
        bool badNumber = false, deletedBone = false;
        double total = 0;
        for (const BoneWeight& w : entries) {
            const bool valid = inRange(w.boneNr, mesh.boneNames.size());
            badNumber = badNumber || !valid;
            // A weight for a bone with an empty name counts as deleted. The name is read only once
            // the bone number is known to be in range.
            deletedBone = deletedBone || (valid && mesh.boneNames[static_cast<std::size_t>(w.boneNr)].empty());
            total += w.weight;
        }
        if (badNumber) outOfRange.add(i + 1);
        if (deletedBone) deleted.add(i + 1);
        // The test is a negated <= so that a NaN total, which fails every comparison, is reported
        // as well.
        if (!(std::abs(total - 1) <= kWeightSumTolerance)) sum.add(i + 1);  // NaN weights too
        if (entries.size() > kMostWeights) tooMany.add(i + 1);
    }
    for (const Tally* t : {&outOfRange, &deleted, &sum, &tooMany}) t->addTo(findings);
}

// Checks every position, normal and texture vertex for NaN or infinity; the texture findings are
// per UV set, in set order.
void checkCoordinates(const MeshRecord& mesh, std::vector<MeshFinding>& findings) {
    Tally positions(FindingKind::positionNotFinite), normals(FindingKind::normalNotFinite);
    for (std::size_t i = 0; i < mesh.positionVertices.size(); ++i)
        if (!finite(mesh.positionVertices[i])) positions.add(i + 1);
    for (std::size_t i = 0; i < mesh.normalVertices.size(); ++i)
        if (!finite(mesh.normalVertices[i])) normals.add(i + 1);
    positions.addTo(findings);
    normals.addTo(findings);
    for (std::size_t k = 0; k < mesh.textureVertexArrays.size(); ++k) {
        Tally texture(FindingKind::textureVertexNotFinite, static_cast<int32_t>(k + 1));
        const auto& entries = mesh.textureVertexArrays[k].entries;
        for (std::size_t c = 0; c < entries.size(); ++c)
            if (!std::isfinite(entries[c].u) || !std::isfinite(entries[c].v)) texture.add(c + 1);
        texture.addTo(findings);
    }
}

void checkNames(const MeshRecord& mesh, std::vector<MeshFinding>& findings) {
    Tally materials(FindingKind::materialNameNotWritable), bones(FindingKind::boneNameNotWritable);
    for (std::size_t i = 0; i < mesh.materials.size(); ++i) {
        const Material& m = mesh.materials[i];
        if (!isWritableText(m.name) || !isWritableText(m.texture) || !isWritableText(m.className)) materials.add(i + 1);
    }
    for (std::size_t i = 0; i < mesh.boneNames.size(); ++i)
        if (!isWritableText(mesh.boneNames[i])) bones.add(i);
    materials.addTo(findings);
    bones.addTo(findings);
}

// "triangle"/"triangles" and what they have, for both the line and the summary.
struct Wording {
    const char* one;
    const char* many;
    std::string what;
};

// For the UV-set kinds the set number is appended, e.g. " in UV set 2". The return after the
// switch covers a kind value that matches no case.
Wording wording(const MeshFinding& f) {
    const std::string set = " in UV set " + std::to_string(f.uvSet);
    switch (f.kind) {
    case FindingKind::positionNumberOutOfRange:
        return {"triangle", "triangles", "a position number out of range"};
    case FindingKind::normalNumberOutOfRange:
        return {"triangle", "triangles", "a normal number out of range"};
    case FindingKind::textureNumberOutOfRange:
        return {"triangle", "triangles", "a texture vertex number out of range" + set};
    case FindingKind::textureTriangleMissing:
        return {"triangle", "triangles", "no texture triangle" + set};
    case FindingKind::materialNumberOutOfRange:
        return {"triangle", "triangles", "a material number out of range"};
    case FindingKind::degenerateTriangle:
        return {"triangle", "triangles", "zero area"};
    case FindingKind::boneNumberOutOfRange:
        return {"vertex", "vertices", "a weight for a bone number out of range"};
    case FindingKind::deletedBone:
        return {"vertex", "vertices", "a weight for a deleted bone"};
    case FindingKind::weightSumNotOne:
        return {"vertex", "vertices", "weights that do not sum to 1"};
    case FindingKind::tooManyWeights:
        return {"vertex", "vertices", "more than 4 weights"};
    case FindingKind::positionNotFinite:
        return {"vertex", "vertices", "a NaN or infinite coordinate"};
    case FindingKind::normalNotFinite:
        return {"normal", "normals", "a NaN or infinite coordinate"};
    case FindingKind::textureVertexNotFinite:
        return {"texture vertex", "texture vertices", "a NaN or infinite coordinate" + set};
    case FindingKind::materialNameNotWritable:
        return {"material", "materials", "a name, texture or class name holding a line break or control character"};
    case FindingKind::boneNameNotWritable:
        return {"bone", "bones", "a name holding a line break or control character (bones numbered from 0)"};
    }
    return {"element", "elements", "a finding"};
}

}  // namespace

std::vector<MeshFinding> checkMesh(const MeshRecord& mesh) {
    std::vector<MeshFinding> findings, afterUvSets;
    checkTriangles(mesh, findings, afterUvSets);
    checkUvSets(mesh, findings);
    findings.insert(findings.end(), afterUvSets.begin(), afterUvSets.end());
    checkWeights(mesh, findings);
    checkCoordinates(mesh, findings);
    checkNames(mesh, findings);
    return findings;
}

// Each line is the count, the noun and "has" or "have" to suit the count, the description, then
// the listed numbers. A finding with count 7 and firstElements 1 to 5 gives "7 triangles have zero
// area: 1, 2, 3, 4, 5, ...". The "..." appears only when the count exceeds the numbers listed.
std::vector<std::string> findingLines(const std::vector<MeshFinding>& findings) {
    std::vector<std::string> lines;
    for (const MeshFinding& f : findings) {
        const Wording w = wording(f);
        std::string line = std::to_string(f.count) + " " + (f.count == 1 ? w.one : w.many) +
                           (f.count == 1 ? " has " : " have ") + w.what + ":";
        for (std::size_t i = 0; i < f.firstElements.size(); ++i)
            line += (i == 0 ? " " : ", ") + std::to_string(f.firstElements[i]);
        if (f.count > f.firstElements.size()) line += ", ...";
        lines.push_back(std::move(line));
    }
    return lines;
}

// Unlike findingLines, each finding is joined with "with" in place of "has"/"have" and the element
// numbers are left out; a count of 1 picks the singular noun.
std::string findingSummary(const std::vector<MeshFinding>& findings) {
    if (findings.empty()) return "Check: no findings";
    std::string summary = "Check: " + std::to_string(findings.size()) +
                          (findings.size() == 1 ? " kind of finding (" : " kinds of findings (");
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const Wording w = wording(findings[i]);
        summary += (i == 0 ? "" : ", ") + std::to_string(findings[i].count) + " " +
                   (findings[i].count == 1 ? w.one : w.many) + " with " + w.what;
    }
    return summary + ")";
}

}  // namespace qmc
