/*
 * Tests readMTL, which reads a material library into a mesh's materials. Each test writes text to
 * a temporary file, reads it into a MeshRecord and checks the materials that result. A "newmtl"
 * line starts a material with the game's defaults, later lines set its colours and texture, and
 * lines before any "newmtl" go to the last material the mesh already holds. A missing file adds
 * and reports nothing, a folder in the file's place is reported once, and a colour too large for a
 * float throws MeshError naming the line.
 */
#include "formats/obj/mtl_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "model/mesh_error.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

// Takes the mesh by value so a test can start from materials already held, and fails the calling
// test if readMTL sends any message, so every read through here must be silent.
MeshRecord readText(const std::string& text, MeshRecord mesh = {}) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    test::writeBytes(dir.file("lib.mtl"), text);
    readMTL(dir.file("lib.mtl"), mesh, feedback);
    EXPECT_TRUE(feedback.messages.empty());
    return mesh;
}

TEST(ReadMTL, NewmtlAloneGivesTheGameDefaults) {
    const MeshRecord mesh = readText("newmtl  Red Metal \t\n");
    ASSERT_EQ(mesh.numMaterials(), 1);
    const Material& m = mesh.materials[0];
    EXPECT_EQ(m.name, "Red Metal");
    EXPECT_EQ(m.className, "Tarvokine::Material");
    EXPECT_EQ(m.srcBlend, 4);
    EXPECT_EQ(m.dstBlend, 5);
    EXPECT_EQ(m.uRepeat, 1.0f);
    EXPECT_EQ(m.vRepeat, 1.0f);
    EXPECT_EQ(m.uOffset, 0.0f);
    EXPECT_EQ(m.vOffset, 0.0f);
    EXPECT_EQ(m.power, 0.0f);
    EXPECT_EQ(m.flags, 0);
    EXPECT_EQ(m.ambient, Colour{});
    EXPECT_EQ(m.diffuse, Colour{});
    EXPECT_EQ(m.specular, Colour{});
    EXPECT_EQ(m.texture, "");
}

