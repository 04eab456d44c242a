// The glTF side through the built executable: to-gltf and from-gltf give
// the game mesh back as to-ams writes it, stored percentages, failures that
// write nothing, the editor's way with --materials, and assimp (a reader
// that is not ours) reading what to-gltf writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "formats/ams/ams_reader.h"
#include "formats/wms/wms_reader.h"
#include "robustness/gltf_glb_edit.h"
#include "support/cli_fixture.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

using test::CliRun;
using test::quote;
using test::runCli;

class GltfCli : public test::CharacterCliTest {};

// Every pass checks against to-ams's output, so --scale 100 must undo to-gltf's scaling exactly
// and both forms must carry enough to rebuild the game's record byte for byte.
TEST_F(GltfCli, BothFormsComeBackAsTheSameAmsAsToAms) {
    ASSERT_EQ(runCli("to-ams --quiet " + quote(dir.file("character.wms")), dir).status, 0);
    const std::string ams = test::readBytes(dir.file("character.ams"));
    struct Case {
        const char* options;
        const char* written;
    };
    // Each option string ends in a space so the quoted input follows it directly. The binary pass
    // writes character.glb, and the text pass writes character.gltf with a separate buffer file.
    for (const Case& c : {Case{"", "character.glb"}, Case{"--text ", "character.gltf"}}) {
        SCOPED_TRACE(c.written);
        const CliRun to =
            runCli(std::string("to-gltf --scale 100 ") + c.options + quote(dir.file("character.wms")), dir);
        ASSERT_EQ(to.status, 0) << to.err;
        EXPECT_EQ(to.err, "");
        // These counts are the character's game record: 123 positions and 196 polygons. The assimp
        // test below finds the same 196 faces.
        EXPECT_NE(to.out.find("Vertices: 123\nPolygons: 196\n"), std::string::npos) << to.out;
        EXPECT_NE(to.out.find(dir.file(c.written) + " written\n"), std::string::npos) << to.out;

        const CliRun from = runCli(
            "from-gltf --scale 100 --output " + quote(dir.file("back.ams")) + " " + quote(dir.file(c.written)), dir);
        ASSERT_EQ(from.status, 0) << from.err;
        EXPECT_EQ(from.err, "");
        EXPECT_NE(from.out.find("The file is as to-gltf wrote it"), std::string::npos) << from.out;
        EXPECT_EQ(test::readBytes(dir.file("back.ams")), ams);
    }
    // Only the text pass writes character.bin, beside the .gltf that names it.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "character.bin"));
}

TEST_F(GltfCli, StoredPercentagesScaleBothWays) {
    // With no --scale given, to-gltf takes the stored 200, so the .glb holds doubled coordinates.
    storeSetting("ScaleToObj", "200");
    ASSERT_EQ(runCli("to-gltf --quiet " + quote(dir.file("character.wms")), dir).status, 0);
    // The stored 50 halves them again. Both factors are powers of two, so the round trip loses no
    // bit and the positions compare with plain equality.
    storeSetting("ScaleFromObj", "50");
    ASSERT_EQ(runCli("from-gltf --quiet " + quote(dir.file("character.glb")), dir).status, 0);
    const MeshRecord original = readWMS(dir.file("character.wms"), quiet);
    const MeshRecord back = readAMS(dir.file("character.ams"), quiet);
    EXPECT_EQ(back.positionVertices, original.positionVertices);  // doubled and halved: exact in binary

    // An explicit --scale 100 overrides the stored 50, so the doubled coordinates reach
    // doubled.ams unchanged.
    ASSERT_EQ(runCli("from-gltf --quiet --scale 100 --output " + quote(dir.file("doubled.ams")) + " " +
                         quote(dir.file("character.glb")),
                     dir)
                  .status,
              0);
    const MeshRecord doubled = readAMS(dir.file("doubled.ams"), quiet);
    ASSERT_EQ(doubled.positionVertices.size(), original.positionVertices.size());
    for (std::size_t i = 0; i < doubled.positionVertices.size(); ++i)
        EXPECT_EQ(doubled.positionVertices[i].y, 2 * original.positionVertices[i].y) << i;
}

