/*
 * Parses one run of whole OBJ lines into an ObjPiece without knowing any earlier lines. parse
 * walks the lines, counting each in piece.lines, and handle picks by keyword. v, vt and vn lines
 * append elements, f lines append fan triangles, and usemtl and mtllib lines become events stamped
 * with the piece's triangle count. A negative face number leaves kNone in the triangle and adds a
 * fixup for the reader to settle. The first out-of-range number throws PieceFailure, which ends
 * the walk and is kept in piece.failure. Everything parsed before that line stays in the piece.
 */
#include "formats/obj/obj_chunk_parser.h"

#include <climits>

#include "formats/common/file_bytes.h"
#include "formats/obj/obj_words.h"
#include "model/mesh_error.h"
#include "model/number_parse.h"
#include "model/words.h"

namespace qmc {
namespace {

// Marks a corner part with no element: an empty part, a 0, or a negative number that a fixup
// settles later.
constexpr int32_t kNone = -1;

// Thrown inside the piece's walk only; becomes piece.failure.
struct PieceFailure {
    std::string what;
};

struct Corner {
    int32_t number[3] = {kNone, kNone, kNone};  // position, texture, normal
    int64_t relative[3] = {0, 0, 0};            // non-zero: counted back, see ObjPiece::Fixup
};

class PieceParser {
public:
    explicit PieceParser(ObjPiece& piece) : piece_(piece) {}

    void parse(std::string_view text) {
        LineCursor lines(text);
        std::string_view line;
        try {
            while (lines.next(line)) {
                ++piece_.lines;
                handle(skipSeparators(line));
            }
        } catch (const PieceFailure& f) {
            // piece_.lines already counts the failing line, so the line number is counted from 1
            // within the piece; no later line is read.
            piece_.failure.emplace(piece_.lines, f.what);
        }
    }

private:
    void handle(std::string_view line) {
        Words words(line);
        const std::string_view keyword = words.next();
        if (equalsLower(keyword, "v")) {
            piece_.positions.push_back(vector(words));
        } else if (equalsLower(keyword, "vt")) {
            // v is kept in the game's orientation, the reverse of OBJ's.
            const float u = real(words.next());
            const float v = real(words.next());
            piece_.textureVertices.push_back({u, -v, 0});
        } else if (equalsLower(keyword, "vn")) {
            piece_.normals.push_back(vector(words));
        } else if (equalsLower(keyword, "f")) {
            face(words);
        } else if (equalsLower(keyword, "usemtl")) {
            // Stamped with the triangles so far, so the material applies from the next face of
            // this piece on.
            piece_.events.push_back({piece_.triangles.size(), false, std::string(restAfterKeyword(line))});
        } else if (equalsLower(keyword, "mtllib")) {
            piece_.events.push_back({piece_.triangles.size(), true, std::string(restAfterKeyword(line))});
        }
    }

    float real(std::string_view w) const {
        const auto v = parseFloat32(w);
        if (!v) throw PieceFailure{"the number " + excerpt(w) + " is too large"};
        return *v;
    }

    Vector3 vector(Words& words) const {
        const float x = real(words.next());
        const float y = real(words.next());
        return {x, y, real(words.next())};
    }

    // n > 0 is element n; 0 or an empty part is none; n < 0 counts back from
    // the elements read so far (settled by the reader, see ObjPiece::Fixup).
    void index(std::string_view part, std::size_t readInPiece, int32_t& number, int64_t& relative) const {
        number = kNone;
        relative = 0;
        if (part.empty()) return;
        // Plain element numbers are by far the most common: no parser needed.
        if (part.size() <= 9) {
            int32_t n = 0;
            std::size_t i = 0;
            while (i < part.size() && part[i] >= '0' && part[i] <= '9') n = n * 10 + (part[i++] - '0');
            if (i == part.size()) {
                // Element numbers count from 1, so "12" becomes 11, and "0" means none.
                number = n > 0 ? n - 1 : kNone;
                return;
            }
        }
        const auto n = parseInt32(part);
        if (!n) throw PieceFailure{"the face number " + excerpt(part) + " is out of range"};
        if (*n > 0) number = *n - 1;
        // Example: with 5 positions read in this piece, "-2" gives 3. "-7" gives -2, which reaches
        // before the piece, for the reader to add its earlier count to.
        if (*n < 0) relative = static_cast<int64_t>(readInPiece) + *n;
        // 0 means "no fixup" in Corner and face, so a count back to exactly the piece's start is
        // flagged with INT64_MIN and turned back into 0 in face.
        if (*n < 0 && relative == 0) relative = INT64_MIN;  // counts back to exactly the piece's start
    }

    // "p", "p/t", "p//n", "p/t/n"; parts after a third "/" are ignored.
    Corner corner(std::string_view token) const {
        std::string_view parts[3];
        const char* p = token.data();
        const char* end = p + token.size();
        // At most three parts are cut. Parts not reached stay empty and give kNone.
        for (int i = 0; i < 3; ++i) {
            const char* slash = p;
            while (slash != end && *slash != '/') ++slash;
            parts[i] = std::string_view(p, static_cast<std::size_t>(slash - p));
            if (slash == end) break;
            p = slash + 1;
        }
        Corner c;
        // Sizes as they are at this face line, so a negative number counts back from the elements
        // before it, including those of this piece.
        index(parts[0], piece_.positions.size(), c.number[0], c.relative[0]);
        index(parts[1], piece_.textureVertices.size(), c.number[1], c.relative[1]);
        index(parts[2], piece_.normals.size(), c.number[2], c.relative[2]);
        return c;
    }

    // A polygon becomes a fan of triangles around its first corner.
    void face(Words& words) {
        corners_.clear();
        for (std::string_view token = words.next(); !token.empty(); token = words.next()) corners_.push_back(corner(token));
        // n corners make n - 2 triangles, and fewer than three make none. Example: four corners
        // give (0,1,2) and (0,2,3).
        for (std::size_t k = 1; k + 1 < corners_.size(); ++k) {
            const Corner* c[3] = {&corners_[0], &corners_[k], &corners_[k + 1]};
            Triangle t;
            TextureTriangle uv;
            for (int i = 0; i < 3; ++i) {
                t.positionVertexNr[i] = c[i]->number[0];
                uv.textureVertexNr[i] = c[i]->number[1];
                t.normalVertexNr[i] = c[i]->number[2];
                // field is kind * 3 + corner, as in ObjPiece::Fixup. The normal of the third
                // corner is 2 * 3 + 2 = 8.
                for (int kind = 0; kind < 3; ++kind)
                    if (c[i]->relative[kind] != 0)
                        piece_.fixups.push_back({piece_.triangles.size(), static_cast<uint8_t>(kind * 3 + i),
                                                 c[i]->relative[kind] == INT64_MIN ? 0 : c[i]->relative[kind]});
            }
            // Both arrays grow together, so one index names one face's positions and texture
            // numbers.
            piece_.triangles.push_back(t);
            piece_.textureTriangles.push_back(uv);
        }
    }

    ObjPiece& piece_;
    std::vector<Corner> corners_;
};

}  // namespace

void ObjPiece::clear() {
    positions.clear();
    normals.clear();
    textureVertices.clear();
    triangles.clear();
    textureTriangles.clear();
    fixups.clear();
    events.clear();
    lines = 0;
    failure.reset();
}

void parseObjPiece(std::string_view text, ObjPiece& piece) {
    // Clearing first lets one ObjPiece be reused for run after run.
    piece.clear();
    PieceParser(piece).parse(text);
}

}  // namespace qmc
