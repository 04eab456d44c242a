// The Wavefront side through the built executable: to-obj, from-obj with
// bones and radiosity, stored percentages, and failures that write nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "formats/ams/ams_reader.h"
#include "formats/wms/wms_reader.h"
#include "model/number_parse.h"
#include "model/number_text.h"
#include "support/cli_fixture.h"
#include "support/cli_runner.h"
#include "support/mesh_generator.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

using test::CliRun;
using test::quote;
using test::runCli;

class WavefrontCli : public test::CharacterCliTest {};

TEST_F(WavefrontCli, RoundTripKeepsGeometryBonesAndRadiosity) {
    // Passing --scale 100 keeps any stored percentage out of this run; without --output the .obj
    // is named after the input and written beside it, and stdout names that path on the line after
    // "File written as:".
    const CliRun toObj = runCli("to-obj --scale 100 " + quote(dir.file("character.wms")), dir);
    ASSERT_EQ(toObj.status, 0) << toObj.err;
    EXPECT_NE(toObj.out.find("File written as: \n" + dir.file("character.obj") + "\n"), std::string::npos);

    // Bones and radiosity are both taken from the same character.wms that was converted, and
    // --output sends the result to back.ams instead of the name derived from the .obj.
    const CliRun fromObj = runCli("from-obj --scale 100 --bones " + quote(dir.file("character.wms")) + " --radiosity " +
                                      quote(dir.file("character.wms")) + " --output " + quote(dir.file("back.ams")) +
                                      " " + quote(dir.file("character.obj")),
                                  dir);
    ASSERT_EQ(fromObj.status, 0) << fromObj.err;
    const MeshRecord original = readWMS(dir.file("character.wms"), quiet);
    const MeshRecord back = readAMS(dir.file("back.ams"), quiet);
    // When every position vertex finds an exact match the exact count equals the vertex count and
    // the calculated count is 0; at scale 100 both ways the positions come back unchanged.
    EXPECT_NE(
        fromObj.out.find("Exact weights: " + intText(original.numPositionVertices()) + "\nCalculated weights: 0\n"),
        std::string::npos)
        << fromObj.out;
    EXPECT_EQ(back.positionVertices, original.positionVertices);
    EXPECT_EQ(back.textureVertexArrays, original.textureVertexArrays);
    EXPECT_EQ(back.boneNames, original.boneNames);
    EXPECT_EQ(back.boneWeights, original.boneWeights);
    // Set 2 is copied by triangle number; set 1 travels with each face.
    ASSERT_EQ(back.numTextureTriangleArrays(), 2);
    EXPECT_EQ(back.textureTriangleArrays[1], original.textureTriangleArrays[1]);
    ASSERT_EQ(back.numTriangles(), original.numTriangles());
    // Faces come back grouped by material; each keeps its corners, material and UV corners.
    for (std::size_t j = 0; j < back.triangles.size(); ++j) {
        const Triangle& t = back.triangles[j];
        std::size_t i = 0;
        while (i < original.triangles.size() && original.triangles[i].positionVertexNr != t.positionVertexNr) ++i;
        // Stops this test when no original triangle has these corners, so the indexing by i below
        // stays in range.
        ASSERT_LT(i, original.triangles.size()) << j;
        EXPECT_EQ(original.triangles[i].materialNr, t.materialNr);
        // Set 1 is stored as textureTriangleArrays[0], so its entry for back triangle j must equal
        // the original entry for the matched triangle i.
        EXPECT_EQ(original.textureTriangleArrays[0].entries[i], back.textureTriangleArrays[0].entries[j]);
    }
}

