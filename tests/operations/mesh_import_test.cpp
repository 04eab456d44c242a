/*
 * Checks importToAMS, the single call that loads a mesh file, can take bones and a second texture
 * coordinate set from other files, and writes a .ams file. The fixture builds a generated
 * character and writes it as .wms, plus a copy without bone names, then converts the first to OBJ
 * and glTF, so each test reads freshly made files. One test compares the single call byte for byte
 * with the separate load, take-over and save calls. The other changes one request field per row
 * and expects a MeshError and no character.ams.
 */
#include "operations/mesh_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "formats/ams/ams_reader.h"
#include "model/mesh_error.h"
#include "operations/export_operations.h"
#include "operations/gltf_operations.h"
#include "operations/import_operations.h"
#include "support/mesh_generator.h"
#include "support/recording_feedback.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

class ImportToAMS : public ::testing::Test {
protected:
    void SetUp() override {
        character = test::generateCharacter({4, 6, 5, true});
        test::writeWMSFile(dir.file("character.wms"), character);
        // plain keeps everything but the bone names, so it is the source the refusal rows use for
        // a mesh that has no bones.
        MeshRecord plain = character;
        plain.boneNames.clear();
        test::writeWMSFile(dir.file("plain.wms"), plain);
        SilentFeedback quiet;
        // These write character.obj and character.glb beside the .wms, the inputs both tests name.
        convertToOBJ(dir.file("character.wms"), Scale(), quiet);
        convertToGLTF(dir.file("character.wms"), Scale(), quiet);
    }
    test::TempDir dir;
    MeshRecord character;
};

// The one operation does what the desktop program's buttons do one by one.
TEST_F(ImportToAMS, WritesWhatTheStepsOneByOneWrite) {
    const Scale half("50");
    MeshRecord mesh;
    test::RecordingFeedback stepwise;
    loadMeshFile(dir.file("character.obj"), mesh, stepwise);
    ASSERT_TRUE(importBones(dir.file("character.wms"), mesh, half, stepwise));
    ASSERT_TRUE(importRadiosity(dir.file("character.wms"), mesh, stepwise));
    // Saved as stepwise.ams so that character.ams, the name the single call is expected to choose,
    // stays free for it.
    saveAsAMS(mesh, dir.file("character.obj"), half, stepwise, dir.file("stepwise.ams"));

    test::RecordingFeedback atOnce;
    const std::string written = importToAMS({.input = dir.file("character.obj"),
                                             .format = FileFormat::obj,
                                             .scale = half,
                                             .bonesFrom = dir.file("character.wms"),
                                             .radiosityFrom = dir.file("character.wms")},
                                            atOnce);
    EXPECT_EQ(written, dir.file("character.ams"));
    EXPECT_EQ(test::readBytes(written), test::readBytes(dir.file("stepwise.ams")));
    // Debug lines must match in full and in order; messages are compared only by count and by the
    // last one, which names the written file.
    EXPECT_EQ(atOnce.lines, stepwise.lines);
    ASSERT_EQ(atOnce.messages.size(), stepwise.messages.size());
    EXPECT_EQ(atOnce.messages.back(), written + " written");

    // glTF keeps bones and both UV sets by itself; the text form comes back whole.
    const std::string fromGltf = importToAMS(
        {.input = dir.file("character.glb"), .format = FileFormat::gltf, .output = dir.file("g.ams")}, atOnce);
    const MeshRecord back = readAMS(fromGltf, atOnce);
    EXPECT_EQ(back.positionVertices, character.positionVertices);
    EXPECT_EQ(back.boneNames, character.boneNames);
    EXPECT_EQ(back.textureVertexArrays, character.textureVertexArrays);
}

TEST_F(ImportToAMS, RefusalsWriteNothing) {
    struct Case {
        const char* name;
        std::function<void(ImportRequest&)> change;
        std::string failure;
        // Whether any debug line was sent before the refusal: the first three rows are refused
        // from the request alone, the others only after reading an input.
        bool readAnything;
    };
    const std::string obj = dir.file("character.obj");
    const Case cases[] = {
        {"a glTF file given to from-obj", [&](ImportRequest& r) { r.input = dir.file("character.glb"); },
         "is not a Wavefront OBJ file (the name must end in .obj)", false},
        {"an OBJ file given to from-gltf", [&](ImportRequest& r) { r.format = FileFormat::gltf; },
         "is not a glTF file (the name must end in .glb or .gltf)", false},
        {"output over the bone source",
         [&](ImportRequest& r) {
             r.bonesFrom = dir.file("plain.wms");
             r.output = dir.file("plain.wms");
         },
         "is also an input of this command", false},
        {"a bone source without bones", [&](ImportRequest& r) { r.bonesFrom = dir.file("plain.wms"); },
         "has no bones to take over", true},
        {"a radiosity source without a second UV set", [&](ImportRequest& r) { r.radiosityFrom = dir.file("x.obj"); },
         "has no second texture coordinate set (radiosity) to take over", true},
        {"a scale that overflows", [&](ImportRequest& r) { r.scale = Scale("1e400"); },
         "the percentage 1e400 is too large", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a plain OBJ request with the default output and no bone or
        // radiosity source, so only its own change differs.
        ImportRequest request{.input = obj, .format = FileFormat::obj};
        c.change(request);
        test::RecordingFeedback feedback;
        try {
            importToAMS(request, feedback);
            // Reached only if importToAMS returned; an exception of any type other than MeshError
            // leaves the test.
            ADD_FAILURE() << "not refused";
        } catch (const MeshError& e) {
            EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
        }
        EXPECT_EQ(!feedback.lines.empty(), c.readAnything);
        // character.ams is the default output for the OBJ input, so its absence after each row
        // shows that no refusal left a file behind.
        EXPECT_FALSE(std::filesystem::exists(dir.file("character.ams")));
    }
}

}  // namespace
}  // namespace qmc
