/*
 * Turns a MeshRecord into the brace-structured text form and saves it through AtomicFile, so the
 * target is replaced only once the whole text is written. writeAMS checks the names and then runs
 * writeBody, which emits the sections in a fixed order: bone names, bone weights, materials,
 * normals, positions, texture triangles, texture vertices and triangles. Each section is framed by
 * sectionHead and sectionTail at one tab, with numbered blocks at two tabs and key lines at three.
 * Long runs of lines go through formatInOrder with the caller's FormatSplit, and each item's
 * formatter writes only to the OutBuffer it is handed.
 */
#include "formats/ams/ams_writer.h"

#include <cstring>
#include <span>

#include "formats/common/atomic_file.h"
#include "formats/common/format_in_order.h"
#include "formats/common/out_buffer.h"
#include "formats/common/writable_text.h"
#include "model/material_fields.h"
#include "model/shown_text.h"
#include "model/texture_path.h"

namespace qmc {
namespace {

void sectionHead(OutBuffer& out, std::string_view keyword, bool blankLine) {
    out.tabs(1).text(keyword).endLine();
    out.tabs(1).text("{").endLine();
    // Callers pass whether the section has content, so an empty boneWeight or material section
    // gets no blank line after its brace.
    if (blankLine) out.endLine();
}

void sectionTail(OutBuffer& out, bool blankLine) {
    out.tabs(1).text("}").endLine();
    if (blankLine) out.endLine();
}

template <class Lines>
void block(OutBuffer& out, std::size_t index, std::string_view headingPrefix, Lines lines) {
    // The heading is the prefix, then the index: a material of class "Foo" at index 2 gives "Foo
    // 2". An empty prefix leaves the number alone.
    out.tabs(2).text(headingPrefix).integer(static_cast<int64_t>(index)).endLine();
    out.tabs(2).text("{").endLine();
    lines();
    out.tabs(2).text("}").endLine();
    // Every block, the last one included, is followed by a blank line before the section's closing
    // brace.
    out.endLine();
}

void vectorLine(OutBuffer& out, std::size_t i, const Vector3& v) {
    out.tabs(2)
        .integer(static_cast<int64_t>(i))
        .text(" = ")
        .real(v.x)
        .text(" ")
        .real(v.y)
        .text(" ")
        .real(v.z)
        .endLine();
}

// Every key of the text form, in byte order, each line "key = value".
void writeMaterial(OutBuffer& out, const Material& m) {
    for (const std::size_t row : kMaterialKeyOrder) {
        const MaterialField& f = kMaterialFields[row];
        out.tabs(3).text(f.key).text(" = ");
        // Both whole and length write the integer member; unkept writes nothing, so its line reads
        // "key = " with nothing after.
        switch (f.kind) {
        case MaterialFieldKind::colour: {
            const Colour& c = m.*f.colour;
            out.real(c[0]);
            // The first component is written before the loop, so the components are separated by
            // spaces without a leading one.
            for (std::size_t i = 1; i < c.size(); ++i) out.text(" ").real(c[i]);
            break;
        }
        case MaterialFieldKind::whole:
        case MaterialFieldKind::length:
            out.integer(m.*f.whole);
            break;
        case MaterialFieldKind::real:
            out.real(m.*f.real);
            break;
        case MaterialFieldKind::text:
            out.text(m.*f.text);
            break;
        case MaterialFieldKind::texture:
            out.text(textTextureName(m.*f.text));
            break;
        case MaterialFieldKind::unkept:
            break;
        }
        out.endLine();
    }
}

void writeTriangle(OutBuffer& out, const Triangle& t) {
    out.tabs(3).text("materialNr = ").integer(t.materialNr).endLine();
    out.tabs(3).text("normalVertexNr = ");
    // A first index of -1 means the triangle has no normals, and the line is left as
    // "normalVertexNr = ". Only the first entry is tested.
    if (t.normalVertexNr[0] != -1)
        out.integer(t.normalVertexNr[0]).text(" ").integer(t.normalVertexNr[1]).text(" ").integer(t.normalVertexNr[2]);
    out.endLine();
    const auto& p = t.positionVertexNr;
    out.tabs(3).text("positionVertexNr = ").integer(p[0]).text(" ").integer(p[1]).text(" ").integer(p[2]).endLine();
    out.tabs(3).text("smoothingGroup = ").integer(t.smoothingGroup).endLine();
}

// Copies a literal, its closing zero left out.
template <std::size_t N>
char* put(char* p, const char (&literal)[N]) {
    std::memcpy(p, literal, N - 1);
    return p + N - 1;
}

// One list's block, the same text block() and the OutBuffer calls make, but
// each line formatted in one go: a million lists of a few entries spent more
// in the buffer's checks per call than in the digits. The lists of a mesh are
// formatted on two threads.
void weightList(OutBuffer& out, std::size_t i, std::span<const BoneWeight> entries) {
    // Each sizeof also counts the literal's closing zero, so both sizes run a few bytes over the
    // longest text they must hold.
    constexpr std::size_t kHead = sizeof "\t\t" + kMaxNumberText + sizeof "\r\n\t\t{\r\n";
    // There are three numbers per line: the entry index, the bone number and the weight text.
    constexpr std::size_t kLine = sizeof "\t\t\t = " + 3 * kMaxNumberText + sizeof " \r\n";
    // A whole line must fit in one room() request, or the writes after it would run past the room.
    static_assert(kLine <= OutBuffer::kMostRoom);
    char* p = out.room(kHead);
    p = put(p, "\t\t");
    p = writeSmallFirst(p, static_cast<int64_t>(i));
    out.advanceTo(put(p, "\r\n\t\t{\r\n"));
    for (std::size_t a = 0; a < entries.size(); ++a) {
        const std::string_view weight = out.realText(entries[a].weight);
        p = out.room(kLine);
        p = put(p, "\t\t\t");
        p = writeSmallFirst(p, static_cast<int64_t>(a));
        p = put(p, " = ");
        p = writeSmallFirst(p, entries[a].boneNr);
        *p++ = ' ';
        std::memcpy(p, weight.data(), weight.size());
        // advanceTo marks the bytes through the CR LF as written; p must not be used after this,
        // since the next room() may move it.
        out.advanceTo(put(p + weight.size(), "\r\n"));
    }
    // This is the closing brace and blank line that block() writes.
    out.advanceTo(put(out.room(sizeof "\t\t}\r\n\r\n"), "\t\t}\r\n\r\n"));
}

template <class Arrays>
bool firstHasEntries(const Arrays& arrays) {
    // Only the first array decides the blank line after the section's brace, so a later array with
    // entries does not add one.
    return !arrays.empty() && !arrays.front().entries.empty();
}

void writeBody(OutBuffer& out, const MeshRecord& mesh, const FormatSplit& split) {
    // The text opens with an empty line before the object heading.
    out.endLine().text("Tarvokine::MVFMesh object").endLine().text("{").endLine().endLine();

    sectionHead(out, "boneName", false);
    // Empty names are skipped, but the others keep their own index, so the numbers written can
    // have gaps.
    for (std::size_t i = 0; i < mesh.boneNames.size(); ++i)
        if (!mesh.boneNames[i].empty())
            out.tabs(2).integer(static_cast<int64_t>(i)).text(" = ").text(mesh.boneNames[i]).endLine();
    sectionTail(out, true);

    sectionHead(out, "boneWeight", !mesh.boneWeights.empty());
    formatInOrder(
        out, mesh.boneWeights.size(), [&](OutBuffer& to, std::size_t i) { weightList(to, i, mesh.boneWeights.of(i)); },
        split);
    sectionTail(out, true);

    sectionHead(out, "material", !mesh.materials.empty());
    for (std::size_t i = 0; i < mesh.materials.size(); ++i) {
        const Material& m = mesh.materials[i];
        // Materials are written one after another on this thread, with the class name as the
        // heading prefix.
        block(out, i, m.className + " ", [&] { writeMaterial(out, m); });
    }
    sectionTail(out, true);

    sectionHead(out, "normalVertex", false);
    formatInOrder(
        out, mesh.normalVertices.size(),
        [&](OutBuffer& to, std::size_t i) { vectorLine(to, i, mesh.normalVertices[i]); }, split);
    sectionTail(out, true);

    sectionHead(out, "positionVertex", false);
    formatInOrder(
        out, mesh.positionVertices.size(),
        [&](OutBuffer& to, std::size_t i) { vectorLine(to, i, mesh.positionVertices[i]); }, split);
    sectionTail(out, true);

    sectionHead(out, "textureTriangle", firstHasEntries(mesh.textureTriangleArrays));
    // Each array becomes a block headed only by its number, and its entry lines are formatted
    // through formatInOrder into out.
    for (std::size_t k = 0; k < mesh.textureTriangleArrays.size(); ++k)
        block(out, k, "", [&] {
            const auto& entries = mesh.textureTriangleArrays[k].entries;
            formatInOrder(
                out, entries.size(),
                [&](OutBuffer& to, std::size_t b) {
                    const auto& n = entries[b].textureVertexNr;
                    to.tabs(3)
                        .integer(static_cast<int64_t>(b))
                        .text(" = ")
                        .integer(n[0])
                        .text(" ")
                        .integer(n[1])
                        .text(" ")
                        .integer(n[2])
                        .endLine();
                },
                split);
        });
    sectionTail(out, true);

    sectionHead(out, "textureVertex", firstHasEntries(mesh.textureVertexArrays));
    for (std::size_t k = 0; k < mesh.textureVertexArrays.size(); ++k)
        block(out, k, "", [&] {
            const auto& entries = mesh.textureVertexArrays[k].entries;
            formatInOrder(
                out, entries.size(),
                [&](OutBuffer& to, std::size_t c) {
                    to.tabs(3)
                        .integer(static_cast<int64_t>(c))
                        .text(" = ")
                        .real(entries[c].u)
                        .text(" ")
                        .real(entries[c].v)
                        .endLine();
                },
                split);
        });
    sectionTail(out, true);

    sectionHead(out, "triangle", !mesh.triangles.empty());
    // Each triangle is a whole block, so the heading, braces and blank line are made for each item
    // in the buffer it is given.
    formatInOrder(
        out, mesh.triangles.size(),
        [&](OutBuffer& to, std::size_t i) { block(to, i, "", [&] { writeTriangle(to, mesh.triangles[i]); }); }, split);
    // The last section has no blank line after its brace; the object's own "}" and a blank line
    // close the text.
    sectionTail(out, false);

    out.text("}").endLine().endLine();
}

}  // namespace

void writeAMS(const std::string& path, const MeshRecord& mesh, Feedback& feedback, Replaced replaced,
              const FormatSplit& split) {
    // This check runs before AtomicFile creates its temporary file.
    checkWritableNames(mesh, path, NamesWritten::gameText);
    AtomicFile file(path, feedback.progress());
    OutBuffer out(file);
    writeBody(out, mesh, split);
    // The buffered tail must reach the temporary file before commit renames it. If anything throws
    // before commit, AtomicFile's destructor removes the temporary file and leaves the target
    // untouched.
    out.flush();
    file.commit(replaced);
    // The message is sent only after commit has returned.
    feedback.message(shownText(path) + " written");
}

}  // namespace qmc