// A position whose 7-digit text does not read back to the same Float32 is
// served by the nearest-vertex rule; the two counts still add up.
TEST_F(WavefrontCli, PositionsBeyondSevenDigitsAreMatchedByTheNearestVertex) {
    MeshRecord mesh = test::generateCharacter({3, 4, 8, true});
    // Both values have more than seven significant digits, so their seven-digit text in the .obj
    // does not read back to the same Float32.
    mesh.positionVertices[0].y = 0.123456789f;
    mesh.positionVertices[1].z = 1234.56789f;
    test::writeWMSFile(dir.file("fine.wms"), mesh);
    ASSERT_EQ(runCli("to-obj --quiet --scale 100 " + quote(dir.file("fine.wms")), dir).status, 0);
    const CliRun r =
        runCli("from-obj --scale 100 --bones " + quote(dir.file("fine.wms")) + " " + quote(dir.file("fine.obj")), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // The two altered vertices are counted as calculated and the other 18 as exact, so the two
    // counts add up to the 20 vertices.
    EXPECT_NE(r.out.find("Exact weights: 18\nCalculated weights: 2\n"), std::string::npos) << r.out;
    // The weights match the generated mesh exactly, so each of the two altered vertices was given
    // the weights of its own original vertex.
    EXPECT_EQ(readAMS(dir.file("fine.ams"), quiet).boneWeights, mesh.boneWeights);
}

TEST_F(WavefrontCli, ScaleComesFromTheOptionOrTheStoredSettings) {
    struct Case {
        const char* option;  // "" = no --scale
        const char* stored;  // "" = nothing stored
        float factor;
    };
    // For example, a stored "200" with no option gives a factor of 2, while --scale 100 with "200"
    // stored gives 1 because the option wins; an empty --scale value gives 0.
    const Case cases[] = {{"--scale 50", "", 0.5f}, {"", "", 1},          {"", "200", 2}, {"--scale 100", "200", 1},
                          {"--scale -100", "", -1}, {"--scale ''", "", 0}};
    const MeshRecord original = readWMS(dir.file("character.wms"), quiet);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " stored " + c.stored);
        // Removing the config folder before each case keeps a percentage stored by an earlier case
        // from leaking into this one.
        std::filesystem::remove_all(dir.path() / "config");
        if (*c.stored) storeSetting("ScaleToObj", c.stored);
        const CliRun r =
            runCli(std::string("to-obj --quiet ") + c.option + " " + quote(dir.file("character.wms")), dir);
        ASSERT_EQ(r.status, 0) << r.err;
        std::ifstream obj(dir.file("character.obj"));
        std::string line;
        // The first line is skipped, and the second line is the first vertex.
        std::getline(obj, line);  // mtllib
        std::getline(obj, line);
        const Vector3 v = original.positionVertices[0];
        char expected[128];
        // The expected line ends in \r because getline removes only the \n of each CRLF line end.
        // x is built by passing floatText through parseNumber and doubleText, while y and z use
        // floatText directly.
        std::snprintf(expected, sizeof expected, "v %s %s %s\r",
                      doubleText(parseNumber(floatText(v.x * c.factor))).c_str(), floatText(v.y * c.factor).c_str(),
                      floatText(v.z * c.factor).c_str());
        EXPECT_EQ(line, expected);
    }
}

// A percentage stored long ago must not resize a script's files unnoticed.
TEST_F(WavefrontCli, AStoredPercentageInUseIsSaidOnStderr) {
    struct Case {
        const char* command;
        const char* key;
        const char* stored;  // "" = nothing stored
        const char* option;
        bool said;
    };
    // A stored percentage is announced only when it is actually used: stored and other than 100,
    // with no --scale given. to-gltf also reads ScaleToObj, and "12.50" is echoed exactly as it
    // was stored.
    const Case cases[] = {
        {"to-obj", "ScaleToObj", "50", "", true},     {"to-obj", "ScaleToObj", "50", "--scale 50", false},
        {"to-obj", "ScaleToObj", "100", "", false},   {"to-obj", "ScaleToObj", "", "", false},
        {"to-obj", "ScaleToObj", "12.50", "", true},  {"to-gltf", "ScaleToObj", "50", "", true},
        {"from-obj", "ScaleFromObj", "50", "", true}, {"from-obj", "ScaleFromObj", "50", "--scale 100", false},
    };
    // Creates character.obj for the from-obj cases before any config exists; --scale 100 keeps the
    // file free of any stored value.
    ASSERT_EQ(runCli("to-obj --quiet --scale 100 " + quote(dir.file("character.wms")), dir).status, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.option + " stored \"" + c.stored + "\"");
        std::filesystem::remove_all(dir.path() / "config");
        if (*c.stored) storeSetting(c.key, c.stored);
        // from-obj converts the .obj back, while to-obj and to-gltf read the .wms.
        const std::string input = dir.file(std::string(c.command) == "from-obj" ? "character.obj" : "character.wms");
        const CliRun r =
            runCli(std::string(c.command) + " --quiet " + c.option + " " + quote(input) +
                       (std::string(c.command) == "from-obj" ? " --output " + quote(dir.file("o.ams")) : ""),
                   dir);
        ASSERT_EQ(r.status, 0) << r.err;
        // stderr must hold exactly this one line, with the stored text quoted verbatim, or nothing
        // at all.
        EXPECT_EQ(r.err, c.said ? "quorvex-mesh: scaling to " + std::string(c.stored) +
                                      " % (stored by the desktop program; give --scale to choose)\n"
                                : "");
    }
}

