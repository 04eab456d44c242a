/*
 * Holds the table of mesh formats and the lookups over it. Each row pairs an extension with the
 * reader, summarizer and writer functions defined here, most of them thin adapters giving the
 * format code the pointer types MeshFormat expects. Lookups scan rows in table order and take the
 * first match, so order decides which row answers: formatWriting(FileFormat::gltf) gets the .glb
 * row. The chooser helpers build filter text from the rows' labels and patterns and match dropped
 * names against those same patterns.
 */
#include "formats/format_table.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "formats/ams/ams_reader.h"
#include "formats/ams/ams_writer.h"
#include "formats/gltf/read/gltf_file.h"
#include "formats/gltf/read/gltf_images.h"
#include "formats/gltf/read/gltf_reader.h"
#include "formats/gltf/write/gltf_writer.h"
#include "formats/obj/obj_reader.h"
#include "formats/obj/obj_writer.h"
#include "formats/wms/wms_reader.h"
#include "formats/wms/wms_writer.h"
#include "model/mesh_paths.h"
#include "runtime/ascii.h"

namespace qmc {
namespace {

// Adapters with the readGame signature; arrays is passed on as given.
MeshRecord readAms(const std::string& path, Feedback& feedback, MeshArrays arrays) {
    return readAMS(path, feedback, arrays);
}
MeshRecord readWms(const std::string& path, Feedback& feedback, MeshArrays arrays) {
    return readWMS(path, feedback, arrays);
}
MeshSummary summarizeAms(const std::string& path, Feedback& feedback) { return summarizeAMS(path, feedback); }

// An OBJ file's libraries are read, but only the OBJ file itself counts as
// an input a write must spare (an output is never named ".mtl").
MeshRecord readObj(const std::string& path, const MeshRecord*, Feedback& feedback, std::vector<std::string>& filesRead,
                   TextureImages*) {
    // original and textures go unused, so an OBJ import never gets game fields or pictures from
    // here.
    MeshRecord mesh;
    readOBJ(path, mesh, feedback);
    filesRead.push_back(path);
    return mesh;
}
MeshSummary summarizeObj(const std::string& path, Feedback& feedback) {
    MeshSummary summary;
    // countOBJ fills summary.rest itself; of its counts only positions and triangles are copied,
    // narrowed to int32_t.
    const ObjCounts made = countOBJ(path, summary.rest, feedback);
    summary.positionVertices = static_cast<int32_t>(made[ObjElement::position]);
    summary.triangles = static_cast<int32_t>(made[ObjElement::triangle]);
    return summary;
}

MeshRecord readGltf(const std::string& path, const MeshRecord* original, Feedback& feedback,
                    std::vector<std::string>& filesRead, TextureImages* textures) {
    // One GltfFile serves both the mesh reader and the picture reader; its filesRead list is
    // appended to the caller's after both have run.
    const GltfFile file(path);
    MeshRecord mesh = readGLTF(file, original, feedback);
    // Pictures are gathered only when asked for; summarizeGltf passes null and skips them.
    if (textures) *textures = embeddedTextures(file, feedback);
    filesRead.insert(filesRead.end(), file.filesRead.begin(), file.filesRead.end());
    return mesh;
}
// The glTF reader has no counts-only pass: the file is read whole.
MeshSummary summarizeGltf(const std::string& path, Feedback& feedback) {
    std::vector<std::string> read;
    return summaryOf(readGltf(path, nullptr, feedback, read, nullptr));
}

std::string writeAms(MeshRecord& mesh, const std::string& base, Feedback& feedback, Replaced replaced) {
    const std::string path = base + ".ams";
    writeAMS(path, mesh, feedback, replaced);
    return path;
}
std::string writeWms(MeshRecord& mesh, const std::string& base, Feedback& feedback, Replaced replaced) {
    const std::string path = base + ".wms";
    writeWMS(path, mesh, feedback, replaced);
    return path;
}
// writeOBJ gets the base path; the returned path is built here to match the first of this row's
// writes.
std::string writeObj(MeshRecord& mesh, const std::string& base, Feedback& feedback, Replaced replaced) {
    writeOBJ(mesh, base, feedback, replaced);
    return base + ".obj";
}
std::string writeGlb(MeshRecord& mesh, const std::string& base, Feedback& feedback, Replaced replaced) {
    return writeGLTF(mesh, base, GltfForm::binary, feedback, replaced);
}
std::string writeGltfText(MeshRecord& mesh, const std::string& base, Feedback& feedback, Replaced replaced) {
    return writeGLTF(mesh, base, GltfForm::text, feedback, replaced);
}

constexpr std::string_view kGameLabel = "Quorvex Mesh";
// One pattern serves both game rows: ? matches the a of .ams and the w of .wms, and any other byte
// there too.
constexpr std::string_view kGamePattern = "*.?ms";
constexpr std::string_view kGltf = "a glTF file";

// clang-format off
constexpr MeshFormat kFormats[] = {
    {FileFormat::ams, FormatRole::gameText, ".ams", "a text game mesh", kGameLabel, kGamePattern,
     {{{".ams", "a text game mesh"}, {}}}, readAms, nullptr, summarizeAms, writeAms},
    {FileFormat::wms, FormatRole::gameBinary, ".wms", "a binary game mesh", kGameLabel, kGamePattern,
     {{{".wms", "a binary game mesh"}, {}}}, readWms, nullptr, summarizeWMS, writeWms},
    {FileFormat::obj, FormatRole::exchange, ".obj", "a Wavefront OBJ file", "Wavefront .OBJ", "*.obj",
     {{{".obj", "a Wavefront OBJ file"}, {".mtl", "a material library"}}}, nullptr, readObj, summarizeObj, writeObj},
    {FileFormat::gltf, FormatRole::exchange, ".glb", kGltf, "glTF 2.0", "*.glb",
     {{{".glb", kGltf}, {}}}, nullptr, readGltf, summarizeGltf, writeGlb},
    {FileFormat::gltf, FormatRole::exchange, ".gltf", kGltf, "glTF 2.0", "*.gltf",
     {{{".gltf", kGltf}, {".bin", ""}}}, nullptr, readGltf, summarizeGltf, writeGltfText},
};
// clang-format on

// A chooser pattern against a whole file name: "*" any run, "?" any byte.
bool globMatches(std::string_view pattern, std::string_view name) {
    // An empty pattern matches only an empty name; a star tries every suffix of the name,
    // including the empty one. Example: "*.obj" against "A.OBJ" fails with no bytes skipped, then
    // skipping one leaves ".OBJ", which matches byte by byte in any case.
    if (pattern.empty()) return name.empty();
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (globMatches(pattern.substr(1), name.substr(skip))) return true;
        return false;
    }
    if (name.empty()) return false;
    if (pattern.front() != '?' && asciiLower(pattern.front()) != asciiLower(name.front())) return false;
    return globMatches(pattern.substr(1), name.substr(1));
}

// The patterns of one chooser entry, each once, in table order.
void addPattern(std::string& patterns, std::string_view pattern) {
    // patterns is a ';'-separated list compared entry by entry, so the second game row's "*.?ms"
    // is not added twice.
    for (std::size_t start = 0; start < patterns.size();) {
        // find gives npos after the last ';'; min clamps it to the size so the last entry is
        // compared too.
        const std::size_t end = std::min(patterns.find(';', start), patterns.size());
        if (std::string_view(patterns).substr(start, end - start) == pattern) return;
        start = end + 1;
    }
    if (!patterns.empty()) patterns += ';';
    patterns += pattern;
}

}  // namespace

