/*
 * Writes small meshes through writeOBJ and compares the .obj and .mtl files with fixed texts byte
 * for byte, also while a comma decimal locale is in force. The fixtures fix how faces are sorted
 * into groups by material and how corner numbers become one-based and drop parts numbered -1. They
 * also fix how an unnamed material takes its name from its texture. faceLineOf cuts a written file
 * down to its first face line, so table rows can check single corners.
 */
#include "formats/obj/obj_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/mesh_error.h"
#include "support/comma_locale.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

// Position and normal numbers are zero-based, and -1 stands for none, as the expected face lines
// show.
Triangle triangle(int32_t material, std::array<int32_t, 3> positions, std::array<int32_t, 3> normals) {
    Triangle t;
    t.materialNr = material;
    t.positionVertexNr = positions;
    t.normalVertexNr = normals;
    return t;
}

// Groups out of record order, a face without a material and one whose
// material does not exist, corners of every shape, an unnamed material and
// one whose texture names no file.
MeshRecord smallMesh() {
    MeshRecord m;
    m.meshName = "car";
    // The -0.0f is expected as 0, and 1.5e7 is expected as 1.5E+07 in the y column but as 15000000
    // in the x column.
    m.positionVertices = {{1.5f, -2.25f, 0}, {0.1f, 1.5e7f, 0.5f}, {1.5e7f, 1, -0.0f}};
    // Only UV set 1 is written: v is negated (0.75 gives -0.75), w is dropped, and set 2's {9, 9}
    // never appears.
    m.textureVertexArrays = {{{{0.25f, 0.75f, 0}, {0.5f, -0.5f, 0}}}, {{{9, 9, 0}}}};
    m.normalVertices = {{0, 1, 0}, {0, 0, -1}};
    m.triangles = {
        triangle(1, {0, 1, 2}, {0, 0, 1}), triangle(-1, {2, 1, 0}, {-1, -1, -1}), triangle(0, {0, 2, 1}, {-1, -1, -1}),
        triangle(1, {1, 2, 0}, {1, 1, 1}), triangle(5, {0, 0, 0}, {0, -1, 1}),
    };
    // Entry i of a set holds the texture corners of triangle i; a -1 there drops the texture part
    // of that corner.
    m.textureTriangleArrays = {
        {{{{0, 1, 0}}, {{-1, -1, -1}}, {{1, 0, 1}}, {{-1, -1, -1}}, {{0, 1, -1}}}},
        {{{{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}}, {{0, 0, 0}}}},
    };
    Material red;
    red.name = "Red Metal";
    red.ambient = {0.1f, 0.2f, 0.3f, 1};
    red.diffuse = {0.5f, 0.5f, 0.5f, 1};
    red.texture = "wood";
    Material unnamed;
    // With no name, this material is written as wood, the stem of its texture, in both its usemtl
    // and its newmtl lines.
    unnamed.texture = "..\\texture\\wood.png";
    Material plain;
    plain.name = "plain";
    plain.texture = "..\\texture\\.png";
    m.materials = {red, unnamed, plain};
    return m;
}

// Group carN holds the faces of material N-1. car0 gets the face without a material and the one
// numbered 5, past all three materials, with no usemtl line. Groups go in material order, so
// triangle 0 lands in car2 after triangle 2 in car1, and car3 still names plain. Example: triangle
// 4 has texture {0,1,-1} and normals {0,-1,1}, giving 1/1/1 1/2 1//2.
const char* const kSmallObj =
    "mtllib car.mtl\r\n"
    "v 1.5 -2.25 0\r\n"
    "v 0.1 1.5E+07 0.5\r\n"
    "v 15000000 1 0\r\n"
    "\r\n"
    "vt 0.25 -0.75\r\n"
    "vt 0.5 0.5\r\n"
    "\r\n"
    "vn 0 1 0\r\n"
    "vn 0 0 -1\r\n"
    "\r\n"
    "g car0\r\n"
    "f 3 2 1\r\n"
    "f 1/1/1 1/2 1//2\r\n"
    "g car1\r\n"
    "usemtl Red Metal\r\n"
    "f 1/2 3/1 2/2\r\n"
    "g car2\r\n"
    "usemtl wood\r\n"
    "f 1/1/1 2/2/1 3/1/2\r\n"
    "f 2//2 3//2 1//2\r\n"
    "g car3\r\n"
    "usemtl plain\r\n";