// The stored percentage comes from a module beside the program; a copy of the
// program without it must not quietly convert at 100 %.
TEST_F(WavefrontCli, AToolAwayFromItsSettingsModuleAsksForTheScale) {
    std::filesystem::create_directories(dir.path() / "alone");
    const std::string alone = dir.file("alone/quorvex-mesh");
    // The executable is copied into a folder of its own, with nothing placed beside it.
    std::filesystem::copy_file(QMC_CLI_EXE, alone);
    // A percentage is stored, yet the copy must still fail, because it cannot reach the stored
    // value.
    storeSetting("ScaleToObj", "200");
    const std::string wms = quote(dir.file("character.wms"));
    for (const char* command : {"to-obj", "to-gltf", "from-obj"}) {
        SCOPED_TRACE(command);
        const std::string input = std::string(command) == "from-obj" ? quote(dir.file("character.obj")) : wms;
        // runProgram starts the lone copy instead of the built program that runCli uses.
        const CliRun r = test::runProgram(alone, std::string(command) + " --quiet " + input, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("quorvex-mesh: cannot read the percentage stored by the desktop program (cannot load the "
                             "settings module: "),
                  std::string::npos)
            << r.err;
        // The detail of the load failure sits between the two checked fragments and is left
        // unchecked.
        EXPECT_NE(r.err.find("); give it with --scale\n"), std::string::npos) << r.err;
        // character.obj is never made in this test, so neither output file may appear for any of
        // the three commands.
        EXPECT_FALSE(std::filesystem::exists(dir.file("character.obj")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("character.glb")));
    }
    // What needs no stored value works as ever.
    EXPECT_EQ(test::runProgram(alone, "to-obj --quiet --scale 100 " + wms, dir).status, 0);
    EXPECT_EQ(test::runProgram(alone, "info " + wms, dir).status, 0);
}

