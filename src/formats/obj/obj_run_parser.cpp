/*
 * Parses a run of whole OBJ lines into the arrays of an ObjRunTarget. parseObjRun builds a
 * RunParser, which walks the lines, dispatches each one on its first word, and writes positions,
 * texture vertices, normals and fan triangles into the next free slot of each array, counting as
 * it goes in run.made. Material and library lines are not applied; they are kept as events. Any
 * failure inside the walk is thrown and caught once in parse, so the run stops at the first one
 * and keeps the counts of what it has already made.
 */
#include "formats/obj/obj_run_parser.h"

#include <cstdint>

#include "formats/common/file_bytes.h"
#include "formats/obj/obj_words.h"
#include "model/mesh_error.h"
#include "model/number_parse.h"
#include "model/words.h"

namespace qmc {
namespace {

// Marks a missing element number: an absent or 0 part of a corner, or a relative number that falls
// outside the elements made so far.
constexpr int32_t kNone = -1;

// Thrown inside the run's walk only; becomes run.failure or run.overflow.
struct RunFailure {
    std::string what;
};
// Thrown by claim when an array's room from the counting pass is used up.
struct RoomExhausted {};

// Element numbers of one face corner: position, texture vertex, normal.
struct Corner {
    int32_t number[3] = {kNone, kNone, kNone};
};

class RunParser {
public:
    RunParser(const ObjRunTarget& target, ObjRun& run) : to_(target), run_(run) {}

    void parse(std::string_view text) {
        LineCursor lines(text);
        std::string_view line;
        try {
            while (lines.next(line)) {
                ++run_.lines;
                // The count is raised before handling, so a failure thrown from handle is reported
                // at this 1-based line of the run.
                handle(skipSeparators(line));
            }
        } catch (const RunFailure& f) {
            run_.failure.emplace(run_.lines, f.what);
        } catch (const RoomExhausted&) {
            run_.overflow = true;
        }
    }

private:
    // Takes the next slot of one array. Because made is raised before the write, the element goes
    // at made - 1. Text that makes more than was counted stops here instead of writing past its
    // room.
    static void claim(std::size_t& made, std::size_t room) {
        if (made == room) throw RoomExhausted{};
        ++made;
    }

    void handle(std::string_view line) {
        Words words(line);
        const std::string_view keyword = words.next();
        // Only "f" or "F" passes, because OR-ing 0x20 lowers an upper-case ASCII letter and leaves
        // "f" as it is.
        if (keyword.size() == 1 && (keyword[0] | 0x20) == 'f') {
            face(words);
        } else if (equalsLower(keyword, "v")) {
            // The numbers are parsed before the slot is claimed, so a bad number leaves the count
            // unchanged.
            const Vector3 v = vector(words);
            claim(run_.made.positions, to_.room.positions);
            to_.positions[run_.made.positions - 1] = v;
        } else if (equalsLower(keyword, "vt")) {
            // v is kept in the game's orientation, the reverse of OBJ's.
            const float u = real(words.next());
            const float v = real(words.next());
            claim(run_.made.textureVertices, to_.room.textureVertices);
            to_.textureVertices[run_.made.textureVertices - 1] = {u, -v, 0};
        } else if (equalsLower(keyword, "vn")) {
            const Vector3 n = vector(words);
            claim(run_.made.normals, to_.room.normals);
            to_.normals[run_.made.normals - 1] = n;
        } else if (equalsLower(keyword, "usemtl")) {
            // Not applied here. The reader later places the event among the triangles by
            // trianglesBefore, in file order.
            run_.events.push_back({run_.made.triangles, false, std::string(restAfterKeyword(line))});
        } else if (equalsLower(keyword, "mtllib")) {
            run_.events.push_back({run_.made.triangles, true, std::string(restAfterKeyword(line))});
        }
    }

    float real(std::string_view w) const {
        const auto v = parseFloat32(w);
        if (!v) throw RunFailure{"the number " + excerpt(w) + " is too large"};
        return *v;
    }

    Vector3 vector(Words& words) const {
        const float x = real(words.next());
        const float y = real(words.next());
        return {x, y, real(words.next())};
    }

    // n > 0 is element n; 0 or an empty part is none; n < 0 counts back from
    // the elements of this kind the file has made so far.
    int32_t index(const char* p, const char* end, std::size_t madeSoFar) const {
        if (p == end) return kNone;
        // Plain element numbers are by far the most common: no parser needed.
        if (end - p <= 9) {
            int32_t n = 0;
            const char* q = p;
            while (q != end && static_cast<unsigned char>(*q - '0') < 10) n = n * 10 + (*q++ - '0');
            if (q == end) return n > 0 ? n - 1 : kNone;
        }
        const std::string_view part(p, static_cast<std::size_t>(end - p));
        const auto n = parseInt32(part);
        if (!n) throw RunFailure{"the face number " + excerpt(part) + " is out of range"};
        if (*n >= 0) return *n > 0 ? *n - 1 : kNone;
        // With 5 elements made so far, -1 gives 4 (the last one), while -6 gives -1 and becomes
        // kNone.
        const int64_t counted = static_cast<int64_t>(madeSoFar) + *n;
        return counted < 0 || counted > INT32_MAX ? kNone : static_cast<int32_t>(counted);
    }

    // "p", "p/t", "p//n", "p/t/n"; parts after a third "/" are ignored.
    Corner corner(std::string_view token) const {
        const std::size_t made[3] = {to_.before.positions + run_.made.positions,
                                     to_.before.textureVertices + run_.made.textureVertices,
                                     to_.before.normals + run_.made.normals};
        Corner c;
        const char* p = token.data();
        const char* end = p + token.size();
        // For "7//3", the first slash ends 7 (giving 6), the empty part between the slashes gives
        // kNone, and 3 gives 2.
        for (int i = 0; i < 3; ++i) {
            const char* slash = p;
            while (slash != end && *slash != '/') ++slash;
            c.number[i] = index(p, slash, made[i]);
            if (slash == end) break;
            p = slash + 1;
        }
        return c;
    }

    // A polygon becomes a fan of triangles around its first corner.
    void face(Words& words) {
        Corner first, previous;
        int corners = 0;
        // For the corners 1 2 3 4 this makes (1,2,3) and then (1,3,4). A face with fewer than
        // three corners makes no triangle.
        for (std::string_view token = words.next(); !token.empty(); token = words.next()) {
            const Corner c = corner(token);
            if (corners >= 2) triangle(first, previous, c);
            if (corners == 0) first = c;
            if (corners < 2) ++corners;
            previous = c;
        }
    }

    void triangle(const Corner& a, const Corner& b, const Corner& c) {
        claim(run_.made.triangles, to_.room.triangles);
        const std::size_t at = run_.made.triangles - 1;
        Triangle& t = to_.triangles[at];
        // The triangle and its texture triangle share one slot number, so the two arrays stay in
        // step.
        TextureTriangle& uv = to_.textureTriangles[at];
        const Corner* corners[3] = {&a, &b, &c};
        for (int i = 0; i < 3; ++i) {
            t.positionVertexNr[i] = corners[i]->number[0];
            uv.textureVertexNr[i] = corners[i]->number[1];
            t.normalVertexNr[i] = corners[i]->number[2];
        }
    }

    const ObjRunTarget& to_;
    ObjRun& run_;
};

}  // namespace

ObjRun parseObjRun(std::string_view text, const ObjRunTarget& target) {
    ObjRun run;
    RunParser(target, run).parse(text);
    return run;
}

}  // namespace qmc
