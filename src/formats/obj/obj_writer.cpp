// Writes the mesh as OBJ + MTL. Faces are written grouped by material, in
// record order inside each group; the grouping is one counting sort, so a
// mesh with thousands of materials costs no more than one with two.
// Numbers inside the record are 0-based; OBJ counts from 1.
#include "formats/obj/obj_writer.h"

#include <vector>

#include "formats/common/atomic_file.h"
#include "formats/common/format_in_order.h"
#include "formats/common/out_buffer.h"
#include "formats/common/writable_text.h"
#include "model/mesh_paths.h"
#include "model/number_parse.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "model/texture_path.h"
#include "model/words.h"

namespace qmc {
namespace {

constexpr int32_t kNone = -1;

void vectorTail(OutBuffer& out, const Vector3& v) { out.text(" ").real(v.y).text(" ").real(v.z).endLine(); }

// x goes through its single-precision text and back, so that a stored 0.1
// is written 0.1 and not as the digits of the widened value.
void positionLine(OutBuffer& out, const Vector3& v) {
    char text[kMaxNumberText];
    const char* end = writeFloat(text, v.x);
    const double x = parseNumber(std::string_view(text, static_cast<std::size_t>(end - text)));
    out.text("v ").realDouble(x);
    vectorTail(out, v);
}

void faceLine(OutBuffer& out, const Triangle& t, const TextureTriangle* uv) {
    out.text("f");
    for (int k = 0; k < 3; ++k) {
        const int32_t texture = uv ? uv->textureVertexNr[k] : kNone;
        const int32_t normal = t.normalVertexNr[k];
        out.text(" ").integer(int64_t{t.positionVertexNr[k]} + 1);
        if (texture == kNone && normal == kNone) continue;
        out.text("/");
        if (texture != kNone) out.integer(int64_t{texture} + 1);
        if (normal != kNone) out.text("/").integer(int64_t{normal} + 1);
    }
    out.endLine();
}

// Triangle numbers bucketed by material; bucket 0 holds those without a
// valid material, bucket m + 1 those of material m.
struct FaceGroups {
    std::vector<std::size_t> start;  // bucket b is order[start[b] .. start[b + 1])
    std::vector<std::size_t> order;
};

FaceGroups groupByMaterial(const MeshRecord& mesh) {
    const std::size_t materials = mesh.materials.size();
    auto bucketOf = [materials](const Triangle& t) -> std::size_t {
        return t.materialNr < 0 || static_cast<std::size_t>(t.materialNr) >= materials
                   ? 0
                   : static_cast<std::size_t>(t.materialNr) + 1;
    };
    FaceGroups g;
    g.start.assign(materials + 2, 0);
    for (const Triangle& t : mesh.triangles) ++g.start[bucketOf(t) + 1];
    for (std::size_t b = 1; b < g.start.size(); ++b) g.start[b] += g.start[b - 1];
    g.order.resize(mesh.triangles.size());
    std::vector<std::size_t> next(g.start.begin(), g.start.end() - 1);
    for (std::size_t j = 0; j < mesh.triangles.size(); ++j) g.order[next[bucketOf(mesh.triangles[j])]++] = j;
    return g;
}

void writeObjBody(OutBuffer& out, const MeshRecord& mesh, const FormatSplit& split) {
    out.text("mtllib ").text(mesh.meshName).text(".mtl").endLine();
    formatInOrder(
        out, mesh.positionVertices.size(),
        [&](OutBuffer& to, std::size_t i) { positionLine(to, mesh.positionVertices[i]); }, split);
    out.endLine();

    // Only UV set 1 is written; the radiosity set has no place in OBJ.
    if (!mesh.textureVertexArrays.empty()) {
        const std::vector<TextureVertex>& uvs = mesh.textureVertexArrays.front().entries;
        formatInOrder(
            out, uvs.size(),
            [&](OutBuffer& to, std::size_t i) { to.text("vt ").real(uvs[i].u).text(" ").real(-uvs[i].v).endLine(); },
            split);
    }
    out.endLine();

    formatInOrder(
        out, mesh.normalVertices.size(),
        [&](OutBuffer& to, std::size_t i) {
            to.text("vn ").real(mesh.normalVertices[i].x);
            vectorTail(to, mesh.normalVertices[i]);
        },
        split);
    out.endLine();

    const std::vector<TextureTriangle>* uvFaces =
        mesh.textureTriangleArrays.empty() ? nullptr : &mesh.textureTriangleArrays.front().entries;
    const FaceGroups groups = groupByMaterial(mesh);
    auto faces = [&](std::size_t bucket) {
        const std::size_t first = groups.start[bucket];
        formatInOrder(
            out, groups.start[bucket + 1] - first,
            [&](OutBuffer& to, std::size_t i) {
                const std::size_t j = groups.order[first + i];
                const TextureTriangle* uv = uvFaces && j < uvFaces->size() ? &(*uvFaces)[j] : nullptr;
                faceLine(to, mesh.triangles[j], uv);
            },
            split);
    };
    if (groups.start[1] > 0) {
        out.text("g ").text(mesh.meshName).integer(0).endLine();
        faces(0);
    }
    for (std::size_t m = 0; m < mesh.materials.size(); ++m) {
        out.text("g ").text(mesh.meshName).integer(static_cast<int64_t>(m) + 1).endLine();
        out.text("usemtl ").text(mesh.materials[m].name).endLine();
        faces(m + 1);
    }
}

void colourLine(OutBuffer& out, std::string_view key, const Colour& c) {
    out.text(key).real(c[0]).text(" ").real(c[1]).text(" ").real(c[2]).endLine();
}

void writeMtlBody(OutBuffer& out, const MeshRecord& mesh) {
    for (const Material& m : mesh.materials) {
        out.text("newmtl ").text(m.name).endLine();
        colourLine(out, "Ka ", m.ambient);
        colourLine(out, "Kd ", m.diffuse);
        colourLine(out, "Ks ", m.specular);
        out.text("illum 2").endLine();
        if (namesTextureFile(m.texture)) out.text("map_Kd ").text(m.texture).endLine();
        out.endLine();
    }
}

}  // namespace

void writeOBJ(MeshRecord& mesh, const std::string& basePath, Feedback& feedback, Replaced replaced,
              const FormatSplit& split) {
    // A material without a name takes it from its texture's file name.
    for (Material& m : mesh.materials)
        if (m.name.empty()) m.name = std::string(materialNameFromTexture(m.texture));
    checkWritableNames(mesh, basePath + ".obj", NamesWritten::wavefront);

    // Both files are complete before either replaces what is on disk, so a
    // failure cannot leave an OBJ file beside a library that does not match.
    AtomicFile objFile(basePath + ".obj", feedback.progress());
    AtomicFile mtlFile(basePath + ".mtl", feedback.progress());
    {
        OutBuffer out(objFile);
        writeObjBody(out, mesh, split);
        out.flush();
    }
    {
        OutBuffer out(mtlFile);
        writeMtlBody(out, mesh);
        out.flush();
    }
    commitTogether(objFile, mtlFile, replaced);
    feedback.message("File written as: \r" + shownText(basePath + ".obj"));
}

}  // namespace qmc
