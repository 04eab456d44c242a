// The text form is a tree of brace blocks: the mesh at depth 0, sections at
// depth 1, their entries at depth 2, entries of lists inside sections at
// depth 3. Entry numbers in the file are not trusted (except bone numbers,
// which weight lists refer to): everything is numbered by its order.
#include "formats/ams/ams_reader.h"

#include <algorithm>
#include <array>

#include "runtime/bulk_array.h"
#include "formats/common/chunked_lines.h"
#include "formats/common/line_cursor.h"
#include "formats/common/read_budget.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_parse.h"
#include "model/number_text.h"
#include "model/texture_path.h"
#include "model/words.h"

namespace qmc {
namespace {

enum class Section {
    None,
    BoneName,
    BoneWeight,
    Material,
    NormalVertex,
    PositionVertex,
    TextureTriangle,
    TextureVertex,
    Triangle
};

struct SectionKeyword {
    std::string_view lower;
    Section section;
};

constexpr std::array<SectionKeyword, 8> kSections{{
    {"bonename", Section::BoneName},
    {"boneweight", Section::BoneWeight},
    {"material", Section::Material},
    {"normalvertex", Section::NormalVertex},
    {"positionvertex", Section::PositionVertex},
    {"texturetriangle", Section::TextureTriangle},
    {"texturevertex", Section::TextureVertex},
    {"triangle", Section::Triangle},
}};

Section sectionOf(std::string_view word) {
    // Most lines are entries that start with a digit or a brace: no keyword.
    if (word.size() < 8 || word.size() > 15 || (word[0] >= '0' && word[0] <= '9')) return Section::None;
    for (const auto& s : kSections)
        if (equalsLower(word, s.lower)) return s.section;
    return Section::None;
}

// A bone number beyond this is no bone list a game mesh could have.
constexpr double kMaxBoneNumber = 1000000;

class AmsReader {
public:
    AmsReader(const std::string& path, Feedback& feedback) : path_(path), feedback_(feedback) {}

    // What the budget for materials, weight lists, UV sets and bone numbers
    // is measured against.
    void setInputSize(std::size_t bytes) {
        inputBytes_ = bytes;
        budget_ = ReadBudget(bytes);
    }

    // The mesh name is the first debug line, even when the file cannot be read.
    void begin() {
        mesh_.meshName = meshNameOf(path_);
        feedback_.debugLine(mesh_.meshName);
    }

    // Takes the next run of whole lines of the file.
    void feed(std::string_view text) {
        LineCursor lines(text);
        std::string_view line;
        while (lines.next(line)) {
            ++lineNumber_;
            line = skipSeparators(line, '\t');
            if (pendingIncrease_) {
                ++depth_;
                pendingIncrease_ = false;
            }
            if (line.empty()) continue;
            const std::string_view word1 = firstWord(line);
            bool content = true;
            if (const Section s = sectionOf(word1); s != Section::None) {
                section_ = s;
            } else if (word1 == "{") {
                pendingIncrease_ = true;
                content = false;
            } else if (word1 == "}") {
                --depth_;
                content = false;
            } else if (depth_ == 1) {
                // An unknown section: its entries belong to no known section.
                section_ = Section::None;
            }
            apply(section_, depth_, content, line, word1);
        }
    }

    MeshRecord finish(bool anyText) {
        if (!anyText) throw MeshError(path_, "the file is empty");
        feedback_.debugLine("Number of vertices: " + intText(mesh_.numPositionVertices()));
        feedback_.debugLine("Number of polygons: " + intText(mesh_.numTriangles()));
        return std::move(mesh_);
    }

private:
    [[noreturn]] void fail(const std::string& what) const {
        throw MeshError(path_, "line " + std::to_string(lineNumber_) + ": " + what);
    }

    float real(std::string_view w) const {
        const auto v = parseFloat32(w);
        if (!v) fail("the number " + excerpt(w) + " is too large");
        return *v;
    }

    int32_t integer(std::string_view w) const {
        const auto v = parseInt32(w);
        if (!v) fail("the whole number " + excerpt(w) + " is out of range");
        return *v;
    }

    float real(std::string_view line, int word) const { return real(getWord(line, word)); }
    int32_t integer(std::string_view line, int word) const { return integer(getWord(line, word)); }

    // Entry lines are "number = values": the values start at word 3.
    static Words values(std::string_view line) {
        Words words(line);
        words.next();
        words.next();
        return words;
    }

