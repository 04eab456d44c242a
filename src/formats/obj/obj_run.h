// A run of whole OBJ lines, the piece of work the OBJ reader hands to each of
// its threads in both of its passes over the file: first counted (what the
// lines make, without parsing a number), then parsed straight into the places
// of the mesh's arrays that the counts set aside for it.
//
// What needs the lines before the run is settled from the counts alone
// (relative face numbers) or left for the reader to settle in file order (the
// material of each face, the libraries: kept as events).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/mesh_record.h"

namespace qmc {

// The kinds of element that OBJ lines make, each counted on its own.
enum class ObjElement : uint8_t {
    position,       // v
    textureVertex,  // vt
    normal,         // vn
    triangle,       // f: a face of n corners makes n - 2
};
inline constexpr std::size_t kObjElementKinds = 4;

struct ObjCounts {
    std::array<std::size_t, kObjElementKinds> of{};

    std::size_t& operator[](ObjElement kind) { return of[static_cast<std::size_t>(kind)]; }
    std::size_t operator[](ObjElement kind) const { return of[static_cast<std::size_t>(kind)]; }

    ObjCounts& operator+=(const ObjCounts& o) {
        for (std::size_t k = 0; k < kObjElementKinds; ++k) of[k] += o.of[k];
        return *this;
    }
    friend bool operator==(const ObjCounts&, const ObjCounts&) = default;
};

// Where the mesh keeps the elements of each array of ObjRunTarget; uvSet is
// the UV set the file is read into.
namespace obj_mesh {
inline std::vector<Vector3>& positions(MeshRecord& m, std::size_t) { return m.positionVertices; }
inline std::vector<TextureVertex>& textureVertices(MeshRecord& m, std::size_t uvSet) {
    return m.textureVertexArrays[uvSet].entries;
}
inline std::vector<Vector3>& normals(MeshRecord& m, std::size_t) { return m.normalVertices; }
inline std::vector<Triangle>& triangles(MeshRecord& m, std::size_t) { return m.triangles; }
inline std::vector<TextureTriangle>& textureTriangles(MeshRecord& m, std::size_t uvSet) {
    return m.textureTriangleArrays[uvSet].entries;
}
}  // namespace obj_mesh

// One array that lines write into: as many elements as the count of `kind`
// says, kept in the mesh where InMesh says.
template <ObjElement Kind, auto InMesh>
struct ObjArray {
    using Vector = std::remove_reference_t<decltype(InMesh(std::declval<MeshRecord&>(), std::size_t{}))>;
    using Element = typename Vector::value_type;
    static constexpr ObjElement kind = Kind;
    static Vector& inMesh(MeshRecord& mesh, std::size_t uvSet) { return InMesh(mesh, uvSet); }

    Element* at = nullptr;
    Element& operator[](std::size_t i) const { return at[i]; }
};

// The arrays a run writes into, one member each; every function that sizes,
// places or carves them loops over forEachArray. A kind of element that
// fills an array of its own adds its member and its line in forEachArray.
struct ObjRunTarget {
    ObjArray<ObjElement::position, &obj_mesh::positions> positions;
    ObjArray<ObjElement::textureVertex, &obj_mesh::textureVertices> textureVertices;
    ObjArray<ObjElement::normal, &obj_mesh::normals> normals;
    ObjArray<ObjElement::triangle, &obj_mesh::triangles> triangles;  // materialNr is left to the reader
    ObjArray<ObjElement::triangle, &obj_mesh::textureTriangles> textureTriangles;
    ObjCounts room;    // what counting found in the run: the run writes no more
    ObjCounts before;  // what the file made before the run: relative face numbers
                       // count back from here
    std::string path;  // of the file, for failures

    template <class F>
    void forEachArray(F&& f) {
        f(positions);
        f(textureVertices);
        f(normals);
        f(triangles);
        f(textureTriangles);
    }
};

struct ObjRun {
    // A "usemtl" or "mtllib" line, with the number of the run's triangles
    // that come before it.
    struct Event {
        std::size_t trianglesBefore;
        bool library;
        std::string text;  // the material name or the library names
    };

    std::vector<Event> events;
    ObjCounts made;
    std::size_t lines = 0;
    // The first failure: its line within the run (from 1) and what is wrong.
    std::optional<std::pair<std::size_t, std::string>> failure;
    // The text makes more than there is room for: it is not the text that
    // was counted.
    bool overflow = false;
};

// What the lines of text (whole lines) make, as parseObjRun makes it.
// Without shapedLines every line goes the general way, which tests compare
// the lines of the usual shapes with (obj_line_shapes.h).
ObjCounts countObjElements(std::string_view text, bool shapedLines = true);

// Parses text (whole lines) into target. Stops at the first number beyond its
// field's range (run.failure) or when the room runs out (run.overflow).
ObjRun parseObjRun(std::string_view text, const ObjRunTarget& target, bool shapedLines = true);

}  // namespace qmc
