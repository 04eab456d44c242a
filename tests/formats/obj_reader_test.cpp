/*
 * Tests of the OBJ reader on small texts, plus the material lookup that each "usemtl" line uses.
 * Most tests go through readText, which writes a text into a temporary folder and reads it with
 * readOBJ. Each test states the mesh the reader must make: zero-based element numbers, -1 where a
 * number is absent or out of reach, and materials numbered in the order their libraries were read.
 * The failure tests check which exception type is thrown and which file and line the message
 * names.
 */
#include "formats/obj/obj_reader.h"
#include "formats/obj/material_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "formats/obj/line_loader.h"
#include "formats/obj/obj_writer.h"
#include "model/mesh_error.h"
#include "support/comma_locale.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

using Numbers = std::array<int32_t, 3>;

// Reads text written to name in dir into mesh.
void readText(const test::TempDir& dir, const std::string& name, const std::string& text, MeshRecord& mesh,
              test::RecordingFeedback& feedback) {
    // The mesh is not cleared first, so a second call adds to what an earlier one read;
    // RelativeNumbersCountWhatThisFileReadSoFar relies on this.
    test::writeBytes(dir.file(name), text);
    readOBJ(dir.file(name), mesh, feedback);
}

// Uses its own folder, feedback and empty mesh, and fails the calling test if the reader reported
// any message, so a test using it also proves the text reads without complaint.
MeshRecord readText(const std::string& text) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    MeshRecord mesh;
    readText(dir, "m.obj", text, mesh, feedback);
    EXPECT_TRUE(feedback.messages.empty());
    return mesh;
}

// Runs in another folder for its lifetime, so that nothing can be found
// through the working directory by accident.
class WorkingDirectory {
public:
    // The old folder is saved before switching so the destructor can return to it. Every later
    // test then starts in the folder it expects.
    explicit WorkingDirectory(const std::filesystem::path& p) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(p);
    }
    ~WorkingDirectory() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

TEST(ReadOBJ, CornerTokens) {
    // Five of each kind come first, so relative numbers have room.
    const std::string head =
        "v 0 0 0\nv 1 0 0\nv 2 0 0\nv 3 0 0\nv 4 0 0\n"
        "vt 0 0\nvt 1 0\nvt 2 0\nvt 3 0\nvt 4 0\n"
        "vn 0 0 1\nvn 0 1 0\nvn 1 0 0\nvn 1 1 0\nvn 1 1 1\n";
    struct Row {
        const char* token;
        int32_t position, texture, normal;
    };
    // Each row gives one corner token and the zero-based numbers expected for it, with five of
    // each kind read before the face. For "-5/-2/-6", -5 gives 5-5=0 and -2 gives 5-2=3, while -6
    // points before the first normal and gives -1. "7" gives 6 even though only five positions
    // exist, and "2.5/3.5/x" keeps the leading digits, giving 1 and 3, then -1.
    const Row rows[] = {
        {"3/4/5", 2, 3, 4},    {"3/4", 2, 3, -1},       {"3//5", 2, -1, 4},    {"7", 6, -1, -1},
        {"-1/-1/-1", 4, 4, 4}, {"-5/-2/-6", 0, 3, -1},  {"0/0/0", -1, -1, -1}, {"/4/5", -1, 3, 4},
        {"3/4/5/9", 2, 3, 4},  {"2.5/3.5/x", 1, 3, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.token);
        const std::string t = row.token;
        // The same token at all three corners makes exactly one triangle, so each expected number
        // appears three times.
        const MeshRecord mesh = readText(head + "f " + t + " " + t + " " + t + "\n");
        ASSERT_EQ(mesh.numTriangles(), 1);
        const Triangle& tri = mesh.triangles[0];
        EXPECT_EQ(tri.positionVertexNr, Numbers({row.position, row.position, row.position}));
        EXPECT_EQ(mesh.textureTriangleArrays[0].entries[0].textureVertexNr,
                  Numbers({row.texture, row.texture, row.texture}));
        EXPECT_EQ(tri.normalVertexNr, Numbers({row.normal, row.normal, row.normal}));
        // No "usemtl" line came before the face, so the material is -1 and the smoothing group
        // stays 0.
        EXPECT_EQ(tri.materialNr, -1);
        EXPECT_EQ(tri.smoothingGroup, 0);
    }
}