    Vector3 vector(std::string_view line) const {
        Words w = values(line);
        const float x = real(w.next());
        const float y = real(w.next());
        return {x, y, real(w.next())};
    }

    std::array<int32_t, 3> triple(std::string_view line) const {
        Words w = values(line);
        const int32_t a = integer(w.next());
        const int32_t b = integer(w.next());
        return {a, b, integer(w.next())};
    }

    // The whole text after the first "=" and the blanks and tabs that follow it.
    static std::string_view valueAfterEquals(std::string_view line, bool wholeLineWithoutEquals) {
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return wholeLineWithoutEquals ? skipSeparators(line, '\t') : std::string_view{};
        return skipSeparators(line.substr(eq + 1), '\t');
    }

    void apply(Section section, int depth, bool content, std::string_view line, std::string_view word1) {
        switch (section) {
        case Section::None:
            return;
        case Section::BoneName:
            if (content && depth == 2) addBoneName(line, word1);
            return;
        case Section::BoneWeight:
            if (!content) return;
            if (depth == 2) {
                spend(sizeof(uint32_t), "weight lists", mesh_.boneWeights.size() + 1);
                mesh_.boneWeights.addList();
            } else if (depth == 3) {
                if (mesh_.boneWeights.empty()) fail("a bone weight comes before any weight list");
                mesh_.boneWeights.addToLastList({integer(line, 3), real(line, 4)});
            }
            return;
        case Section::Material:
            if (!content) return;
            if (depth == 2) {
                spend(sizeof(Material), "materials", mesh_.materials.size() + 1);
                mesh_.materials.emplace_back().className = classNameOf(line);
                feedback_.debugLine("Adding Material " + intText(mesh_.numMaterials()));
            } else if (depth == 3) {
                materialKey(line, word1);
            }
            return;
        case Section::NormalVertex:
            if (content && depth == 2) appendLarge(mesh_.normalVertices, vector(line));
            return;
        case Section::PositionVertex:
            if (depth == 2) appendLarge(mesh_.positionVertices, vector(line));
            return;
        case Section::TextureTriangle:
            if (depth == 2 && content) {
                spend(sizeof(TextureTriangleArray), "texture triangle sets", mesh_.textureTriangleArrays.size() + 1);
                mesh_.textureTriangleArrays.emplace_back();
            } else if (depth == 3 && !mesh_.textureTriangleArrays.empty()) {
                appendLarge(mesh_.textureTriangleArrays.back().entries, {triple(line)});
            }
            return;
        case Section::TextureVertex:
            if (depth == 2 && content) {
                spend(sizeof(TextureVertexArray), "texture vertex sets", mesh_.textureVertexArrays.size() + 1);
                mesh_.textureVertexArrays.emplace_back();
                feedback_.debugLine("Adding TextureVertex Array " + intText(mesh_.numTextureVertexArrays()));
            } else if (depth == 3 && !mesh_.textureVertexArrays.empty()) {
                appendLarge(mesh_.textureVertexArrays.back().entries, {real(line, 3), real(line, 4), 0});
            }
            return;
        case Section::Triangle:
            if (depth == 3) triangleKey(line, word1);
            return;
        }
    }

    // Bone names keep the numbers their entries give, so that weight lists
    // still point at the right bones after a bone was deleted.
    void addBoneName(std::string_view line, std::string_view word1) {
        const double number = parseNumber(word1);
        if (number > kMaxBoneNumber) fail("the bone number " + excerpt(word1) + " is larger than 1000000");
        const int32_t n = integer(line, 1);
        const std::size_t names = std::max(static_cast<std::size_t>(std::max(n, 0)), mesh_.boneNames.size()) + 1;
        if (!budget_.spend(names - mesh_.boneNames.size(), sizeof(std::string)))
            fail("the bone number " + excerpt(word1) + " is too large for a file of " + std::to_string(inputBytes_) +
                 " bytes");
        if (n > mesh_.numBoneNames()) mesh_.boneNames.resize(static_cast<std::size_t>(n));
        mesh_.boneNames.emplace_back(valueAfterEquals(line, true));
    }

    void spend(std::size_t elementSize, const char* what, std::size_t count) {
        if (!budget_.spend(1, elementSize)) fail(ReadBudget::tooMany(what, count, inputBytes_));
    }