TEST_F(WavefrontCli, FailuresWriteNothingAndSayWhy) {
    // Creates character.obj, which the from-obj cases below use as their valid input.
    ASSERT_EQ(runCli("to-obj --quiet " + quote(dir.file("character.wms")), dir).status, 0);
    MeshRecord plain = test::generateCharacter({});
    // With no bone names and only one UV set, plain.wms cannot supply bones or radiosity, which
    // the last two cases rely on.
    plain.boneNames.clear();
    plain.textureVertexArrays.resize(1);
    plain.textureTriangleArrays.resize(1);
    test::writeWMSFile(dir.file("plain.wms"), plain);
    test::writeBytes(dir.file("empty.obj"), "");
    // A valid .obj under a name with no extension, so that only the name check can fail.
    std::filesystem::copy_file(dir.file("character.obj"), dir.file("noext"));
    struct Case {
        std::string args;
        std::string reason;
    };
    const Case cases[] = {
        {"to-obj " + quote(dir.file("missing.wms")), "no such file"},
        {"to-obj " + quote(dir.file("character.obj")), ".ams or .wms"},
        {"from-obj " + quote(dir.file("empty.obj")), "Error #:"},
        {"from-obj " + quote(dir.file("missing.obj")), "Error #:"},
        {"from-obj " + quote(dir.file("noext")), "must end in .obj"},
        {"from-obj --output " + quote(dir.file("nofolder/x.ams")) + " " + quote(dir.file("character.obj")), "nofolder"},
        {"from-obj --bones " + quote(dir.file("plain.wms")) + " " + quote(dir.file("character.obj")), "no bones"},
        {"from-obj --radiosity " + quote(dir.file("plain.wms")) + " " + quote(dir.file("character.obj")), "radiosity"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = runCli(c.args, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        // Each failure is reported in exactly one stderr line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // character.ams is the default output name for character.obj, so its absence shows that no
        // failing case wrote a file.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "character.ams"));
        // The folder named in --output must not be created either.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "nofolder"));
    }
}

// The shipped edited model: quads, a hexagon, blank-named materials, textures
// in a subfolder. Taking bones and radiosity over from the character gives it
// the character's weights, UV sets and faces back; only the moved hat differs.
TEST_F(WavefrontCli, ShippedEditedModelTakesBonesAndRadiosityOver) {
    // Copies the edited example model and its .mtl into the test folder from QMC_EXAMPLES_DIR.
    for (const char* name : {"character_edit.obj", "character_edit.mtl"})
        std::filesystem::copy_file(std::string(QMC_EXAMPLES_DIR "/") + name, dir.file(name));
    // Without --output the result is written to character_edit.ams.
    const CliRun r = runCli("from-obj --scale 100 --bones " + quote(dir.file("character.wms")) + " --radiosity " +
                                quote(dir.file("character.wms")) + " " + quote(dir.file("character_edit.obj")),
                            dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // 117 + 6 = 123, the character's vertex count; the 6 calculated weights belong to the moved
    // hat vertices.
    EXPECT_NE(r.out.find("Exact weights: 117\nCalculated weights: 6\n"), std::string::npos) << r.out;
    const MeshRecord original = readWMS(dir.file("character.wms"), quiet);
    const MeshRecord edited = readAMS(dir.file("character_edit.ams"), quiet);
    // The triangles equal the original despite the OBJ's quads and hexagon, because the faces are
    // taken over from the radiosity source.
    EXPECT_EQ(edited.triangles, original.triangles);
    EXPECT_EQ(edited.textureVertexArrays, original.textureVertexArrays);
    EXPECT_EQ(edited.textureTriangleArrays, original.textureTriangleArrays);
    EXPECT_EQ(edited.boneWeights, original.boneWeights);
    EXPECT_EQ(edited.boneNames, original.boneNames);
    ASSERT_EQ(edited.numMaterials(), 3);
    EXPECT_EQ(edited.materials[0].name, "Bare Skin");
    EXPECT_EQ(edited.materials[2].name, "Leather Boots");
    // The texture from the subfolder is stored as a relative path with backslashes.
    EXPECT_EQ(edited.materials[2].texture, "..\\texture\\boots.png");
    for (std::size_t i = 0; i < original.positionVertices.size(); ++i) {
        Vector3 expected = original.positionVertices[i];
        // Vertices 117 and up are the hat, raised by 0.25 in y; every other vertex must match
        // exactly.
        if (i >= 117) expected.y += 0.25f;
        ASSERT_EQ(edited.positionVertices[i], expected) << i;
    }
}

TEST_F(WavefrontCli, InfoReadsObjThroughTheSameLoader) {
    ASSERT_EQ(runCli("to-obj --quiet " + quote(dir.file("character.wms")), dir).status, 0);
    const CliRun r = runCli("info " + quote(dir.file("character.obj")), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("Material 1")),
              "Vertices: 123\nPolygons: 196\nMaterials: 3\nBone Names: 0\nBone Weights: 0\n");
    EXPECT_NE(r.out.find("Material 1: Bare Skin\n  flags 0 (), srcBlend 4, dstBlend 5, power 0, texture skin\n"),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace qmc
