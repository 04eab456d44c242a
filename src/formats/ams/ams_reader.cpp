// Reads the text form a block of whole lines at a time. A big block is cut
// in two halves: this thread reads the first into the mesh while a second
// one reads the second half ahead (ams_read_ahead.h); the half read ahead
// joins the mesh when the first half ends where it was guessed to start,
// else it is read again in order. Either way the mesh, the debug lines and
// the failures are those of one pass over the file.
#include "formats/ams/ams_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "formats/ams/ams_lines.h"
#include "formats/ams/ams_read_ahead.h"
#include "formats/common/chunked_lines.h"
#include "formats/common/read_budget.h"
#include "model/material_fields.h"
#include "model/mesh_error.h"
#include "model/mesh_paths.h"
#include "model/number_parse.h"
#include "model/number_text.h"
#include "model/texture_path.h"
#include "model/words.h"
#include "runtime/bulk_array.h"
#include "runtime/in_parallel.h"

namespace qmc {
namespace {

using ams::LineFailure;
using ams::Place;
using ams::Section;

// A bone number beyond this is no bone list a game mesh could have.
constexpr double kMaxBoneNumber = 1000000;

// Takes lines into the mesh in file order: the sink of walkAmsLines that
// does everything, materials and debug lines included.
class AmsReader {
public:
    static constexpr bool kStopAtFailure = false;

    AmsReader(const std::string& path, Feedback& feedback, const AmsReadOptions& options,
              MeshArrays arrays = MeshArrays::all)
        : path_(path),
          feedback_(feedback),
          options_(options),
          all_(arrays == MeshArrays::all),
          forBones_(arrays != MeshArrays::none) {}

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
        if (text.size() < options_.splitFrom || text.empty()) {
            feedInOrder(text);
            return;
        }
        ams::Cut cut{0, 0};
        if (options_.cutAt) {
            const std::size_t at = std::min(options_.cutAt(text), text.size());
            cut.at = at == 0 ? 0 : lineStartAfter(text, at - 1);
            cut.depth = ams::depthSuggestedAt(text, cut.at);
        } else {
            cut = ams::cutNearMiddle(text);
        }
        if (cut.at == 0 || cut.at >= text.size()) {
            feedInOrder(text);
            return;
        }
        const Place guess{cut.depth, false, place_.section};
        const std::string_view second = text.substr(cut.at);
        inParallel([&] { ahead_.read(second, guess, options_.shapedLines); },
                   [&] { feedInOrder(text.substr(0, cut.at)); });
        const bool kept = place_ == guess && keep(ahead_);
        if (options_.afterCut) options_.afterCut(kept);
        if (!kept) {
            // Cut again: the second half's first place is known now.
            feed(second);
            return;
        }
        place_ = ahead_.end;
        lineNumber_ += ahead_.lines;
        feedInOrder(second.substr(ahead_.bytes));
    }

    MeshRecord finish(bool anyText) {
        if (!anyText) throw MeshError(path_, "the file is empty");
        feedback_.debugLine("Number of vertices: " + intText(said(counts_.positionVertices)));
        feedback_.debugLine("Number of polygons: " + intText(said(counts_.triangles)));
        return std::move(mesh_);
    }

    // What walkAmsLines hands over.
    bool other(Section section, int depth, std::string_view line, std::string_view word1) {
        switch (section) {
        case Section::BoneName:
            addBoneName(line, word1);
            break;
        case Section::Material:
            if (depth == 2) {
                spend(sizeof(Material), "materials", mesh_.materials.size() + 1);
                mesh_.materials.emplace_back().className = classNameOf(line);
                feedback_.debugLine("Adding Material " + intText(mesh_.numMaterials()));
            } else {
                materialKey(line, word1);
            }
            break;
        case Section::TextureTriangle:
            spend(sizeof(TextureTriangleArray), "texture triangle sets", mesh_.textureTriangleArrays.size() + 1);
            mesh_.textureTriangleArrays.emplace_back();
            break;
        case Section::TextureVertex:
            spend(sizeof(TextureVertexArray), "texture vertex sets", mesh_.textureVertexArrays.size() + 1);
            mesh_.textureVertexArrays.emplace_back();
            feedback_.debugLine("Adding TextureVertex Array " + intText(mesh_.numTextureVertexArrays()));
            break;
        default:
            break;
        }
        return true;
    }
    bool noElement(const char* failure) {
        if (failure) throw LineFailure{failure};
        return true;
    }
    bool weightList() {
        spend(sizeof(uint32_t), "weight lists", counts_.boneWeights + 1);
        ++counts_.boneWeights;
        if (forBones_) mesh_.boneWeights.addList();
        return true;
    }
    bool hasWeightList() const { return counts_.boneWeights > 0; }
    void weight(BoneWeight w) {
        if (forBones_) mesh_.boneWeights.addToLastList(w);
    }
    void normal(const Vector3& v) {
        if (all_) appendLarge(mesh_.normalVertices, v);
    }
    void position(const Vector3& v) {
        ++counts_.positionVertices;
        if (forBones_) appendLarge(mesh_.positionVertices, v);
    }
    bool hasTextureTriangleSet() const { return !mesh_.textureTriangleArrays.empty(); }
    bool hasTextureVertexSet() const { return !mesh_.textureVertexArrays.empty(); }
    void textureTriangle(const TextureTriangle& t) {
        if (all_) appendLarge(mesh_.textureTriangleArrays.back().entries, t);
    }
    void textureVertex(const TextureVertex& t) {
        if (all_) appendLarge(mesh_.textureVertexArrays.back().entries, t);
    }
    void triangle(const Triangle& t) {
        ++counts_.triangles;
        if (all_)
            appendLarge(mesh_.triangles, t);
        else
            last_ = t;
    }
    bool hasTriangle() const { return counts_.triangles > 0; }
    // The key lines that follow a triangle's first line go to it.
    Triangle& lastTriangle() { return all_ ? mesh_.triangles.back() : last_; }

