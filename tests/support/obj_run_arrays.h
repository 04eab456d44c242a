// Arrays sized for exactly what one run of OBJ lines may make, and the
// target over them: the tests that parse runs on their own (without the
// reader's blocks) write into these. A write past the room is caught by the
// address sanitizer.
#pragma once

#include <vector>

#include "formats/obj/obj_run.h"

namespace qmc::test {

struct RunArrays {
    explicit RunArrays(const ObjCounts& room, const ObjCounts& before = {})
        : positions(room[ObjElement::position]),
          normals(room[ObjElement::normal]),
          uvs(room[ObjElement::textureVertex]),
          triangles(room[ObjElement::triangle]),
          uvTriangles(room[ObjElement::triangle]) {
        target.positions.at = positions.data();
        target.textureVertices.at = uvs.data();
        target.normals.at = normals.data();
        target.triangles.at = triangles.data();
        target.textureTriangles.at = uvTriangles.data();
        target.room = room;
        target.before = before;
        target.path = "run.obj";
    }
    std::vector<Vector3> positions, normals;
    std::vector<TextureVertex> uvs;
    std::vector<Triangle> triangles;
    std::vector<TextureTriangle> uvTriangles;
    ObjRunTarget target;
};

}  // namespace qmc::test