// Ks 0 0 0 and illum 2 come whatever the material holds, and Ka and Kd drop their alpha. plain's
// texture has an empty stem, so plain gets no map_Kd line.
const char* const kSmallMtl =
    "newmtl Red Metal\r\n"
    "Ka 0.1 0.2 0.3\r\n"
    "Kd 0.5 0.5 0.5\r\n"
    "Ks 0 0 0\r\n"
    "illum 2\r\n"
    "map_Kd wood\r\n"
    "\r\n"
    "newmtl wood\r\n"
    "Ka 0 0 0\r\n"
    "Kd 0 0 0\r\n"
    "Ks 0 0 0\r\n"
    "illum 2\r\n"
    "map_Kd ..\\texture\\wood.png\r\n"
    "\r\n"
    "newmtl plain\r\n"
    "Ka 0 0 0\r\n"
    "Kd 0 0 0\r\n"
    "Ks 0 0 0\r\n"
    "illum 2\r\n"
    "\r\n";

TEST(WriteOBJ, BothFilesByteForByte) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    MeshRecord mesh = smallMesh();
    const std::string base = dir.file("out");
    writeOBJ(mesh, base, feedback);

    EXPECT_EQ(test::readBytes(base + ".obj"), kSmallObj);
    EXPECT_EQ(test::readBytes(base + ".mtl"), kSmallMtl);
    EXPECT_EQ(mesh.materials[1].name, "wood");  // the caller's record keeps the name
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_EQ(feedback.messages[0], "File written as: \r" + base + ".obj");
}

TEST(WriteOBJ, SameBytesWhileACommaLocaleIsInForce) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    // The expected texts are unchanged, so the numbers written do not follow a locale whose
    // decimal mark is a comma.
    test::CommaLocale comma;
    MeshRecord mesh = smallMesh();
    writeOBJ(mesh, dir.file("out"), feedback);
    EXPECT_EQ(test::readBytes(dir.file("out.obj")), kSmallObj);
    EXPECT_EQ(test::readBytes(dir.file("out.mtl")), kSmallMtl);
}

// The face line of one triangle over three vertices and one normal.
std::string faceLineOf(MeshRecord mesh) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeOBJ(mesh, dir.file("f"), feedback);
    const std::string obj = test::readBytes(dir.file("f.obj"));
    const std::size_t f = obj.find("\r\nf ");
    // With no face line the whole file is returned, so a failing row shows everything that was
    // written.
    return f == std::string::npos ? obj : obj.substr(f + 2, obj.find("\r\n", f + 2) - f - 2);
}

TEST(WriteOBJ, CornersLeaveOutWhatIsNone) {
    MeshRecord base;
    base.positionVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    base.normalVertices = {{0, 0, 1}};
    base.triangles = {triangle(-1, {0, 1, 2}, {0, 0, 0})};
    struct Row {
        const char* what;
        std::vector<TextureVertexArray> uvVertices;
        std::vector<TextureTriangleArray> uvFaces;
        std::array<int32_t, 3> normals;
        const char* line;
    };
    const TextureVertexArray oneVt{{{0.5f, 0.5f, 0}}};
    // A set with no entry for the triangle gives the same line as no set at all. Without both
    // texture and normal, only position numbers remain.
    const Row rows[] = {
        {"no UV set at all", {}, {}, {0, 0, 0}, "f 1//1 2//1 3//1"},
        {"UV set 1 has no entry for the triangle", {oneVt}, {{}}, {0, 0, 0}, "f 1//1 2//1 3//1"},
        {"texture and normal numbers -1", {oneVt}, {{{{{-1, -1, -1}}}}}, {-1, -1, -1}, "f 1 2 3"},
        {"every part given", {oneVt}, {{{{{0, 0, 0}}}}}, {0, 0, 0}, "f 1/1/1 2/1/1 3/1/1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MeshRecord mesh = base;
        mesh.textureVertexArrays = row.uvVertices;
        mesh.textureTriangleArrays = row.uvFaces;
        mesh.triangles[0].normalVertexNr = row.normals;
        EXPECT_EQ(faceLineOf(mesh), row.line);
    }
}

TEST(WriteOBJ, MeshWithoutTrianglesOrMaterialsHasNoGroups) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    MeshRecord mesh;
    mesh.meshName = "empty";
    mesh.positionVertices = {{1, 2, 3}};
    writeOBJ(mesh, dir.file("e"), feedback);
    // The v, vt and vn sections each end with a blank line even when empty, and no g line appears.
    EXPECT_EQ(test::readBytes(dir.file("e.obj")), "mtllib empty.mtl\r\nv 1 2 3\r\n\r\n\r\n\r\n");
    EXPECT_EQ(test::readBytes(dir.file("e.mtl")), "");
}

}  // namespace
}  // namespace qmc
