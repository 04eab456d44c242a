// Parses a run of whole OBJ lines into plain arrays, knowing nothing of what
// came before: the piece of work that the OBJ reader hands to each thread.
//
// What needs the lines before it is left for the reader to settle when it
// appends the piece to the mesh, in file order: relative face numbers (kept
// as fix-ups), the material of each face and the libraries (kept as events).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/mesh_record.h"

namespace qmc {

struct ObjPiece {
    // A face number counted back from the end ("-1"): its element is
    // countBefore + local once the elements before this piece are known.
    struct Fixup {
        std::size_t triangle;  // in this piece
        uint8_t field;         // 0-2 position, 3-5 texture, 6-8 normal of corners 1-3
        int64_t local;         // elements of that kind read in this piece before, plus the (negative) number
    };
    // A "usemtl" or "mtllib" line, with the number of this piece's faces
    // that come before it.
    struct Event {
        std::size_t trianglesBefore;
        bool library;
        std::string text;  // the material name or the library names
    };

    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<TextureVertex> textureVertices;
    std::vector<Triangle> triangles;  // materialNr is set by the reader
    std::vector<TextureTriangle> textureTriangles;
    std::vector<Fixup> fixups;
    std::vector<Event> events;
    std::size_t lines = 0;
    // The first failure: its line within the piece (from 1) and what is wrong.
    std::optional<std::pair<std::size_t, std::string>> failure;

    void clear();
};

// Parses text (whole lines) into piece, which it clears first. Stops at the
// first number beyond its field's range, recording it in piece.failure.
void parseObjPiece(std::string_view text, ObjPiece& piece);

}  // namespace qmc