// Relative numbers count what this file has read up to the face, not what
// the mesh held before or what the file holds further down.
TEST(ReadOBJ, RelativeNumbersCountWhatThisFileReadSoFar) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    MeshRecord mesh;
    readText(dir, "first.obj", "v 0 0 0\nv 0 0 0\nv 0 0 0\nv 0 0 0\n", mesh, feedback);
    readText(dir, "second.obj", "v 1 0 0\nv 2 0 0\nf -1 -2 -3\nv 3 0 0\nf -1 -2 -3\n", mesh, feedback);
    ASSERT_EQ(mesh.numTriangles(), 2);
    // Relative numbers count only this file's vertices, not the four the mesh already held. With
    // two read, -1, -2 and -3 give 1, 0 and -1. After the third, the next face gives 2, 1 and 0.
    EXPECT_EQ(mesh.triangles[0].positionVertexNr, Numbers({1, 0, -1}));
    EXPECT_EQ(mesh.triangles[1].positionVertexNr, Numbers({2, 1, 0}));
    // The second file's vertices are appended to the first file's four, giving 4 + 3 = 7.
    EXPECT_EQ(mesh.numPositionVertices(), 7);
}

TEST(ReadOBJ, PolygonsBecomeFans) {
    struct Row {
        const char* face;
        std::vector<Numbers> positions;
    };
    // A face fans out from its first corner: five corners give (0,1,2), (0,2,3) and (0,3,4). Fewer
    // than three corners give no triangle.
    const Row rows[] = {
        {"f 1 2 3", {{0, 1, 2}}},
        {"f 1 2 3 4 5", {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
        {"f 1 2", {}},
        {"f", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.face);
        const MeshRecord mesh = readText(std::string(row.face) + "\n");
        ASSERT_EQ(mesh.numTriangles(), static_cast<int32_t>(row.positions.size()));
        // Every triangle gets a texture triangle entry, set to -1 when its corners name no texture
        // vertex.
        ASSERT_EQ(mesh.textureTriangleArrays[0].entries.size(), row.positions.size());
        for (std::size_t i = 0; i < row.positions.size(); ++i) {
            EXPECT_EQ(mesh.triangles[i].positionVertexNr, row.positions[i]);
            EXPECT_EQ(mesh.textureTriangleArrays[0].entries[i].textureVertexNr, Numbers({-1, -1, -1}));
        }
    }
    const MeshRecord mesh = readText("f 1/1 2/2 3/3 4/4\n");
    ASSERT_EQ(mesh.numTriangles(), 2);
    // The second triangle of a four-corner fan takes corners 1, 3 and 4, so its texture numbers
    // are 0, 2 and 3.
    EXPECT_EQ(mesh.textureTriangleArrays[0].entries[1].textureVertexNr, Numbers({0, 2, 3}));
}

// Every line end, indentation by blanks and tabs, and keywords in any case.
TEST(ReadOBJ, LineEndsIndentationAndKeywordCase) {
    const std::string lines[] = {"  V 1.5 2 3",         "\tvT 0.25 0.75", " \tVn 0 0 -1",
                                 "F 1/1/1 1/1/1 1/1/1", "# f 1 1 1",      "g ignored"};
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        std::string text;
        for (const std::string& l : lines) text += l + end;
        const MeshRecord mesh = readText(text);
        EXPECT_EQ(mesh.positionVertices, std::vector<Vector3>({{1.5f, 2, 3}}));
        EXPECT_EQ(mesh.normalVertices, std::vector<Vector3>({{0, 0, -1}}));
        ASSERT_EQ(mesh.numTextureVertexArrays(), 1);
        // The second texture number is stored negated: "vt 0.25 0.75" gives v = -0.75.
        EXPECT_EQ(mesh.textureVertexArrays[0].entries, std::vector<TextureVertex>({{0.25f, -0.75f, 0}}));
        ASSERT_EQ(mesh.numTriangles(), 1);
        EXPECT_EQ(mesh.triangles[0].normalVertexNr, Numbers({0, 0, 0}));
    }
    // Mixed line ends in one text, and a last line with no end of its own, still give four
    // vertices.
    const MeshRecord mixed = readText("v 1 0 0\r\nv 2 0 0\nv 3 0 0\rv 4 0 0");
    EXPECT_EQ(mixed.numPositionVertices(), 4);
}

TEST(ReadOBJ, EachLoadAddsItsOwnUvSet) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    MeshRecord mesh;
    // The mesh already holds one uv set with one texture vertex and one texture triangle.
    mesh.textureVertexArrays = {{{{1, 1, 0}}}};
    mesh.textureTriangleArrays = {{{{{0, 0, 0}}}}};
    readText(dir, "m.obj", "vt 0.5 0.5\nf 1/1 1/1 1/1\n", mesh, feedback);
    // The load adds a second uv set instead of extending the first. Its "1" refers to the new
    // set's own first entry, so it becomes 0.
    ASSERT_EQ(mesh.numTextureVertexArrays(), 2);
    ASSERT_EQ(mesh.numTextureTriangleArrays(), 2);
    EXPECT_EQ(mesh.textureVertexArrays[0].entries.size(), 1u);
    EXPECT_EQ(mesh.textureVertexArrays[1].entries, std::vector<TextureVertex>({{0.5f, -0.5f, 0}}));
    EXPECT_EQ(mesh.textureTriangleArrays[1].entries, std::vector<TextureTriangle>({{{0, 0, 0}}}));
}