std::span<const MeshFormat> meshFormats() { return kFormats; }

const MeshFormat* formatOf(std::string_view path) {
    // No extension in the table ends another, so at most one row can match.
    for (const MeshFormat& f : kFormats)
        if (hasExtension(path, f.extension)) return &f;
    return nullptr;
}

const MeshFormat& formatWithExtension(std::string_view lowerExtension) {
    for (const MeshFormat& f : kFormats)
        if (f.extension == lowerExtension) return f;
    throw std::logic_error("no mesh format has the extension " + std::string(lowerExtension));
}

const MeshFormat& formatWriting(FileFormat format) {
    for (const MeshFormat& f : kFormats)
        if (f.format == format) return f;
    throw std::logic_error("a file format without a row");
}

bool isGameMesh(const MeshFormat& format) { return format.role != FormatRole::exchange; }

bool namesGameMesh(std::string_view path) {
    const MeshFormat* f = formatOf(path);
    return f && isGameMesh(*f);
}

bool namesFormat(std::string_view path, FileFormat format) {
    const MeshFormat* f = formatOf(path);
    return f && f->format == format;
}

// Joins with commas and a final "or": three passing rows give ".ams, .wms or .obj", one gives its
// extension alone, none an empty string.
std::string extensionsOf(FormatFilter passes) {
    std::vector<std::string_view> names;
    for (const MeshFormat& f : kFormats)
        if (passes(f)) names.push_back(f.extension);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

std::string extensionsOf(FileFormat format) {
    std::string text;
    for (const MeshFormat& f : kFormats) {
        if (f.format != format) continue;
        if (!text.empty()) text += " or ";
        text += f.extension;
    }
    return text;
}

// A written file with an empty kind is skipped, so a path ending in .bin yields no kind.
std::string_view writtenKindOf(std::string_view path, FormatFilter passes) {
    for (const MeshFormat& f : kFormats)
        if (passes(f))
            for (const WrittenFile& written : f.writes)
                if (!written.kind.empty() && hasExtension(path, written.extension)) return written.kind;
    return {};
}

// Only consecutive rows with the same label share an entry. With every row passing: one game entry
// "*.?ms", one OBJ entry, and one glTF entry "*.glb;*.gltf"; a label from the caller merges all
// into one.
std::string chooserFilter(FormatFilter passes, std::string_view label) {
    std::vector<std::pair<std::string_view, std::string>> entries;  // label, patterns
    for (const MeshFormat& f : kFormats) {
        if (!passes(f)) continue;
        const std::string_view entryLabel = label.empty() ? f.chooserLabel : label;
        if (entries.empty() || entries.back().first != entryLabel) entries.emplace_back(entryLabel, std::string());
        addPattern(entries.back().second, f.chooserPattern);
    }
    std::string filter;
    for (const auto& [entryLabel, patterns] : entries) {
        if (!filter.empty()) filter += '|';
        // The label with its patterns in parentheses, then the patterns again for matching: "glTF
        // 2.0 (*.glb;*.gltf)|*.glb;*.gltf".
        filter += std::string(entryLabel) + " (" + patterns + ")|" + patterns;
    }
    return filter;
}

bool chooserOffers(std::string_view fileName, FormatFilter passes) {
    for (const MeshFormat& f : kFormats)
        if (passes(f) && globMatches(f.chooserPattern, fileName)) return true;
    return false;
}

}  // namespace qmc
