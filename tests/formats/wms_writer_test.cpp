// The binary writer is the reader's inverse: what it writes reads back as
// the mesh it was given, and what the reader read writes back as the same
// bytes. What the binary form cannot hold is refused, naming it, before a
// byte is written.
#include "formats/wms/wms_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "formats/ams/ams_reader.h"
#include "formats/ams/ams_writer.h"
#include "formats/common/writable_text.h"
#include "formats/wms/wms_reader.h"
#include "model/mesh_error.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

namespace fs = std::filesystem;

MeshRecord readBack(const std::string& bytes) {
    SilentFeedback quiet;
    return readWMSBytes(bytes, "back.wms", quiet);
}

// The mesh as the reader gives it: every length beside its text.
MeshRecord withLengths(MeshRecord m) {
    m.classNameLength = static_cast<int32_t>(m.className.size());
    for (Material& mat : m.materials) {
        mat.classNameLength = static_cast<int32_t>(mat.className.size());
        mat.nameLength = static_cast<int32_t>(mat.name.size());
        mat.textureLength = static_cast<int32_t>(mat.texture.size() - std::string("..\\texture\\.png").size());
    }
    m.meshName = "back";
    return m;
}

MeshRecord withoutUvSetsNormalsOrBones() {
    MeshRecord m = test::generateCharacter({3, 4, 2, false});
    m.textureVertexArrays.clear();
    m.textureTriangleArrays.clear();
    m.normalVertices.clear();
    for (Triangle& t : m.triangles) t.normalVertexNr = {-1, -1, -1};
    m.boneNames.clear();
    m.boneWeights.clear();
    return m;
}

// Names at the edges of what a counted string holds: empty, every byte
// value (NUL and line breaks included: the binary form has no lines), and
// longer than the writer's pieces of a string.
MeshRecord namesAtTheEdges() {
    MeshRecord m = test::generateCharacter({2, 3, 4, true});
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
    m.className = "A";
    m.boneNames = {"", everyByte, std::string(5000, 'x'), "\r\n}\r\n"};
    m.materials[0].name = everyByte;
    m.materials[0].className = "";
    m.materials[1].name = "";
    m.materials[1].texture = "..\\texture\\" + std::string(10000, '\xe9') + ".png";
    m.materials[2].texture = "..\\texture\\dark.wood.png";
    return withLengths(m);
}

// Values the text form cannot spell but the binary form holds to the bit.
MeshRecord oddNumbers() {
    MeshRecord m = test::generateCharacter({2, 3, 5, true});
    m.positionVertices[0] = {std::numeric_limits<float>::quiet_NaN(), -0.0f, std::numeric_limits<float>::infinity()};
    m.positionVertices[1].x = std::numeric_limits<float>::denorm_min();
    m.triangles[0] = {INT32_MIN, -7, {INT32_MAX, -1, 0}, {-1, -1, -1}};
    m.boneWeights.replace(0, {});
    m.boneWeights.replace(1, {{-3, std::nanf("")}, {1000, 2.5e-30f}});
    m.textureVertexArrays[1].entries[2] = {-1e30f, std::numeric_limits<float>::quiet_NaN(), 0};
    m.materials[0].unknown1 = -1;
    m.materials[0].unknown2 = 123456;
    m.materials[0].power = -std::numeric_limits<float>::infinity();
    return withLengths(m);
}

struct Fixture {
    const char* name;
    std::function<MeshRecord()> make;
};

const Fixture kMeshes[] = {
    {"the example character",
     [] {
         SilentFeedback quiet;
         return readWMS(QMC_EXAMPLES_DIR "/character.wms", quiet);
     }},
    {"a small generated mesh",
     [] {
         return withLengths(test::generateCharacter({1, 3, 1, false}));
     }},
    {"a generated mesh with a hat",
     [] {
         return withLengths(test::generateCharacter({20, 30, 7, true, true}));
     }},
    {"no UV sets, normals or bones", [] { return withLengths(withoutUvSetsNormalsOrBones()); }},
    {"empty UV sets and lists",
     [] {
         MeshRecord m = withLengths(test::generateCharacter({1, 3, 1, true}));
         m.textureVertexArrays[1].entries.clear();
         m.textureTriangleArrays.emplace_back();
         m.boneWeights.replace(2, {});
         return m;
     }},
    {"nothing but the header",
     [] {
         MeshRecord m;
         m.className = "Tarvokine::MVFMesh";
         return withLengths(m);
     }},
    {"names at the edges", namesAtTheEdges},
    {"numbers the text form cannot spell", oddNumbers},
};

TEST(WriteWMS, WhatItWritesReadsBackAndWritesTheSameBytes) {
    for (const Fixture& f : kMeshes) {
        SCOPED_TRACE(f.name);
        MeshRecord mesh = f.make();
        mesh.meshName = "back";
        const std::string bytes = wmsBytes(mesh, "out.wms");
        const MeshRecord back = readBack(bytes);
        EXPECT_EQ(wmsBytes(back, "again.wms"), bytes);
        // NaN is no value equal to itself: those meshes compare by their bytes alone.
        if (std::string(f.name).find("numbers") == std::string::npos) {
            EXPECT_EQ(back, mesh);
        }
    }
}

TEST(WriteWMS, TheExampleWritesBackByteForByteFromEitherForm) {
    SilentFeedback quiet;
    const std::string example = test::readBytes(QMC_EXAMPLES_DIR "/character.wms");
    EXPECT_EQ(wmsBytes(readWMS(QMC_EXAMPLES_DIR "/character.wms", quiet), "out.wms"), example);
    // The text form has no header text and no length fields: the game's
    // header and the texts' own lengths make the same file.
    EXPECT_EQ(wmsBytes(readAMS(QMC_EXAMPLES_DIR "/character.ams", quiet), "out.wms"), example);
}