    // The counts of the big arrays read, kept or not.
    MeshSummary summary(MeshRecord rest) const {
        MeshSummary s;
        s.positionVertices = said(counts_.positionVertices);
        s.triangles = said(counts_.triangles);
        s.boneWeights = said(counts_.boneWeights);
        s.rest = std::move(rest);
        return s;
    }

private:
    void feedInOrder(std::string_view text) {
        try {
            ams::walkAmsLines(text, place_, lineNumber_, *this, options_.shapedLines);
        } catch (const LineFailure& e) {
            throw MeshError(path_, "line " + std::to_string(lineNumber_) + ": " + e.what);
        }
    }

    // A half read ahead joins the mesh when what it holds goes where it
    // would have gone in order: its UV entries have a set to go to, and its
    // weight lists fit the budget (else the half is read again, in order,
    // failing where it fails).
    bool keep(ams::ReadAhead& half) {
        if (!half.textureTriangles.empty() && mesh_.textureTriangleArrays.empty()) return false;
        if (!half.textureVertices.empty() && mesh_.textureVertexArrays.empty()) return false;
        if (!budget_.spend(half.weightLists.size(), sizeof(uint32_t))) return false;
        counts_.positionVertices += half.positions.size();
        counts_.triangles += half.triangles.size();
        counts_.boneWeights += half.weightLists.size();
        if (forBones_) {
            appendAllLarge(mesh_.positionVertices, half.positions);
            takeWeightLists(half.weightLists);
        }
        if (!all_) {
            if (!half.triangles.empty()) last_ = half.triangles.back();
            return true;
        }
        appendAllLarge(mesh_.normalVertices, half.normals);
        if (!half.textureTriangles.empty())
            appendAllLarge(mesh_.textureTriangleArrays.back().entries, half.textureTriangles);
        if (!half.textureVertices.empty())
            appendAllLarge(mesh_.textureVertexArrays.back().entries, half.textureVertices);
        appendAllLarge(mesh_.triangles, half.triangles);
        return true;
    }

    void takeWeightLists(const BoneWeights& lists) {
        if (lists.empty()) return;
        mesh_.boneWeights.reserve(lists.size(), lists.allEntries().size());
        for (std::size_t i = 0; i < lists.size(); ++i) mesh_.boneWeights.addList(lists.of(i));
    }

    // The whole text after the first "=" and the blanks and tabs that follow it.
    static std::string_view valueAfterEquals(std::string_view line, bool wholeLineWithoutEquals) {
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return wholeLineWithoutEquals ? skipSeparators(line, '\t') : std::string_view{};
        return skipSeparators(line.substr(eq + 1), '\t');
    }

    // Bone names keep the numbers their entries give, so that weight lists
    // still point at the right bones after a bone was deleted.
    void addBoneName(std::string_view line, std::string_view word1) {
        const double number = parseNumber(word1);
        if (number > kMaxBoneNumber) throw LineFailure{"the bone number " + excerpt(word1) + " is larger than 1000000"};
        const int32_t n = ams::integer(line, 1);
        const std::size_t names = std::max(static_cast<std::size_t>(std::max(n, 0)), mesh_.boneNames.size()) + 1;
        if (!budget_.spend(names - mesh_.boneNames.size(), sizeof(std::string)))
            throw LineFailure{"the bone number " + excerpt(word1) + " is too large for a file of " +
                              std::to_string(inputBytes_) + " bytes"};
        // A jump is made once, at its size: growing by doubling would move
        // every empty name and touch twice the memory.
        if (n > mesh_.numBoneNames()) {
            mesh_.boneNames.reserve(names);
            mesh_.boneNames.resize(static_cast<std::size_t>(n));
        }
        mesh_.boneNames.emplace_back(valueAfterEquals(line, true));
    }

    void spend(std::size_t elementSize, const char* what, std::size_t count) {
        if (!budget_.spend(1, elementSize)) throw LineFailure{ReadBudget::tooMany(what, count, inputBytes_)};
    }

    Material& lastMaterial(std::string_view key) {
        if (mesh_.materials.empty())
            throw LineFailure{"the material key \"" + std::string(key) + "\" comes before any material"};
        return mesh_.materials.back();
    }