TEST_F(GltfCli, RequestsThatCannotBeDoneWriteNothing) {
    // The text form gives character.gltf and character.bin. The .bin's bytes are kept so the end
    // of the test can show that no failing request touched them.
    ASSERT_EQ(runCli("to-gltf --quiet --scale 100 --text " + quote(dir.file("character.wms")), dir).status, 0);
    const std::string bin = test::readBytes(dir.file("character.bin"));
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    // x.obj is a readable file whose name carries neither a glTF nor a game-mesh extension, so it
    // serves as the wrong-kind input for several cases.
    test::writeBytes(dir.file("x.obj"), "v 0 0 0\n");
    // Status 1 marks a request that reached the files and could not be done. Status 2 marks a
    // command line that is malformed: two inputs, or an empty --materials name.
    const Case cases[] = {
        {"from-gltf " + quote(dir.file("x.obj")), 1, "is not a glTF file (the name must end in .glb or .gltf)"},
        {"from-gltf --materials " + quote(dir.file("x.obj")) + " " + quote(dir.file("character.gltf")), 1,
         "not a game mesh (the name must end in .ams or .wms)"},
        {"from-gltf --output " + quote(dir.file("character.bin")) + " " + quote(dir.file("character.gltf")), 1,
         "character.bin"},
        {"from-gltf --output " + quote(dir.file("o.ams")) + " " + quote(dir.file("a.glb")) + " " +
             quote(dir.file("b.glb")),
         2, "takes one FILE only"},
        {"from-gltf --materials '' " + quote(dir.file("character.gltf")), 2, "needs a file name"},
        {"to-gltf " + quote(dir.file("missing.wms")), 1, "no such file"},
        {"to-gltf " + quote(dir.file("x.obj")), 1, "is not a game mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = runCli(c.args, dir);
        EXPECT_EQ(r.status, c.status);
        // The message may go to either stream, so both are searched together.
        EXPECT_NE((r.err + r.out).find(c.says), std::string::npos) << r.err;
    }
    EXPECT_EQ(test::readBytes(dir.file("character.bin")), bin);
    // Neither the two-input request nor to-gltf on x.obj may leave a partial output behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "o.ams"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x.glb"));
}

// An editor that exports without custom properties: the file says nothing
// of the game; --materials gives what it lacks, and without it the tool says
// what it had to guess.
TEST_F(GltfCli, WithoutCustomPropertiesMaterialsComeFromTheOriginal) {
    // The custom properties live in "extras" on the first mesh and on each material. Erasing them
    // gives what an editor's export without custom properties would hold.
    ASSERT_EQ(runCli("to-gltf --quiet --scale 100 " + quote(dir.file("character.wms")), dir).status, 0);
    test::Glb glb = test::readGlb(dir.file("character.glb"));
    glb.json["meshes"][0].erase("extras");
    for (auto& m : glb.json["materials"]) m.erase("extras");
    test::writeGlb(dir.file("edited.glb"), glb);

    // Without --output this writes edited.ams. The run must still succeed, but it warns that the
    // game's bone numbers had to be guessed.
    const CliRun guessed = runCli("from-gltf --quiet --scale 100 " + quote(dir.file("edited.glb")), dir);
    ASSERT_EQ(guessed.status, 0) << guessed.err;
    EXPECT_NE(guessed.err.find("quorvex-mesh: warning: the file records no game bone numbers"), std::string::npos)
        << guessed.err;

    // The same default output name means this run overwrites edited.ams. The checks below
    // therefore see only the --materials result, which must raise no warning.
    const CliRun r = runCli("from-gltf --quiet --scale 100 --materials " + quote(dir.file("character.wms")) + " " +
                                quote(dir.file("edited.glb")),
                            dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const MeshRecord original = readWMS(dir.file("character.wms"), quiet);
    const MeshRecord back = readAMS(dir.file("edited.ams"), quiet);
    ASSERT_EQ(back.materials.size(), original.materials.size());
    // Every game field of each material is compared in order. This shows --materials restores what
    // the stripped extras held, not just the names.
    for (std::size_t i = 0; i < back.materials.size(); ++i) {
        SCOPED_TRACE(i);
        const Material& a = back.materials[i];
        const Material& b = original.materials[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.ambient, b.ambient);
        EXPECT_EQ(a.diffuse, b.diffuse);
        EXPECT_EQ(a.specular, b.specular);
        EXPECT_EQ(a.power, b.power);
        EXPECT_EQ(a.texture, b.texture);
        EXPECT_EQ(a.srcBlend, b.srcBlend);
        EXPECT_EQ(a.dstBlend, b.dstBlend);
        EXPECT_EQ(a.uRepeat, b.uRepeat);
        EXPECT_EQ(a.vOffset, b.vOffset);
    }
    EXPECT_EQ(back.boneNames, original.boneNames);
    EXPECT_EQ(back.numPositionVertices(), original.numPositionVertices());
}

// std::system runs the shell's command -v, which returns 0 only when an assimp executable is on
// the PATH. Its output is discarded.
bool assimpInstalled() { return std::system("command -v assimp >/dev/null 2>&1") == 0; }

// assimp, which knows nothing of this program, reads the .glb: the counts,
// the bones by their game names, and every vertex's weights.
TEST_F(GltfCli, AssimpReadsTheSkinnedMesh) {
    if (!assimpInstalled())
        GTEST_SKIP() << "assimp is not installed (Debian package assimp-utils); scripts/setup.sh installs it";
    ASSERT_EQ(runCli("to-gltf --quiet --scale 100 " + quote(dir.file("character.wms")), dir).status, 0);
    const std::string glb = dir.file("character.glb");
    const std::string info = dir.file("info.txt");
    // The command's stdout and stderr both go to info.txt, which the lambda below parses.
    ASSERT_EQ(std::system(("assimp info " + quote(glb) + " >" + quote(info) + " 2>&1").c_str()), 0);
    const std::string text = test::readBytes(info);
    auto field = [&](const std::string& name) {
        // The lambda reads the number that follows "NAME:" in assimp's report. value stays -1 when
        // no number can be read there, so the comparison fails with the report shown.
        std::istringstream in(text.substr(text.find(name + ":") + name.size() + 1));
        long value = -1;
        in >> value;
        return value;
    };
    EXPECT_EQ(field("Faces"), 196) << text;
    EXPECT_EQ(field("Materials"), 3) << text;

    const std::string json = dir.file("assimp.json");
    // -fassjson makes assimp write its own scene as JSON. That JSON lists per mesh a flat vertices
    // array, faces, texture coordinate sets and bones with (vertex, weight) pairs.
    ASSERT_EQ(std::system(("assimp export " + quote(glb) + " " + quote(json) + " -fassjson >/dev/null 2>&1").c_str()),
              0);
    const nlohmann::json scene = nlohmann::json::parse(test::readBytes(json));
    const MeshRecord original = readWMS(dir.file("character.wms"), quiet);
    // Positions map back to the game's vertex index by exact float equality. This works because
    // --scale 100 leaves coordinates unchanged, and the count check below proves each vertex is
    // found.
    std::map<std::array<float, 3>, std::size_t> positionAt;
    for (std::size_t i = 0; i < original.positionVertices.size(); ++i) {
        const Vector3& p = original.positionVertices[i];
        positionAt[{p.x, p.y, p.z}] = i;
    }
    std::size_t faces = 0, weighted = 0;
    for (const auto& mesh : scene["meshes"]) {
        faces += mesh["faces"].size();
        const auto& vertices = mesh["vertices"];
        // assimp's vertices array holds three floats per vertex, so its length divided by 3 is the
        // vertex count.
        std::vector<std::map<std::string, double>> weightsOf(vertices.size() / 3);
        for (const auto& bone : mesh["bones"])
            for (const auto& w : bone["weights"])  // assimp lists some bones with weight 0
                if (w[1].get<double>() > 0) weightsOf[w[0].get<std::size_t>()][bone["name"]] += w[1].get<double>();
        // Two texture coordinate sets per mesh are expected from what to-gltf writes.
        ASSERT_EQ(mesh["texturecoords"].size(), 2u);
        for (std::size_t v = 0; v < weightsOf.size(); ++v) {
            const std::array<float, 3> p = {vertices[3 * v].get<float>(), vertices[3 * v + 1].get<float>(),
                                            vertices[3 * v + 2].get<float>()};
            ASSERT_EQ(positionAt.count(p), 1u) << "vertex " << v;
            const auto list = original.boneWeights.of(positionAt[p]);
            double sum = 0;
            std::map<std::string, double> expected;
            for (const BoneWeight& e : list) {
                // Game weights are keyed by bone name, since assimp reports bones by name and not
                // by the game's number. sum collects the total for normalising.
                expected[original.boneNames[static_cast<std::size_t>(e.boneNr)]] += e.weight;
                sum += e.weight;
            }
            // Equal map sizes mean assimp reports exactly the bones with a nonzero game weight, no
            // more and no fewer.
            ASSERT_EQ(weightsOf[v].size(), expected.size()) << "vertex " << v;
            // Exported weights are compared with the game weights divided by their sum. For
            // example, game weights 3 and 1 are expected as 0.75 and 0.25.
            for (const auto& [name, weight] : expected) EXPECT_NEAR(weightsOf[v][name], weight / sum, 1e-6) << name;
            ++weighted;
        }
    }
    EXPECT_EQ(faces, 196u);
    EXPECT_EQ(weighted, 149u);  // the game's 123 positions, split where UV sets or normals differ
}

}  // namespace
}  // namespace qmc
