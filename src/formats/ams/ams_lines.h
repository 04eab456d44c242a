// What each line of the game mesh text means, given where it stands, for
// the two ways the reader takes lines: into the mesh in file order, and
// ahead of time into arrays of their own (the second half of a block, read
// while the first half is). Both walk the lines with walkAmsLines, so a line
// means the same on either way; a sink only decides where the result goes.
//
// The text form is a tree of brace blocks: the mesh at depth 0, sections at
// depth 1, their entries at depth 2, entries of lists inside sections at
// depth 3. Entry numbers in the file are not trusted (except bone numbers,
// which weight lists refer to): everything is numbered by its order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/ams/ams_line_shapes.h"
#include "formats/common/line_cursor.h"
#include "model/mesh_error.h"
#include "model/mesh_record.h"
#include "model/number_parse.h"
#include "model/words.h"

namespace qmc::ams {

enum class Section : uint8_t {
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

Section sectionOf(std::string_view word);

// Where the reader stands between two lines. Two readings that stand at the
// same place read the lines that follow alike.
struct Place {
    int depth = 0;
    bool pendingIncrease = false;  // the line before opened a block
    Section section = Section::None;
    friend bool operator==(const Place&, const Place&) = default;
};

// A line that cannot be read; the reader adds the file and the line number.
struct LineFailure {
    std::string what;
};

inline float real(std::string_view w) {
    const auto v = parseFloat32(w);
    if (!v) throw LineFailure{"the number " + excerpt(w) + " is too large"};
    return *v;
}

inline int32_t integer(std::string_view w) {
    const auto v = parseInt32(w);
    if (!v) throw LineFailure{"the whole number " + excerpt(w) + " is out of range"};
    return *v;
}

inline float real(std::string_view line, int word) { return real(getWord(line, word)); }
inline int32_t integer(std::string_view line, int word) { return integer(getWord(line, word)); }

// Entry lines are "number = values": the values start at word 3.
inline Words values(std::string_view line) {
    Words words(line);
    words.next();
    words.next();
    return words;
}

inline Vector3 vector(std::string_view line) {
    Words w = values(line);
    const float x = real(w.next());
    const float y = real(w.next());
    return {x, y, real(w.next())};
}

inline std::array<int32_t, 3> triple(std::string_view line) {
    Words w = values(line);
    const int32_t a = integer(w.next());
    const int32_t b = integer(w.next());
    return {a, b, integer(w.next())};
}

template <class Sink>
bool triangleKey(Sink& sink, std::string_view line, std::string_view key) {
    if (key == "materialNr") {
        Triangle t;
        t.materialNr = integer(line, 3);
        sink.triangle(t);
    } else if (key == "positionVertexNr") {
        if (!sink.hasTriangle()) return sink.noElement("\"positionVertexNr\" comes before any \"materialNr\"");
        sink.lastTriangle().positionVertexNr = triple(line);
    } else if (key == "normalVertexNr") {
        if (!sink.hasTriangle()) return sink.noElement("\"normalVertexNr\" comes before any \"materialNr\"");
        // The writer leaves the values out for a triangle without normals.
        const bool none = getWord(line, 3).empty();
        sink.lastTriangle().normalVertexNr = none ? std::array<int32_t, 3>{-1, -1, -1} : triple(line);
    } else if (key == "smoothingGroup") {
        if (!sink.hasTriangle()) return sink.noElement(nullptr);
        sink.lastTriangle().smoothingGroup = integer(line, 3);
    }
    return true;
}

// One line's effect. A sink takes the dense entries (vertices, triangles,
// weights) and says whether there is an element for a key line to change;
// everything else (bone names, materials, new UV sets) goes to
// sink.other(), which may decline. Returns false when the sink declined:
// nothing of the line has been taken then.
template <class Sink>
bool applyLine(Sink& sink, Section section, int depth, bool content, std::string_view line, std::string_view word1) {
    switch (section) {
    case Section::None:
        return true;
    case Section::BoneName:
        if (content && depth == 2) return sink.other(section, depth, line, word1);
        return true;
    case Section::BoneWeight:
        if (!content) return true;
        if (depth == 2) return sink.weightList();
        if (depth == 3) {
            if (!sink.hasWeightList()) return sink.noElement("a bone weight comes before any weight list");
            const int32_t bone = integer(line, 3);
            sink.weight({bone, real(line, 4)});
        }
        return true;
    case Section::Material:
        if (content && (depth == 2 || depth == 3)) return sink.other(section, depth, line, word1);
        return true;
    case Section::NormalVertex:
        if (content && depth == 2) sink.normal(vector(line));
        return true;
    case Section::PositionVertex:
        if (depth == 2) sink.position(vector(line));
        return true;
    case Section::TextureTriangle:
        if (depth == 2 && content) return sink.other(section, depth, line, word1);
        if (depth == 3 && sink.hasTextureTriangleSet()) sink.textureTriangle({triple(line)});
        return true;
    case Section::TextureVertex:
        if (depth == 2 && content) return sink.other(section, depth, line, word1);
        if (depth == 3 && sink.hasTextureVertexSet()) {
            const float u = real(line, 3);
            sink.textureVertex({u, real(line, 4), 0});
        }
        return true;
    case Section::Triangle:
        return depth == 3 ? triangleKey(sink, line, word1) : true;
    }
    return true;
}

template <class Sink>
bool takeShapedTriangleKey(Sink& sink, ShapedLine& s) {
    switch (s.first()) {
    case 'm': {
        Triangle t;
        if (!(s.literal("materialNr = ") && s.integer(t.materialNr) && s.atEnd())) return false;
        sink.triangle(t);
        return true;
    }
    case 'n': {
        if (!sink.hasTriangle() || !s.literal("normalVertexNr = ")) return false;
        // The writer leaves the values out for a triangle without normals.
        std::array<int32_t, 3> n{-1, -1, -1};
        if (!s.atEnd() && !(s.triple(n) && s.atEnd())) return false;
        sink.lastTriangle().normalVertexNr = n;
        return true;
    }
    case 'p': {
        std::array<int32_t, 3> p;
        if (!sink.hasTriangle() || !(s.literal("positionVertexNr = ") && s.triple(p) && s.atEnd())) return false;
        sink.lastTriangle().positionVertexNr = p;
        return true;
    }
    case 's': {
        int32_t group;
        if (!sink.hasTriangle() || !(s.literal("smoothingGroup = ") && s.integer(group) && s.atEnd())) return false;
        sink.lastTriangle().smoothingGroup = group;
        return true;
    }
    default:
        return false;
    }
}

// Takes a content line at depth in section when it has its section's usual
// shape; false, with nothing taken, otherwise. Lines of these shapes never
// move the reader's place.
template <class Sink>
bool takeShapedLine(Sink& sink, Section section, int depth, ShapedLine& s) {
    switch (section) {
    case Section::PositionVertex:
    case Section::NormalVertex: {
        Vector3 v;
        if (depth != 2 || !(s.entryHead() && s.vector(v) && s.atEnd())) return false;
        if (section == Section::PositionVertex)
            sink.position(v);
        else
            sink.normal(v);
        return true;
    }
    case Section::Triangle:
        return depth == 3 && takeShapedTriangleKey(sink, s);
    case Section::TextureTriangle: {
        TextureTriangle t;
        if (depth != 3 || !sink.hasTextureTriangleSet() || !(s.entryHead() && s.triple(t.textureVertexNr) && s.atEnd()))
            return false;
        sink.textureTriangle(t);
        return true;
    }
    case Section::TextureVertex: {
        TextureVertex t{0, 0, 0};
        if (depth != 3 || !sink.hasTextureVertexSet() ||
            !(s.entryHead() && s.real(t.u) && s.blank() && s.real(t.v) && s.atEnd()))
            return false;
        sink.textureVertex(t);
        return true;
    }
    case Section::BoneWeight: {
        BoneWeight w;
        if (depth != 3 || !sink.hasWeightList() ||
            !(s.entryHead() && s.integer(w.boneNr) && s.blank() && s.real(w.weight) && s.atEnd()))
            return false;
        sink.weight(w);
        return true;
    }
    default:
        return false;
    }
}

// The lines around the triangles and the weights that only move the place:
// "{", "}" and a triangle's heading (its number). Takes such a line at
// depth 2 or more and returns where it ends; nullptr for any other line.
inline const char* takeBareLine(Place& place, const char* p, const char* end) {
    if (place.section != Section::Triangle && place.section != Section::BoneWeight) return nullptr;
    auto endsAt = [end](const char* q) { return q == end || *q == '\n' || *q == '\r'; };
    if (*p == '{' && endsAt(p + 1)) {
        place.pendingIncrease = true;
        return p + 1;
    }
    if (*p == '}' && endsAt(p + 1)) {
        --place.depth;
        return p + 1;
    }
    if (place.section == Section::BoneWeight) return nullptr;  // its headings open weight lists
    const char* q = p;
    while (q != end && isAsciiDigit(*q)) ++q;
    return q != p && endsAt(q) ? q : nullptr;
}

// Takes the lines of text in turn from place on, counting them in
// lineNumber. Stops before the first line the sink declines, or (when
// Sink::kStopAtFailure) that fails: place and lineNumber are then those
// before it. Returns the bytes of text taken. Without shapes every line
// goes the general way, which tests compare the shaped lines with.
template <class Sink>
std::size_t walkAmsLines(std::string_view text, Place& place, std::size_t& lineNumber, Sink& sink, bool shapes = true) {
    const char* const end = text.data() + text.size();
    for (const char* p = text.data(); p != end;) {
        const Place before = place;
        const char* start = p;
        ++lineNumber;
        while (p != end && (*p == ' ' || *p == '\t')) ++p;
        if (place.pendingIncrease) {
            ++place.depth;
            place.pendingIncrease = false;
        }
        if (p == end || *p == '\n' || *p == '\r') {
            p = pastLineEnd(p, end);
            continue;
        }
        if (shapes && place.depth >= 2) {
            ShapedLine shaped(p, end);
            if (takeShapedLine(sink, place.section, place.depth, shaped)) {
                p = pastLineEnd(shaped.position(), end);
                continue;
            }
            if (const char* stop = takeBareLine(place, p, end)) {
                p = pastLineEnd(stop, end);
                continue;
            }
        }
        const char* stop = findLineEnd(p, end);
        const std::string_view line(p, static_cast<std::size_t>(stop - p));
        p = pastLineEnd(stop, end);
        const std::string_view word1 = firstWord(line);
        bool content = true;
        if (const Section s = sectionOf(word1); s != Section::None) {
            place.section = s;
        } else if (word1 == "{") {
            place.pendingIncrease = true;
            content = false;
        } else if (word1 == "}") {
            --place.depth;
            content = false;
        } else if (place.depth == 1) {
            // An unknown section: its entries belong to no known section.
            place.section = Section::None;
        }
        bool taken;
        if constexpr (Sink::kStopAtFailure) {
            try {
                taken = applyLine(sink, place.section, place.depth, content, line, word1);
            } catch (const LineFailure&) {
                taken = false;
            }
        } else {
            taken = applyLine(sink, place.section, place.depth, content, line, word1);
        }
        if (!taken) {
            place = before;
            --lineNumber;
            return static_cast<std::size_t>(start - text.data());
        }
    }
    return text.size();
}

}  // namespace qmc::ams