// Missing values read as zero ("KD 0.5" gives 0.5, 0, 0), a fourth value is ignored and alpha is
// always 1 ("ks 1 1 1 0.5"), keywords match in any case after leading tabs, Ns and d leave power
// at 0, and a second Kd replaces the first.
TEST(ReadMTL, ColoursTakeThreeValuesAndAlphaOne) {
    const MeshRecord mesh = readText(
        "newmtl a\n"
        "Ka 0.1 0.2 0.3\n"
        "KD 0.5\n"
        "\tks 1 1 1 0.5\n"
        "Ns 50\n"
        "d 0.5\n"
        "newmtl b\n"
        "Kd 0.1 0.1 0.1\n"
        "Kd 0.25 0.5 0.75\n");
    ASSERT_EQ(mesh.numMaterials(), 2);
    EXPECT_EQ(mesh.materials[0].ambient, (Colour{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(mesh.materials[0].diffuse, (Colour{0.5f, 0, 0, 1}));
    EXPECT_EQ(mesh.materials[0].specular, (Colour{1, 1, 1, 1}));
    EXPECT_EQ(mesh.materials[0].power, 0.0f);
    EXPECT_EQ(mesh.materials[1].diffuse, (Colour{0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(mesh.materials[1].ambient, Colour{});
}

TEST(ReadMTL, TextureIsTheMapFileNameWithoutFolderAndExtension) {
    // The folder is cut at either kind of slash, and the extension from the first dot on
    // ("old.wood.png" gives "old"). Spaces inside the name are kept, a bare map_Kd gives an empty
    // name, and map_Ka sets no texture.
    const std::pair<const char*, const char*> rows[] = {
        {"map_Kd C:\\tex\\wood.png", "wood"},
        {"map_Kd wood.png", "wood"},
        {"map_Kd wood", "wood"},
        {"map_Kd my wood.png", "my wood"},
        {"map_Kd ..\\texture\\old.wood.png", "old"},
        {"map_Kd tex/wood.png", "wood"},
        {"map_Kd ../tex/wood.png", "wood"},
        {"MAP_KD \t wood.png", "wood"},
        {"  Map_Kd wood.png", "wood"},
        {"map_Kd", ""},
        {"map_Ka stone.png", ""},
    };
    for (const auto& [line, texture] : rows) {
        SCOPED_TRACE(line);
        const MeshRecord mesh = readText(std::string("newmtl m\n") + line + "\n");
        ASSERT_EQ(mesh.numMaterials(), 1);
        EXPECT_EQ(mesh.materials[0].texture, texture);
    }
}

// Lines before the library's first "newmtl" belong to the last material the
// mesh already holds, and to nothing when it holds none.
TEST(ReadMTL, LinesBeforeTheFirstNewmtl) {
    MeshRecord before;
    before.materials = {makeLibraryMaterial("first"), makeLibraryMaterial("last")};
    const MeshRecord mesh = readText("Kd 1 0 0\nmap_Kd red.png\nnewmtl new\n", before);
    ASSERT_EQ(mesh.numMaterials(), 3);
    EXPECT_EQ(mesh.materials[0], makeLibraryMaterial("first"));
    EXPECT_EQ(mesh.materials[1].diffuse, (Colour{1, 0, 0, 1}));
    EXPECT_EQ(mesh.materials[1].texture, "red");
    EXPECT_EQ(mesh.materials[2], makeLibraryMaterial("new"));

    // With no material held and none started, these lines change nothing at all.
    EXPECT_EQ(readText("Kd 1 0 0\nmap_Kd red.png\n"), MeshRecord{});
}

TEST(ReadMTL, EveryLineEndAndDuplicateNames) {
    // A lone "\r" ends a line too; otherwise "illum 2" would join the second "newmtl" line and
    // break the expected name.
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(end)));
        const std::string e = end;
        // A repeated name starts a second material instead of reopening the first, and "illum"
        // leaves that material at the defaults.
        const MeshRecord mesh = readText("newmtl wood" + e + "Ka 0.5 0.5 0.5" + e + "newmtl wood" + e + "illum 2");
        ASSERT_EQ(mesh.numMaterials(), 2);
        EXPECT_EQ(mesh.materials[0].name, "wood");
        EXPECT_EQ(mesh.materials[0].ambient, (Colour{0.5f, 0.5f, 0.5f, 1}));
        EXPECT_EQ(mesh.materials[1], makeLibraryMaterial("wood"));
    }
}

TEST(ReadMTL, MissingLibraryIsSilentUnreadableOneIsReported) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    MeshRecord mesh;
    readMTL(dir.file("missing.mtl"), mesh, feedback);
    EXPECT_TRUE(feedback.messages.empty());

    // A directory has the library's name but cannot be read as a file, which gives error 75 and
    // leaves the mesh empty.
    std::filesystem::create_directory(dir.path() / "folder.mtl");
    readMTL(dir.file("folder.mtl"), mesh, feedback);
    ASSERT_EQ(feedback.messages.size(), 1u);
    EXPECT_EQ(feedback.messages[0], "Error #:  75 Path/File access error: " + dir.file("folder.mtl"));
    EXPECT_EQ(mesh, MeshRecord{});
}

TEST(ReadMTL, AColourBeyondSinglePrecisionAbandonsTheLoad) {
    test::TempDir dir;
    test::RecordingFeedback feedback;
    // 1e39 is larger than the largest float, about 3.4e38.
    test::writeBytes(dir.file("big.mtl"), "newmtl a\nKd 1 1e39 0\n");
    MeshRecord mesh;
    try {
        readMTL(dir.file("big.mtl"), mesh, feedback);
        FAIL() << "no failure";
    } catch (const MeshError& e) {
        EXPECT_EQ(e.path(), dir.file("big.mtl"));
        EXPECT_NE(e.detail().find("line 2"), std::string::npos) << e.detail();
    }
}

}  // namespace
}  // namespace qmc