    Material& lastMaterial(std::string_view key) {
        if (mesh_.materials.empty()) fail("the material key \"" + std::string(key) + "\" comes before any material");
        return mesh_.materials.back();
    }

    void colour(Colour& c, std::string_view line) { c = {real(line, 3), real(line, 4), real(line, 5), real(line, 6)}; }

    // Keys match exactly, case included. Every key but "bumpmap" and unknown
    // ones is echoed to the debug output.
    void materialKey(std::string_view line, std::string_view key) {
        Material* m = mesh_.materials.empty() ? nullptr : &mesh_.materials.back();
        if (key == "ambient") {
            colour(lastMaterial(key).ambient, line);
        } else if (key == "diffuse") {
            colour(lastMaterial(key).diffuse, line);
        } else if (key == "specular") {
            colour(lastMaterial(key).specular, line);
        } else if (key == "name") {
            lastMaterial(key).name = std::string(valueAfterEquals(line, false));
        } else if (key == "texture") {
            lastMaterial(key).texture = gameTexturePath(valueAfterEquals(line, false));
        } else if (key == "type") {
            if (m) m->flags = integer(line, 3);
        } else if (key == "power") {
            if (m) m->power = real(line, 3);
        } else if (key == "srcBlend") {
            if (m) m->srcBlend = integer(line, 3);
        } else if (key == "dstBlend") {
            if (m) m->dstBlend = integer(line, 3);
        } else if (key == "uOffset") {
            if (m) m->uOffset = real(line, 3);
        } else if (key == "uRepeat") {
            if (m) m->uRepeat = real(line, 3);
        } else if (key == "vOffset") {
            if (m) m->vOffset = real(line, 3);
        } else if (key == "vRepeat") {
            if (m) m->vRepeat = real(line, 3);
        } else {
            return;
        }
        feedback_.debugLine(line);
    }

    // A material heading is its class name followed by its number.
    static std::string classNameOf(std::string_view heading) {
        std::size_t end = heading.size();
        while (end > 0 && (heading[end - 1] == ' ' || heading[end - 1] == '\t')) --end;
        const std::size_t lastBlank = heading.substr(0, end).find_last_of(" \t");
        if (lastBlank == std::string_view::npos) return {};
        std::size_t classEnd = lastBlank;
        while (classEnd > 0 && (heading[classEnd - 1] == ' ' || heading[classEnd - 1] == '\t')) --classEnd;
        return std::string(heading.substr(0, classEnd));
    }

    void triangleKey(std::string_view line, std::string_view key) {
        if (key == "materialNr") {
            Triangle t;
            t.materialNr = integer(line, 3);
            appendLarge(mesh_.triangles, t);
        } else if (key == "positionVertexNr") {
            if (mesh_.triangles.empty()) fail("\"positionVertexNr\" comes before any \"materialNr\"");
            mesh_.triangles.back().positionVertexNr = triple(line);
        } else if (key == "normalVertexNr") {
            if (mesh_.triangles.empty()) fail("\"normalVertexNr\" comes before any \"materialNr\"");
            // The writer leaves the values out for a triangle without normals.
            const bool none = getWord(line, 3).empty();
            mesh_.triangles.back().normalVertexNr = none ? std::array<int32_t, 3>{-1, -1, -1} : triple(line);
        } else if (key == "smoothingGroup") {
            if (!mesh_.triangles.empty()) mesh_.triangles.back().smoothingGroup = integer(line, 3);
        }
    }

    const std::string& path_;
    Feedback& feedback_;
    MeshRecord mesh_;
    ReadBudget budget_;
    std::size_t inputBytes_ = 0;
    std::size_t lineNumber_ = 0;
    int depth_ = 0;
    bool pendingIncrease_ = false;  // the line before opened a block
    Section section_ = Section::None;
};

}  // namespace

MeshRecord readAMSText(std::string_view text, const std::string& path, Feedback& feedback) {
    AmsReader reader(path, feedback);
    reader.setInputSize(text.size());
    reader.begin();
    reader.feed(text);
    return reader.finish(!text.empty());
}

MeshRecord readAMS(const std::string& path, Feedback& feedback) {
    AmsReader reader(path, feedback);
    reader.begin();
    ChunkedLines in(path);
    reader.setInputSize(in.fileSize());
    std::string_view chunk;
    bool any = false;
    while (in.next(chunk)) {
        any = true;
        reader.feed(chunk);
    }
    return reader.finish(any);
}

}  // namespace qmc