    static void colour(Colour& c, std::string_view line) {
        using ams::real;
        c = {real(line, 3), real(line, 4), real(line, 5), real(line, 6)};
    }

    // Keys match exactly, case included. Every key but "bumpmap" and unknown
    // ones is echoed to the debug output. A colour or a text needs a
    // material to go to; a number before any material is echoed and dropped.
    void materialKey(std::string_view line, std::string_view key) {
        using ams::integer;
        using ams::real;
        const MaterialField* f = materialFieldByKey(key);
        if (!f || f->kind == MaterialFieldKind::unkept) return;
        Material* m = mesh_.materials.empty() ? nullptr : &mesh_.materials.back();
        switch (f->kind) {
        case MaterialFieldKind::colour:
            colour(lastMaterial(key).*f->colour, line);
            break;
        case MaterialFieldKind::text:
            lastMaterial(key).*f->text = std::string(valueAfterEquals(line, false));
            break;
        case MaterialFieldKind::texture:
            lastMaterial(key).*f->text = gameTexturePath(valueAfterEquals(line, false));
            break;
        case MaterialFieldKind::whole:
        case MaterialFieldKind::length:
            if (m) m->*f->whole = integer(line, 3);
            break;
        case MaterialFieldKind::real:
            if (m) m->*f->real = real(line, 3);
            break;
        case MaterialFieldKind::unkept:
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

    const std::string& path_;
    Feedback& feedback_;
    const AmsReadOptions& options_;
    const bool all_;
    const bool forBones_;  // or all: the positions and weight lists are kept
    MeshRecord mesh_;
    // Of the big arrays, kept or not. Said as the count of a kept array is
    // (MeshRecord::count), so that the text is the same either way.
    static int32_t said(std::size_t count) { return static_cast<int32_t>(count); }
    struct {
        std::size_t positionVertices = 0;
        std::size_t triangles = 0;
        std::size_t boneWeights = 0;
    } counts_;
    Triangle last_;  // the last triangle, when triangles are not kept
    ReadBudget budget_;
    std::size_t inputBytes_ = 0;
    std::size_t lineNumber_ = 0;
    Place place_;
    ams::ReadAhead ahead_;
};

// The usual cut of the work, unless the caller's cores are busy already.
AmsReadOptions optionsFor(const Feedback& feedback) {
    AmsReadOptions options;
    if (!feedback.maySplitWork()) {
        options.splitFrom = SIZE_MAX;
        options.readAhead = false;
    }
    return options;
}

MeshSummary readText(std::string_view text, const std::string& path, Feedback& feedback, const AmsReadOptions& options,
                     MeshArrays arrays) {
    AmsReader reader(path, feedback, options, arrays);
    reader.setInputSize(text.size());
    reader.begin();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t block = std::clamp<std::size_t>(options.blockSize, 1, text.size() - at);
        const std::size_t end = lineStartAfter(text, at + block - 1);
        reader.feed(text.substr(at, end - at));
        at = end;
    }
    return reader.summary(reader.finish(!text.empty()));
}

MeshSummary readFile(const std::string& path, Feedback& feedback, const AmsReadOptions& options, MeshArrays arrays) {
    AmsReader reader(path, feedback, options, arrays);
    reader.begin();
    ChunkedLines in(path, options.blockSize, feedback.progress(), options.readAhead);
    reader.setInputSize(in.fileSize());
    std::string_view chunk;
    bool any = false;
    while (in.next(chunk)) {
        any = true;
        reader.feed(chunk);
    }
    return reader.summary(reader.finish(any));
}

}  // namespace

MeshRecord readAMSText(std::string_view text, const std::string& path, Feedback& feedback) {
    return readAMSText(text, path, feedback, optionsFor(feedback));
}

MeshRecord readAMSText(std::string_view text, const std::string& path, Feedback& feedback,
                       const AmsReadOptions& options, MeshArrays arrays) {
    return readText(text, path, feedback, options, arrays).rest;
}

MeshSummary summarizeAMSText(std::string_view text, const std::string& path, Feedback& feedback,
                             const AmsReadOptions& options) {
    return readText(text, path, feedback, options, MeshArrays::none);
}

MeshRecord readAMS(const std::string& path, Feedback& feedback) {
    return readAMS(path, feedback, optionsFor(feedback));
}

MeshRecord readAMS(const std::string& path, Feedback& feedback, const AmsReadOptions& options, MeshArrays arrays) {
    return readFile(path, feedback, options, arrays).rest;
}

MeshRecord readAMS(const std::string& path, Feedback& feedback, MeshArrays arrays) {
    return readFile(path, feedback, optionsFor(feedback), arrays).rest;
}

MeshSummary summarizeAMS(const std::string& path, Feedback& feedback) {
    return summarizeAMS(path, feedback, optionsFor(feedback));
}

MeshSummary summarizeAMS(const std::string& path, Feedback& feedback, const AmsReadOptions& options) {
    return readFile(path, feedback, options, MeshArrays::none);
}

}  // namespace qmc
