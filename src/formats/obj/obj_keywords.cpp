#include "formats/obj/obj_keywords.h"

#include <array>
#include <cstdint>

#include "formats/common/line_cursor.h"
#include "formats/obj/obj_line_shapes.h"
#include "model/mesh_error.h"
#include "model/number_parse.h"
#include "model/words.h"
#include "runtime/ascii.h"

namespace qmc {
namespace {

constexpr int32_t kNone = -1;

struct KeywordName {
    std::string_view lower;
    ObjKeyword keyword;
};

// Most lines of a big file are "v" and "f" lines: they come first.
constexpr std::array<KeywordName, 6> kKeywords{{
    {"v", ObjKeyword::position},
    {"f", ObjKeyword::face},
    {"vt", ObjKeyword::textureVertex},
    {"vn", ObjKeyword::normal},
    {"usemtl", ObjKeyword::useMaterial},
    {"mtllib", ObjKeyword::materialLibrary},
}};

using obj::isBlank;

// Claims the next element of a kind: false when the run's room is used up.
bool claim(ObjElement kind, const ObjRunTarget& to, ObjRun& run) {
    std::size_t& made = run.made[kind];
    if (made == to.room[kind]) {
        run.overflow = true;
        return false;
    }
    ++made;
    return true;
}

float real(std::string_view word, const ObjRunTarget& to) {
    const auto v = parseFloat32(word);
    if (!v) throw MeshError(to.path, "the number " + excerpt(word) + " is too large");
    return *v;
}

Vector3 vector(std::string_view rest, const ObjRunTarget& to) {
    Words words(rest);
    const float x = real(words.next(), to);
    const float y = real(words.next(), to);
    return {x, y, real(words.next(), to)};
}

// Where the values of a "v", "vt" or "vn" line go, whichever way they were read.
template <class Array>
void put(const Array& array, const typename Array::Element& e, const ObjRunTarget& to, ObjRun& run) {
    if (claim(Array::kind, to, run)) array[run.made[Array::kind] - 1] = e;
}

void putPosition(const Vector3& v, const ObjRunTarget& to, ObjRun& run) { put(to.positions, v, to, run); }

// v is kept in the game's orientation, the reverse of OBJ's.
void putTextureVertex(float u, float v, const ObjRunTarget& to, ObjRun& run) {
    put(to.textureVertices, {u, -v, 0}, to, run);
}

void putNormal(const Vector3& n, const ObjRunTarget& to, ObjRun& run) { put(to.normals, n, to, run); }

void position(std::string_view rest, const ObjRunTarget& to, ObjRun& run) { putPosition(vector(rest, to), to, run); }

void textureVertex(std::string_view rest, const ObjRunTarget& to, ObjRun& run) {
    Words words(rest);
    const float u = real(words.next(), to);
    putTextureVertex(u, real(words.next(), to), to, run);
}

void normal(std::string_view rest, const ObjRunTarget& to, ObjRun& run) { putNormal(vector(rest, to), to, run); }

// Element numbers of one face corner: position, texture vertex, normal.
struct Corner {
    int32_t number[3] = {kNone, kNone, kNone};
};

// n > 0 is element n; 0 or an empty part is none; n < 0 counts back from
// the elements of this kind the file has made so far.
int32_t index(const char* p, const char* end, std::size_t madeSoFar, const ObjRunTarget& to) {
    if (p == end) return kNone;
    const std::string_view part(p, static_cast<std::size_t>(end - p));
    // Plain element numbers are by far the most common: no parser needed.
    if (const int32_t n = plainDigits(part); n >= 0) return n > 0 ? n - 1 : kNone;
    const auto n = parseInt32(part);
    if (!n) throw MeshError(to.path, "the face number " + excerpt(part) + " is out of range");
    if (*n >= 0) return *n > 0 ? *n - 1 : kNone;
    const int64_t counted = static_cast<int64_t>(madeSoFar) + *n;
    return counted < 0 || counted > INT32_MAX ? kNone : static_cast<int32_t>(counted);
}

// "p", "p/t", "p//n", "p/t/n"; parts after a third "/" are ignored.
Corner corner(std::string_view token, const ObjRunTarget& to, const ObjRun& run) {
    constexpr ObjElement kinds[3] = {ObjElement::position, ObjElement::textureVertex, ObjElement::normal};
    std::size_t made[3];
    for (int i = 0; i < 3; ++i) made[i] = to.before[kinds[i]] + run.made[kinds[i]];
    Corner c;
    const char* p = token.data();
    const char* end = p + token.size();
    for (int i = 0; i < 3; ++i) {
        const char* slash = p;
        while (slash != end && *slash != '/') ++slash;
        c.number[i] = index(p, slash, made[i], to);
        if (slash == end) break;
        p = slash + 1;
    }
    return c;
}

void triangle(const Corner& a, const Corner& b, const Corner& c, const ObjRunTarget& to, ObjRun& run) {
    if (!claim(ObjElement::triangle, to, run)) return;
    const std::size_t at = run.made[ObjElement::triangle] - 1;
    Triangle& t = to.triangles[at];
    TextureTriangle& uv = to.textureTriangles[at];
    const Corner* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        t.positionVertexNr[i] = corners[i]->number[0];
        uv.textureVertexNr[i] = corners[i]->number[1];
        t.normalVertexNr[i] = corners[i]->number[2];
    }
}

// A polygon becomes a fan of triangles around its first corner.
class Fan {
public:
    void add(const Corner& c, const ObjRunTarget& to, ObjRun& run) {
        if (corners_ >= 2) triangle(first_, previous_, c, to, run);
        if (corners_ == 0) first_ = c;
        if (corners_ < 2) ++corners_;
        previous_ = c;
    }

private:
    Corner first_, previous_;
    int corners_ = 0;
};

void face(std::string_view rest, const ObjRunTarget& to, ObjRun& run) {
    Words words(rest);
    Fan fan;
    for (std::string_view token = words.next(); !token.empty() && !run.overflow; token = words.next())
        fan.add(corner(token, to, run), to, run);
}

// A face line of the usual shape, its corners read as the walk goes. A
// corner of another shape sends the whole line the general way: the
// triangles claimed before it are given back, so that it claims them again.
const char* shapedFace(const char* p, const char* end, const ObjRunTarget& to, ObjRun& run) {
    const std::size_t claimed = run.made[ObjElement::triangle];
    Fan fan;
    for (p = obj::skipBlanks(p, end); !obj::endsLine(p, end) && !run.overflow; p = obj::skipBlanks(p, end)) {
        Corner c;
        if (!obj::corner(p, end, c.number)) {
            run.made[ObjElement::triangle] = claimed;
            return nullptr;
        }
        fan.add(c, to, run);
    }
    return p;
}

// A "v", "vt" or "vn" line of plain numbers; words after the numbers, as
// the general way, are ignored.
template <std::size_t N>
const char* shapedReals(const char* p, const char* end, float (&values)[N]) {
    for (float& v : values)
        if (!obj::real(p, end, v)) return nullptr;
    return findLineEnd(p, end);
}

// Names may hold inner blanks: the whole rest of the line, trimmed.
void event(std::string_view rest, bool library, ObjRun& run) {
    run.events.push_back({run.made[ObjElement::triangle], library, std::string(trimBlanks(rest))});
}

}  // namespace