struct MaterialCase {
    const char* what;
    std::string obj;
    std::vector<int32_t> materialNrs;
};

TEST(ReadOBJ, UsemtlFindsMaterialsOfTheLibrary) {
    // The name "Red Metal" appears twice. The first one, material 0, must win.
    const std::string mtl = "newmtl Red Metal\nnewmtl Blue\nnewmtl Red Metal\n";
    const MaterialCase rows[] = {
        {"names with blanks, first of equal names",
         "mtllib lib.mtl\nusemtl Red Metal\nf 1 1 1\nusemtl Blue\nf 1 1 1\n",
         {0, 1}},
        {"name trimmed, indented", "mtllib lib.mtl\n\t usemtl \tBlue \t\nf 1 1 1\n", {1}},
        {"faces before any usemtl", "mtllib lib.mtl\nf 1 1 1\n", {-1}},
        {"usemtl before mtllib", "usemtl Blue\nmtllib lib.mtl\nf 1 1 1\n", {-1}},
        {"unknown name, case differs", "mtllib lib.mtl\nusemtl Blue\nusemtl blue\nf 1 1 1\n", {-1}},
    };
    for (const MaterialCase& row : rows) {
        SCOPED_TRACE(row.what);
        test::TempDir dir;
        test::RecordingFeedback feedback;
        test::writeBytes(dir.file("lib.mtl"), mtl);
        MeshRecord mesh;
        readText(dir, "m.obj", row.obj, mesh, feedback);
        std::vector<int32_t> got;
        for (const Triangle& t : mesh.triangles) got.push_back(t.materialNr);
        EXPECT_EQ(got, row.materialNrs);
        EXPECT_TRUE(feedback.messages.empty());
    }
}

// The lookup must also see materials that were in the mesh before the load
// and libraries read in the middle of it.
TEST(ReadOBJ, UsemtlSeesEveryMaterialPresentAtThatLine) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    test::writeBytes(dir.file("a.mtl"), "newmtl A\n");
    test::writeBytes(dir.file("b.mtl"), "newmtl B\nnewmtl Old\n");
    MeshRecord mesh;
    // The mesh holds "Old" as material 0 before the load. a.mtl adds A as 1, and b.mtl adds B as 2
    // and a second Old as 3. "usemtl B" before b.mtl is read gives -1, and the last "usemtl Old"
    // finds the first Old, which is 0.
    mesh.materials.push_back(makeLibraryMaterial("Old"));
    readText(
        dir, "m.obj",
        "usemtl Old\nf 1 1 1\nmtllib a.mtl\nusemtl A\nf 1 1 1\nusemtl B\nf 1 1 1\nmtllib b.mtl\nusemtl B\nf 1 1 1\n"
        "usemtl Old\nf 1 1 1\n",
        mesh, feedback);
    std::vector<int32_t> got;
    for (const Triangle& t : mesh.triangles) got.push_back(t.materialNr);
    EXPECT_EQ(got, std::vector<int32_t>({0, 1, -1, 2, 0}));
}