// Text the text writer made goes through the binary form and comes back
// as the same text.
TEST(WriteWMS, TextThroughTheBinaryFormComesBackTheSame) {
    test::TempDir dir;
    SilentFeedback quiet;
    for (const Fixture& f : kMeshes) {
        if (std::string(f.name).find("numbers") != std::string::npos) continue;  // no text for NaN to come back from
        SCOPED_TRACE(f.name);
        MeshRecord mesh = f.make();
        // The text form holds names on lines of their own.
        for (std::string& name : mesh.boneNames)
            if (!isWritableText(name)) name = "cut";
        for (Material& m : mesh.materials)
            if (!isWritableText(m.name)) m.name = "cut";
        writeAMS(dir.file("first.ams"), mesh, quiet);
        writeWMS(dir.file("middle.wms"), readAMS(dir.file("first.ams"), quiet), quiet);
        writeAMS(dir.file("again.ams"), readWMS(dir.file("middle.wms"), quiet), quiet);
        EXPECT_EQ(test::readBytes(dir.file("again.ams")), test::readBytes(dir.file("first.ams")));
    }
}

TEST(WriteWMS, TexturesAreStoredByTheirBareName) {
    struct Row {
        const char* texture;
        const char* readBack;
    };
    const Row rows[] = {
        {"..\\texture\\wood.png", "..\\texture\\wood.png"},
        {"..\\texture\\dark.wood.png", "..\\texture\\dark.wood.png"},
        {"..\\texture\\.png", "..\\texture\\.png"},
        {"wood", "..\\texture\\wood.png"},  // a library's map name
        {"", "..\\texture\\.png"},          // a text mesh's material without a texture line
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.texture);
        MeshRecord mesh;
        mesh.materials.push_back(makeLibraryMaterial("m"));
        mesh.materials[0].texture = r.texture;
        EXPECT_EQ(readBack(wmsBytes(mesh, "out.wms")).materials[0].texture, r.readBack);
    }
}

TEST(WriteWMS, AMeshWithoutHeaderTextGetsTheGames) {
    EXPECT_EQ(readBack(wmsBytes(MeshRecord{}, "out.wms")).className, kGameMeshClassName);
}

// A name edited after reading leaves its length field behind: the file
// takes the name's own length.
TEST(WriteWMS, LengthFieldsAreTheTextsOwn) {
    MeshRecord mesh = test::generateCharacter({2, 3, 1, true});
    mesh.materials[0].name = "Renamed";
    mesh.materials[1].texture = "..\\texture\\suede.png";
    mesh.materials[2].classNameLength = 0;
    mesh.classNameLength = 99;
    const MeshRecord back = readBack(wmsBytes(mesh, "out.wms"));
    EXPECT_EQ(back.materials[0].nameLength, 7);
    EXPECT_EQ(back.materials[0].name, "Renamed");
    EXPECT_EQ(back.materials[1].textureLength, 5);
    EXPECT_EQ(back.materials[2].classNameLength, 19);
    EXPECT_EQ(back.classNameLength, 18);
}

// What the binary form has no place for fails the write, naming it; the old
// file stays, and no other file appears.
TEST(WriteWMS, WhatTheBinaryFormCannotHoldIsRefusedAndNothingIsWritten) {
    struct Row {
        const char* what;
        std::function<void(MeshRecord&)> change;
        const char* says;
    };
    const Row rows[] = {
        {"a texture path of another form", [](MeshRecord& m) { m.materials[1].texture = "C:\\maps\\stone.tga"; },
         "the texture of material 2 \"C:\\maps\\stone.tga\" is neither a bare name nor ..\\texture\\NAME.png"},
        {"a texture name with an extension", [](MeshRecord& m) { m.materials[2].texture = "dark.wood"; },
         "the texture of material 3 \"dark.wood\""},
        {"a texture name with a folder", [](MeshRecord& m) { m.materials[0].texture = "maps\\stone"; },
         "the texture of material 1 \"maps\\stone\""},
        {"a texture vertex's third value", [](MeshRecord& m) { m.textureVertexArrays[1].entries[4].w = 3; },
         "texture vertex 5 of UV set 2 holds a third value (w = 3), which the binary form has no field for"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        test::TempDir dir;
        const std::string target = dir.file("out.wms");
        test::writeBytes(target, "old");
        MeshRecord mesh = test::generateCharacter({2, 3, 1, true});
        r.change(mesh);
        test::RecordingFeedback feedback;
        try {
            writeWMS(target, mesh, feedback, Replaced::keepAsBackup);
            ADD_FAILURE() << "written";
        } catch (const MeshError& e) {
            EXPECT_EQ(e.path(), target);
            EXPECT_NE(e.detail().find(r.says), std::string::npos) << e.detail();
        }
        EXPECT_TRUE(feedback.messages.empty());
        EXPECT_EQ(test::readBytes(target), "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

TEST(WriteWMS, ReplacesTheOldFileKeepingItAsBackupWhenAsked) {
    test::TempDir dir;
    const std::string target = dir.file("out.wms");
    test::writeBytes(target, "old");
    const MeshRecord mesh = test::generateCharacter({2, 3, 1, true});
    test::RecordingFeedback feedback;
    writeWMS(target, mesh, feedback, Replaced::keepAsBackup);
    EXPECT_EQ(feedback.messages, std::vector<std::string>{target + " written"});
    EXPECT_EQ(test::readBytes(target), wmsBytes(mesh, target));
    EXPECT_EQ(test::readBytes(target + ".bak"), "old");
}

}  // namespace
}  // namespace qmc
