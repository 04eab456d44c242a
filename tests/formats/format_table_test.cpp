/*
 * Checks the table of mesh formats. It covers naming a file's format by its last extension, the
 * chooser's filter text and matching, and the extension lists and file kinds used in messages. It
 * ends with a round trip through each row: every row's writer, reader and summary are run on one
 * generated character, checking the files it names and the counts it reads back.
 */
#include "formats/format_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "support/mesh_generator.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

// Filter for the rows in the exchange role, the counterpart of isGameMesh.
bool isExchange(const MeshFormat& f) { return f.role == FormatRole::exchange; }

TEST(FormatTable, NamesAFileByItsLastExtensionInAnyCase) {
    struct Case {
        const char* path;
        std::optional<FileFormat> format;
        bool gameMesh;
    };
    // Only the last extension counts ("car.ams.bak" is none), case does not matter, a bare ".ams"
    // counts, and ".mtl" has no row.
    const Case cases[] = {
        {"car.ams", FileFormat::ams, true},     {"C:\\meshes\\CAR.WMS", FileFormat::wms, true},
        {"/x/car.Obj", FileFormat::obj, false}, {"car.glb", FileFormat::gltf, false},
        {"car.GLTF", FileFormat::gltf, false},  {".ams", FileFormat::ams, true},
        {"car.ams.bak", std::nullopt, false},   {"car.mtl", std::nullopt, false},
        {"car.xms", std::nullopt, false},       {"car", std::nullopt, false},
        {"carams", std::nullopt, false},        {"", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const MeshFormat* format = formatOf(c.path);
        ASSERT_EQ(format != nullptr, c.format.has_value());
        if (format) {
            EXPECT_EQ(format->format, *c.format);
        }
        // namesGameMesh is true only for the two game extensions.
        EXPECT_EQ(namesGameMesh(c.path), c.gameMesh);
    }
}

// The dialogs' texts are prescribed: the table must give them exactly.
TEST(FormatTable, ChooserFiltersAreTheDialogsTexts) {
    EXPECT_EQ(chooserFilter(isGameMesh, "Quorvex Mesh files"), "Quorvex Mesh files (*.?ms)|*.?ms");
    EXPECT_EQ(chooserFilter(isGameMesh), "Quorvex Mesh (*.?ms)|*.?ms");
    EXPECT_EQ(chooserFilter(isExchange), "Wavefront .OBJ (*.obj)|*.obj|glTF 2.0 (*.glb;*.gltf)|*.glb;*.gltf");
}

TEST(FormatTable, ChooserOffersWhatItsPatternsMatch) {
    struct Case {
        const char* name;
        bool game;
        bool exchange;
    };
    // The chooser matches by pattern, not by row: "*.?ms" offers "car.XMS" though it has no
    // format, and not "car.ms", which lacks the one character before "ms".
    const Case cases[] = {
        {"car.ams", true, false},       {"car.XMS", true, false},  {".wms", true, false},    {"car.ms", false, false},
        {"car.amsx", false, false},     {"carXams", false, false}, {"car.obj", false, true}, {"car.GLTF", false, true},
        {"car.gltf.bak", false, false}, {"car.glb", false, true},  {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooserOffers(c.name, isGameMesh), c.game);
        EXPECT_EQ(chooserOffers(c.name, isExchange), c.exchange);
    }
}

TEST(FormatTable, MessagesNameTheExtensionsOfTheRows) {
    // Two extensions are joined by "or", three by a comma and then "or".
    EXPECT_EQ(extensionsOf(isGameMesh), ".ams or .wms");
    EXPECT_EQ(extensionsOf(isExchange), ".obj, .glb or .gltf");
    EXPECT_EQ(extensionsOf(FileFormat::gltf), ".glb or .gltf");
    EXPECT_EQ(extensionsOf(FileFormat::wms), ".wms");
    // notText drops the game text row, so ".ams" gets "" below, while isGameMesh keeps it.
    const FormatFilter notText = [](const MeshFormat& f) { return f.role != FormatRole::gameText; };
    EXPECT_EQ(writtenKindOf("x.MTL", notText), "a material library");
    EXPECT_EQ(writtenKindOf("x.glb", notText), "a glTF file");
    EXPECT_EQ(writtenKindOf("x.wms", notText), "a binary game mesh");
    EXPECT_EQ(writtenKindOf("x.bin", notText), "");  // any program's name
    EXPECT_EQ(writtenKindOf("x.ams", notText), "");
    EXPECT_EQ(writtenKindOf("x.ams", isGameMesh), "a text game mesh");
}

// Each row's writer makes the files the row names, and the row's readers
// read back what it wrote: a reader or writer wired to the wrong row fails.
TEST(FormatTable, EveryRowReadsWhatItWrites) {
    const MeshRecord character = test::generateCharacter({4, 6, 5, true});
    for (const MeshFormat& format : meshFormats()) {
        SCOPED_TRACE(format.extension);
        test::TempDir dir;
        const std::string base = dir.file("mesh");
        MeshRecord mesh = character;
        mesh.meshName = "mesh";  // as a reader names it: the OBJ file's "mtllib" line names the library by it
        SilentFeedback quiet;
        // write returns the path it made, the base plus the row's extension.
        const std::string written = format.write(mesh, base, quiet, Replaced::discard);
        EXPECT_EQ(written, base + std::string(format.extension));
        EXPECT_EQ(formatOf(written), &format);
        // Entries with an empty extension name no file and are skipped.
        for (const WrittenFile& file : format.writes)
            if (!file.extension.empty()) {
                EXPECT_TRUE(std::filesystem::exists(base + std::string(file.extension)));
            }

        // Each row has exactly one reader, game or exchange, and it is the game reader just where
        // the row is a game mesh.
        ASSERT_TRUE((format.readGame != nullptr) != (format.readExchange != nullptr));
        EXPECT_EQ(format.readGame != nullptr, isGameMesh(format));
        MeshRecord back;
        if (format.readGame) {
            back = format.readGame(written, quiet, MeshArrays::all);
            // A read keeping only the bone arrays still gives the same positions.
            EXPECT_EQ(format.readGame(written, quiet, MeshArrays::forBones).positionVertices, back.positionVertices);
        } else {
            std::vector<std::string> read;
            // readExchange lists the files it read, with the written file first.
            back = format.readExchange(written, nullptr, quiet, read, nullptr);
            ASSERT_FALSE(read.empty());
            EXPECT_EQ(read.front(), written);
        }
        EXPECT_EQ(back.positionVertices, character.positionVertices);
        EXPECT_EQ(back.numTriangles(), character.numTriangles());
        EXPECT_EQ(back.numMaterials(), character.numMaterials());

        // The summary must count the same vertices, triangles and materials as a full read.
        const MeshSummary summary = format.summarize(written, quiet);
        EXPECT_EQ(summary.positionVertices, character.numPositionVertices());
        EXPECT_EQ(summary.triangles, character.numTriangles());
        EXPECT_EQ(summary.rest.numMaterials(), character.numMaterials());
    }
}

}  // namespace
}  // namespace qmc