TEST(ReadOBJ, LibrariesAreFoundBesideTheObjFileWhateverTheWorkingDirectory) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "obj" / "sub");
    test::writeBytes(dir.file("obj/lib.mtl"), "newmtl beside\n");
    test::writeBytes(dir.file("obj/sub/deep.mtl"), "newmtl deep\n");
    test::writeBytes(dir.file("obj/my lib.mtl"), "newmtl blank\n");
    test::writeBytes(dir.file("obj/my"), "newmtl wrong\n");
    test::writeBytes(dir.file("obj/a.mtl"), "newmtl a\n");
    test::writeBytes(dir.file("obj/b.mtl"), "newmtl b\n");
    test::TempDir elsewhere;
    test::writeBytes(elsewhere.file("lib.mtl"), "newmtl working directory\n");
    // From here on the working folder holds a lib.mtl with another name, so a library found there
    // instead of beside the OBJ file fails the first row.
    const WorkingDirectory cd(elsewhere.path());

    struct Row {
        std::string line;
        std::vector<std::string> names;
    };
    // The expectations require that "my lib.mtl" is read as one name, blanks included, ahead of
    // the file "my". Several names split at blanks and tabs are each read in turn, and a missing
    // one is skipped without a message.
    const Row rows[] = {
        {"mtllib lib.mtl", {"beside"}},
        {"mtllib sub/deep.mtl", {"deep"}},
        {"mtllib " + dir.file("obj/lib.mtl"), {"beside"}},
        {"mtllib my lib.mtl ", {"blank"}},
        {"mtllib a.mtl  missing.mtl\tb.mtl", {"a", "b"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        test::RecordingFeedback feedback;
        MeshRecord mesh;
        test::writeBytes(dir.file("obj/m.obj"), row.line + "\n");
        readOBJ(dir.file("obj/m.obj"), mesh, feedback);
        std::vector<std::string> names;
        for (const Material& m : mesh.materials) names.push_back(m.name);
        EXPECT_EQ(names, row.names);
        EXPECT_TRUE(feedback.messages.empty());
    }
}

TEST(ReadOBJ, ALibraryThatCannotBeReadIsReportedAndTheLoadGoesOn) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    std::filesystem::create_directory(dir.path() / "folder.mtl");
    test::writeBytes(dir.file("empty.mtl"), "");
    MeshRecord mesh;
    // A folder and an empty file named as libraries are each reported, with a numbered message,
    // and the vertices and faces after them are still read.
    readText(dir, "m.obj", "mtllib folder.mtl\nmtllib empty.mtl\nv 1 2 3\nf 1 1 1\n", mesh, feedback);
    ASSERT_EQ(feedback.messages.size(), 2u);
    EXPECT_EQ(feedback.messages[0], "Error #:  75 Path/File access error: " + dir.file("folder.mtl"));
    EXPECT_EQ(feedback.messages[1], "Error #:  62 Input past end of file: " + dir.file("empty.mtl"));
    EXPECT_EQ(mesh.numPositionVertices(), 1);
    EXPECT_EQ(mesh.numTriangles(), 1);
    EXPECT_EQ(mesh.numMaterials(), 0);
}

