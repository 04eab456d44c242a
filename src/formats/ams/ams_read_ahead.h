// The second half of a block of game mesh text, read on a thread of its own
// while the first half is read into the mesh. Where the first half will end
// is not known yet, so the half is read from a guessed place into arrays of
// its own; the reader keeps them only when the first half ends at that
// place. The half stops before any line whose meaning depends on what the
// mesh already holds or that talks to the user (materials, bone names, new
// UV sets, a key without its triangle, a weight without its list) and
// before a line that fails: the reader reads the rest in file order, so
// such lines behave, and fail, exactly as they do without the cut.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "formats/ams/ams_lines.h"
#include "model/mesh_record.h"

namespace qmc::ams {

struct ReadAhead {
    static constexpr bool kStopAtFailure = true;

    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    std::vector<TextureVertex> textureVertices;     // for the mesh's last UV set
    std::vector<TextureTriangle> textureTriangles;  // for the mesh's last UV set
    std::vector<Triangle> triangles;
    BoneWeights weightLists;

    Place start;            // the place guessed for the first line
    Place end;              // the place after the last line taken
    std::size_t bytes = 0;  // of the text, taken
    std::size_t lines = 0;

    // Reads text from place (arrays kept from an earlier half are emptied
    // first, their memory reused); shapes as for walkAmsLines.
    void read(std::string_view text, const Place& place, bool shapes);

    // What walkAmsLines hands over.
    bool other(Section, int, std::string_view, std::string_view) { return false; }
    bool noElement(const char*) { return false; }
    bool weightList() {
        weightLists.addList();
        return true;
    }
    bool hasWeightList() const { return !weightLists.empty(); }
    void weight(BoneWeight w) { weightLists.addToLastList(w); }
    void normal(const Vector3& v) { normals.push_back(v); }
    void position(const Vector3& v) { positions.push_back(v); }
    // Whether the mesh has a set to take these is settled when the half is kept.
    bool hasTextureTriangleSet() const { return true; }
    bool hasTextureVertexSet() const { return true; }
    void textureTriangle(const TextureTriangle& t) { textureTriangles.push_back(t); }
    void textureVertex(const TextureVertex& t) { textureVertices.push_back(t); }
    void triangle(const Triangle& t) { triangles.push_back(t); }
    bool hasTriangle() const { return !triangles.empty(); }
    Triangle& lastTriangle() { return triangles.back(); }
};

// Where to cut a block for two threads: the start of a line near its middle
// that likely begins an element of its own, and the place the reader will
// likely stand at there (guessed from the line's indentation, which the
// writer makes its depth). npos when the block holds no such line.
struct Cut {
    std::size_t at;
    int depth;
};
Cut cutNearMiddle(std::string_view block);

// The depth the indentation of the line starting at `at` suggests.
int depthSuggestedAt(std::string_view block, std::size_t at);

}  // namespace qmc::ams