ObjLine classifyObjLine(std::string_view line) {
    const char* p = line.data();
    const char* end = p + line.size();
    while (p != end && isBlank(*p)) ++p;
    const char* keyword = p;
    while (p != end && !isBlank(*p)) ++p;
    const std::string_view word(keyword, static_cast<std::size_t>(p - keyword));
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    for (const KeywordName& k : kKeywords)
        if (equalsLower(word, k.lower)) return {k.keyword, rest};
    return {ObjKeyword::ignored, rest};
}

void countObjLine(const ObjLine& line, ObjCounts& counts) {
    switch (line.keyword) {
    case ObjKeyword::position:
        ++counts[ObjElement::position];
        return;
    case ObjKeyword::textureVertex:
        ++counts[ObjElement::textureVertex];
        return;
    case ObjKeyword::normal:
        ++counts[ObjElement::normal];
        return;
    case ObjKeyword::face:
        if (const std::size_t corners = countWords(line.rest); corners > 2) counts[ObjElement::triangle] += corners - 2;
        return;
    case ObjKeyword::ignored:
    case ObjKeyword::useMaterial:
    case ObjKeyword::materialLibrary:
        return;
    }
}

void parseObjLine(const ObjLine& line, const ObjRunTarget& target, ObjRun& run) {
    switch (line.keyword) {
    case ObjKeyword::position:
        return position(line.rest, target, run);
    case ObjKeyword::textureVertex:
        return textureVertex(line.rest, target, run);
    case ObjKeyword::normal:
        return normal(line.rest, target, run);
    case ObjKeyword::face:
        return face(line.rest, target, run);
    case ObjKeyword::useMaterial:
        return event(line.rest, false, run);
    case ObjKeyword::materialLibrary:
        return event(line.rest, true, run);
    case ObjKeyword::ignored:
        return;
    }
}

const char* countShapedObjLine(const char* p, const char* end, ObjCounts& counts) {
    switch (obj::shapedKeyword(p, end)) {
    case ObjKeyword::position:
        ++counts[ObjElement::position];
        return findLineEnd(p, end);
    case ObjKeyword::textureVertex:
        ++counts[ObjElement::textureVertex];
        return findLineEnd(p, end);
    case ObjKeyword::normal:
        ++counts[ObjElement::normal];
        return findLineEnd(p, end);
    case ObjKeyword::face: {
        std::size_t corners = 0;
        p = obj::countWordsToLineEnd(p, end, corners);
        if (corners > 2) counts[ObjElement::triangle] += corners - 2;
        return p;
    }
    default:
        return nullptr;
    }
}

const char* takeShapedObjLine(const char* p, const char* end, const ObjRunTarget& to, ObjRun& run) {
    float v[3];
    const char* stop = nullptr;
    switch (obj::shapedKeyword(p, end)) {
    case ObjKeyword::position:
        if ((stop = shapedReals(p, end, v))) putPosition({v[0], v[1], v[2]}, to, run);
        return stop;
    case ObjKeyword::normal:
        if ((stop = shapedReals(p, end, v))) putNormal({v[0], v[1], v[2]}, to, run);
        return stop;
    case ObjKeyword::textureVertex: {
        float uv[2];
        if ((stop = shapedReals(p, end, uv))) putTextureVertex(uv[0], uv[1], to, run);
        return stop;
    }
    case ObjKeyword::face:
        return shapedFace(p, end, to, run);
    default:
        return nullptr;
    }
}

}  // namespace qmc