TEST(ReadOBJ, AnObjFileThatCannotBeLoadedChangesNothing) {
    test::TempDir dir;
    test::writeBytes(dir.file("empty.obj"), "");
    std::filesystem::create_directory(dir.path() / "folder.obj");
    struct Row {
        std::string path;
        int number;
        std::string text;
    };
    // A missing file, a folder or an empty file stops the load with a LineLoadError carrying the
    // number shown in its text.
    const Row rows[] = {
        {dir.file("missing.obj"), 53, "Error #:  53 File not found: " + dir.file("missing.obj")},
        {dir.file("folder.obj"), 75, "Error #:  75 Path/File access error: " + dir.file("folder.obj")},
        {dir.file("empty.obj"), 62, "Error #:  62 Input past end of file: " + dir.file("empty.obj")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        test::RecordingFeedback feedback;
        MeshRecord mesh;
        try {
            readOBJ(row.path, mesh, feedback);
            ADD_FAILURE() << "no failure";
        } catch (const LineLoadError& e) {
            EXPECT_EQ(e.number(), row.number);
            EXPECT_EQ(std::string(e.what()), row.text);
        }
        // A failed load leaves the mesh exactly as it was before the call.
        EXPECT_EQ(mesh, MeshRecord{});
        EXPECT_TRUE(feedback.messages.empty());
    }
}

TEST(ReadOBJ, NumbersBeyondTheirFieldAbandonTheLoad) {
    const std::pair<const char*, const char*> rows[] = {
        {"v 1 2 3\nv 1 4e38 0\n", "line 2"},
        {"vt 0 -1e39\n", "line 1"},
        {"v 0 0 0\n\nf 1 1 2147483648\n", "line 3"},
        {"f 1/-2147483649 1 1\n", "line 1"},
    };
    for (const auto& [text, where] : rows) {
        SCOPED_TRACE(text);
        test::TempDir dir;
        test::RecordingFeedback feedback;
        MeshRecord mesh;
        try {
            readText(dir, "big.obj", text, mesh, feedback);
            ADD_FAILURE() << "no failure";
        } catch (const LineLoadError&) {
            // Out-of-range numbers must come out as a MeshError that names the file and line, not
            // as the line loader's error.
            ADD_FAILURE() << "the line loader's failure";
        } catch (const MeshError& e) {
            EXPECT_EQ(e.path(), dir.file("big.obj"));
            EXPECT_NE(e.detail().find(where), std::string::npos) << e.detail();
        }
    }
}

// What the writer writes comes back, grouped by material, while a comma
// locale is in force.
TEST(ReadOBJ, WhatTheWriterWritesComesBack) {
    // The whole round trip runs under a locale whose decimal mark is a comma. Any number written
    // or read through that locale would fail the checks below.
    test::CommaLocale comma;
    MeshRecord original = test::generateCharacter({});
    original.meshName = "char";
    // An empty name makes the writer name the material from its texture.
    original.materials[0].name.clear();  // named from its texture by the writer
    original.triangles[3].normalVertexNr = {-1, -1, -1};
    original.triangles[1].materialNr = 2;
    original.triangles[6].materialNr = -1;
    original.textureTriangleArrays[0].entries[4].textureVertexNr = {-1, -1, -1};
    test::TempDir dir;
    test::RecordingFeedback feedback;
    writeOBJ(original, dir.file("char"), feedback);
    MeshRecord back;
    readOBJ(dir.file("char.obj"), back, feedback);

    EXPECT_EQ(back.positionVertices, original.positionVertices);
    EXPECT_EQ(back.normalVertices, original.normalVertices);
    ASSERT_EQ(back.numTextureVertexArrays(), 1);
    EXPECT_EQ(back.textureVertexArrays[0], original.textureVertexArrays[0]);

    std::vector<std::size_t> order(original.triangles.size());
    for (std::size_t j = 0; j < order.size(); ++j) order[j] = j;
    // The writer groups faces by material. A stable sort of indices by material number, with -1
    // first, gives the order the read-back triangles must follow, and faces within a group keep
    // their order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return original.triangles[a].materialNr < original.triangles[b].materialNr;
    });
    ASSERT_EQ(back.triangles.size(), order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(back.triangles[i], original.triangles[order[i]]);
        EXPECT_EQ(back.textureTriangleArrays[0].entries[i], original.textureTriangleArrays[0].entries[order[i]]);
    }
    ASSERT_EQ(back.numMaterials(), original.numMaterials());
    for (std::size_t m = 0; m < back.materials.size(); ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(back.materials[m].name, original.materials[m].name);
        // The texture comes back as a bare name, while the original holds the folder prefix and
        // the ".png" ending.
        EXPECT_EQ("..\\texture\\" + back.materials[m].texture + ".png", original.materials[m].texture);
        // The diffuse colour comes back with its fourth value set to 1.
        EXPECT_EQ(back.materials[m].diffuse, (Colour{original.materials[m].diffuse[0], original.materials[m].diffuse[1],
                                                     original.materials[m].diffuse[2], 1}));
    }
    // The reader must add no messages of its own.
    EXPECT_EQ(feedback.messages.size(), 1u);  // the writer's closing message only
}

TEST(ReadOBJ, TextureLineComesBackAsWritten) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    MeshRecord mesh;
    readText(dir, "in.obj", "vt 0.25 -0.75\n", mesh, feedback);
    // The stored value is negated on reading, and the writer negates it again, so the written line
    // matches the line that was read.
    EXPECT_EQ(mesh.textureVertexArrays[0].entries[0].v, 0.75f);
    writeOBJ(mesh, dir.file("out"), feedback);
    EXPECT_NE(test::readBytes(dir.file("out.obj")).find("\r\nvt 0.25 -0.75\r\n"), std::string::npos);
}

// The lookup every "usemtl" line goes through, also after a library has
// appended more materials to those it indexed.
TEST(MaterialIndex, FirstExactMatchCountingFromOne) {
    MeshRecord mesh;
    MaterialIndex index;
    // find returns numbers counting from one, and 0 when nothing matches, as here with no
    // materials at all.
    EXPECT_EQ(index.find(mesh, ""), 0);
    for (const char* name : {"wood", "Red Metal"}) mesh.materials.push_back(makeLibraryMaterial(name));
    EXPECT_EQ(index.find(mesh, "Red Metal"), 2);
    // These two are appended after the index has already answered once. The rows below show that
    // later lookups still see them: "" is found as 4, and the second "wood" is never chosen over
    // the first.
    for (const char* name : {"wood", ""}) mesh.materials.push_back(makeLibraryMaterial(name));
    const std::pair<const char*, int32_t> rows[] = {{"wood", 1}, {"Red Metal", 2}, {"", 4}, {"Wood", 0}, {"Red", 0}};
    for (const auto& [name, number] : rows) {
        SCOPED_TRACE(name);
        EXPECT_EQ(index.find(mesh, name), number);
    }
}

}  // namespace
}  // namespace qmc
