// Runs the built command-line tool as a user would, in temp folders.
#include <gtest/gtest.h>
#include <string>

#include "formats/ams/ams_reader.h"
#include "formats/ams/ams_writer.h"
#include "support/mesh_generator.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

using test::CliRun;
using test::quote;
using test::runCli;

TEST(Cli, ToAmsConvertsTheExampleLosslessly) {
    test::TempDir dir;
    const std::string wms = dir.file("character.wms");
    std::filesystem::copy_file(QMC_EXAMPLES_DIR "/character.wms", wms);
    const CliRun r = runCli("to-ams " + quote(wms), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("No of vertices: "), std::string::npos);
    EXPECT_NE(r.out.find("Bone Weights: "), std::string::npos);
    EXPECT_NE(r.out.find(dir.file("character.ams") + " written\n"), std::string::npos);

    // Same content as the text form shipped beside it, and writing what was read gives the same bytes again.
    SilentFeedback quiet;
    const MeshRecord fromCli = readAMS(dir.file("character.ams"), quiet);
    const MeshRecord shipped = readAMS(QMC_EXAMPLES_DIR "/character.ams", quiet);
    EXPECT_EQ(fromCli.positionVertices, shipped.positionVertices);
    EXPECT_EQ(fromCli.boneWeights, shipped.boneWeights);
    EXPECT_EQ(fromCli.boneNames, shipped.boneNames);
    writeAMS(dir.file("again.ams"), fromCli, quiet);
    EXPECT_EQ(test::readBytes(dir.file("again.ams")), test::readBytes(dir.file("character.ams")));
    EXPECT_EQ(test::readBytes(dir.file("character.ams")), test::readBytes(QMC_EXAMPLES_DIR "/character.ams"));
}

TEST(Cli, QuietLeavesOutDebugLinesButNotTheMessage) {
    test::TempDir dir;
    test::writeWMSFile(dir.file("m.wms"), test::generateCharacter({}));
    const CliRun r = runCli("to-ams --quiet " + quote(dir.file("m.wms")), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("m.ams") + " written\n");
}

TEST(Cli, BatchGoesOnAfterAFailureAndExitsOne) {
    test::TempDir dir;
    test::writeWMSFile(dir.file("a.wms"), test::generateCharacter({}));
    test::writeBytes(dir.file("broken.wms"), std::string(10, '\0'));
    test::writeWMSFile(dir.file("b.wms"), test::generateCharacter({}));
    const CliRun r = runCli("to-ams --quiet " + quote(dir.file("a.wms")) + " " + quote(dir.file("broken.wms")) + " " +
                          quote(dir.file("missing.wms")) + " " + quote(dir.file("b.ams")) + " " + quote(dir.file("b.wms")),
                      dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.ams"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "b.ams"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "broken.ams"));
    // One line per failure, each naming its file.
    std::size_t lines = 0;
    for (char c : r.err) lines += c == '\n';
    EXPECT_EQ(lines, 3u) << r.err;
    EXPECT_NE(r.err.find("quorvex-mesh: " + dir.file("broken.wms") + ": "), std::string::npos);
    EXPECT_NE(r.err.find("byte offset"), std::string::npos);
    EXPECT_NE(r.err.find("quorvex-mesh: " + dir.file("missing.wms") + ": "), std::string::npos);
    EXPECT_NE(r.err.find("quorvex-mesh: " + dir.file("b.ams") + ": "), std::string::npos);
}

TEST(Cli, InfoPrintsTheCountsOfEitherForm) {
    test::TempDir dir;
    const CliRun r = runCli("info " + quote(QMC_EXAMPLES_DIR "/character.ams"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Vertices: 123\nPolygons: 196\nMaterials: 3\nBone Names: 12\nBone Weights: 123\n");
    const CliRun w = runCli("info " + quote(QMC_EXAMPLES_DIR "/character.wms"), dir);
    EXPECT_EQ(w.out, r.out);
}

TEST(Cli, UsageErrorsExitTwo) {
    test::TempDir dir;
    for (const char* args : {"", "to-ams", "frobnicate x", "to-ams --bogus x.wms"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(runCli(args, dir).status, 2);
    }
    const CliRun help = runCli("--help", dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("to-ams"), std::string::npos);
    const CliRun version = runCli("--version", dir);
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("quorvex-mesh 2."), std::string::npos);
}

}  // namespace
}  // namespace qmc
