// "check" run as a user runs it: what it prints and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/cli_runner.h"
#include "support/mesh_generator.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

using test::CliRun;
using test::quote;
using test::runCli;

// Each example form (text, binary and OBJ) is checked on its own: a clean file prints exactly "no
// findings" on stdout, nothing on stderr, and exits 0, and SCOPED_TRACE names the file when one
// fails.
TEST(CliCheck, CleanFilesOfEachFormExitZero) {
    test::TempDir dir;
    for (const char* name : {"character.ams", "character.wms", "character_edit.obj"}) {
        SCOPED_TRACE(name);
        const CliRun r = runCli("check " + quote(std::string(QMC_EXAMPLES_DIR "/") + name), dir);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "no findings\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST(CliCheck, FindingsAndUnreadableFilesExitOneAndTheOthersAreStillChecked) {
    test::TempDir dir;
    MeshRecord broken = test::generateCharacter({});
    // Findings number triangles and vertices from one: triangles 0 and 9 here are reported as 1
    // and 10, and the weight added on vertex 4 as vertex 5.
    broken.triangles[0].materialNr = 3;
    broken.triangles[9].materialNr = -1;
    broken.boneWeights.addEntry(4, {7, 0});  // the generator's deleted bone
    test::writeWMSFile(dir.file("broken.wms"), broken);
    // No "usemtl" and no "vt": every triangle lacks a material and texture vertices.
    test::writeBytes(dir.file("bare.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 9\n");
    const std::string clean = QMC_EXAMPLES_DIR "/character.ams";

    // With several files, each file's name is printed before its findings. The missing file prints
    // only its name on stdout, its error goes to stderr, and the files after it are still checked.
    const CliRun r = runCli("check " + quote(clean) + " " + quote(dir.file("missing.ams")) + " " +
                                quote(dir.file("broken.wms")) + " " + quote(dir.file("bare.obj")),
                            dir);
    // Status 1 because at least one file has findings or could not be read; the clean first file
    // does not change that.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, clean + "\nno findings\n" +           //
                         dir.file("missing.ams") + "\n" +  //
                         dir.file("broken.wms") + "\n" +   //
                         "2 triangles have a material number out of range: 1, 10\n"
                         "1 vertex has a weight for a deleted bone: 5\n" +
                         dir.file("bare.obj") + "\n" +
                         "1 triangle has a position number out of range: 2\n"
                         "2 triangles have a texture vertex number out of range in UV set 1: 1, 2\n"
                         "2 triangles have a material number out of range: 1, 2\n");
    // The one stderr line starts with the tool's name and the missing path. The findings are not
    // on stderr, so it holds no other line.
    EXPECT_EQ(r.err.rfind("quorvex-mesh: " + dir.file("missing.ams") + ": ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;

    // A single file's lines come without its name.
    const CliRun one = runCli("check " + quote(dir.file("broken.wms")), dir);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(one.out,
              "2 triangles have a material number out of range: 1, 10\n"
              "1 vertex has a weight for a deleted bone: 5\n");
}

// Status 2 for a command line that cannot run: no file given, or an unknown option.
TEST(CliCheck, UsageErrorsExitTwo) {
    test::TempDir dir;
    for (const char* args : {"check", "check --bogus x.ams"}) {
        SCOPED_TRACE(args);
        EXPECT_EQ(runCli(args, dir).status, 2);
    }
    const CliRun help = runCli("--help", dir);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("check"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace qmc
