// Runs the built command-line tool as a user would, in temp folders.
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "formats/ams/ams_reader.h"
#include "formats/ams/ams_writer.h"
#include "support/cli_runner.h"
#include "support/mesh_generator.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

using test::CliRun;
using test::quote;
using test::runCli;

// to-ams writes the text form beside its input under the same stem, and prints the counts it read
// before the "written" line.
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
    // This comparison ties the converter's output to the shipped file byte for byte, so any change
    // to number formatting or line order in the writer shows up here.
    EXPECT_EQ(test::readBytes(dir.file("character.ams")), test::readBytes(QMC_EXAMPLES_DIR "/character.ams"));
}

// The binary form written from the text form: the example's round trip
// through the text form gives its very bytes back, the one replaced kept.
TEST(Cli, ToWmsGivesTheExampleBackByteForByte) {
    test::TempDir dir;
    const std::string wms = dir.file("character.wms");
    std::filesystem::copy_file(QMC_EXAMPLES_DIR "/character.wms", wms);
    const std::string example = test::readBytes(wms);
    // The text form is made first, with --quiet. to-wms then writes over the copied character.wms,
    // which is why a .bak of the old bytes appears.
    ASSERT_EQ(runCli("to-ams --quiet " + quote(wms), dir).status, 0);
    const CliRun r = runCli("to-wms " + quote(dir.file("character.ams")), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Number of vertices: 123\nNumber of polygons: 196\nVertices: 123\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(wms + " written\n"), std::string::npos) << r.out;
    EXPECT_EQ(test::readBytes(wms), example);
    // The new file and the backup both hold the example's bytes: the old file was the untouched
    // copy, and the round trip changes nothing.
    EXPECT_EQ(test::readBytes(wms + ".bak"), example);
}

TEST(Cli, ToWmsTakesTextMeshesOfAnyLetterCaseOnly) {
    struct Case {
        const char* input;
        int status;
        const char* written;  // "" = nothing
        const char* says;     // on stderr
    };
    // Each case names its input, the exit status, the file it must write and a piece of stderr.
    // The extension is matched without regard to case, so SHOUT.AMS is taken and written as
    // SHOUT.wms. Binary, OBJ, missing and empty inputs all exit 1. For missing.ams only the name
    // prefix is checked, since the rest is the system's own message.
    const Case cases[] = {
        {"m.ams", 0, "m.wms", ""},  // the one there kept as m.wms.bak
        {"SHOUT.AMS", 0, "SHOUT.wms", ""},
        {"m.wms", 1, "", "m.wms: is not a text game mesh (the name must end in .ams)"},
        {"m.obj", 1, "", "m.obj: is not a text game mesh"},
        {"missing.ams", 1, "", "missing.ams: "},
        {"empty.ams", 1, "", "empty.ams: the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        // Each case gets a fresh folder, so files written by one case cannot satisfy or upset the
        // next.
        test::TempDir dir;
        SilentFeedback quiet;
        const MeshRecord mesh = test::generateCharacter({2, 3});
        for (const char* name : {"m.ams", "SHOUT.AMS"}) writeAMS(dir.file(name), mesh, quiet);
        // m.wms is generated with other options than mesh. Its bytes are kept to check whether it
        // was replaced or left alone.
        test::writeWMSFile(dir.file("m.wms"), test::generateCharacter({1, 3}));
        const std::string oldWms = test::readBytes(dir.file("m.wms"));
        test::writeBytes(dir.file("m.obj"), "v 0 0 0\n");
        test::writeBytes(dir.file("empty.ams"), "");
        // Lists the folder's file names except stderr.txt, before and after the run. The two sets
        // must differ by exactly the written file and its backup, so no temporary file or other
        // output is left behind.
        auto names = [&] {
            std::set<std::string> found;
            for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
                if (entry.path().filename() != "stderr.txt") found.insert(entry.path().filename().string());
            return found;
        };
        std::set<std::string> expected = names();
        const CliRun r = runCli("to-wms --quiet " + quote(dir.file(c.input)), dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        // An empty says is found at position 0 in any string, so those cases put no condition on
        // stderr.
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        if (*c.written) {
            EXPECT_EQ(r.out, dir.file(c.written) + " written\n");
            EXPECT_EQ(test::readBytes(dir.file(c.written)), test::wmsBytes(mesh));
            expected.insert(c.written);
        } else {
            EXPECT_EQ(r.out, "");
        }
        // Only the case that writes m.wms itself replaces the old file and keeps it as m.wms.bak.
        // In every other case m.wms must still hold its old bytes.
        if (std::string(c.written) == "m.wms") {
            EXPECT_EQ(test::readBytes(dir.file("m.wms.bak")), oldWms);
            expected.insert("m.wms.bak");
        } else {
            EXPECT_EQ(test::readBytes(dir.file("m.wms")), oldWms);
        }
        EXPECT_EQ(names(), expected);
    }
}

// stdout must be exactly the "written" line: the counts that to-ams prints without --quiet are
// gone.
TEST(Cli, QuietLeavesOutDebugLinesButNotTheMessage) {
    test::TempDir dir;
    test::writeWMSFile(dir.file("m.wms"), test::generateCharacter({}));
    const CliRun r = runCli("to-ams --quiet " + quote(dir.file("m.wms")), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("m.ams") + " written\n");
}

// Files done at once print what one at a time prints, in the order of the
// arguments, with the same exit status and the same files written.
TEST(Cli, ManyJobsPrintWhatOneJobPrints) {
    test::TempDir dir;
    std::string files;
    for (int i = 0; i < 12; ++i) {
        std::string name = "m";  // built in steps: one expression trips a false -Wrestrict of g++ 12
        name += std::to_string(i);
        name += ".wms";
        // m4 is ten zero bytes, an unreadable mesh, and missing.wms is named after m7. A bad file
        // and an absent one sit among good ones, so every command ends with status 1.
        if (i == 4)
            test::writeBytes(dir.file(name), std::string(10, '\0'));
        else
            test::writeWMSFile(dir.file(name), test::generateCharacter({2 + i, 3 + i}));
        files += ' ';
        files += quote(dir.file(name));
        if (i == 7) files += ' ' + quote(dir.file("missing.wms"));
    }
    for (const char* command : {"to-ams", "info", "check"}) {
        SCOPED_TRACE(command);
        // -j and --jobs spell the same option. m11.ams, the last file, is read after the
        // single-job run and compared after the four-job run. For info and check it must be
        // untouched, and for to-ams it must be rewritten with the same bytes.
        const CliRun one = runCli(command + std::string(" -j 1") + files, dir);
        const std::string written = test::readBytes(dir.file("m11.ams"));
        const CliRun many = runCli(command + std::string(" --jobs 4") + files, dir);
        EXPECT_EQ(one.status, 1);
        EXPECT_EQ(many.status, one.status);
        EXPECT_EQ(many.out, one.out);
        EXPECT_EQ(many.err, one.err);
        EXPECT_EQ(test::readBytes(dir.file("m11.ams")), written);
    }
    // Zero jobs is a usage error, status 2.
    EXPECT_EQ(runCli("info -j 0" + files, dir).status, 2);
}

TEST(Cli, BatchGoesOnAfterAFailureAndExitsOne) {
    test::TempDir dir;
    test::writeWMSFile(dir.file("a.wms"), test::generateCharacter({}));
    test::writeBytes(dir.file("broken.wms"), std::string(10, '\0'));
    test::writeWMSFile(dir.file("b.wms"), test::generateCharacter({}));
    // b.ams is given as an input too and must fail. The failures in the middle must not stop b.wms
    // after them from being converted.
    const CliRun r =
        runCli("to-ams --quiet " + quote(dir.file("a.wms")) + " " + quote(dir.file("broken.wms")) + " " +
                   quote(dir.file("missing.wms")) + " " + quote(dir.file("b.ams")) + " " + quote(dir.file("b.wms")),
               dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "a.ams"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "b.ams"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "broken.ams"));
    // One line per failure, each naming its file.
    std::size_t lines = 0;
    for (char c : r.err) lines += c == '\n';
    // Three failures give three lines: broken.wms, missing.wms and b.ams. a.wms and b.wms add
    // none.
    EXPECT_EQ(lines, 3u) << r.err;
    EXPECT_NE(r.err.find("quorvex-mesh: " + dir.file("broken.wms") + ": "), std::string::npos);
    // The message for the malformed binary file gives a byte offset.
    EXPECT_NE(r.err.find("byte offset"), std::string::npos);
    EXPECT_NE(r.err.find("quorvex-mesh: " + dir.file("missing.wms") + ": "), std::string::npos);
    EXPECT_NE(r.err.find("quorvex-mesh: " + dir.file("b.ams") + ": "), std::string::npos);
}

TEST(Cli, InfoPrintsTheCountsOfEitherForm) {
    test::TempDir dir;
    const CliRun r = runCli("info " + quote(QMC_EXAMPLES_DIR "/character.ams"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // Everything before the material list is compared exactly: the counts and their order.
    EXPECT_EQ(r.out.substr(0, r.out.find("Material 1")),
              "Vertices: 123\nPolygons: 196\nMaterials: 3\nBone Names: 12\nBone Weights: 123\n");
    EXPECT_NE(
        r.out.find(
            "Material 3: Leather Boots\n  flags 5 (Textured, Transparency Map), srcBlend 4, dstBlend 5, power 12.5, "
            "texture boots\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Bone 6: Left Arm\nBone 8: Right Arm\n"), std::string::npos) << r.out;  // bone 7 is deleted
    const CliRun w = runCli("info " + quote(QMC_EXAMPLES_DIR "/character.wms"), dir);
    // The binary example prints the very same text, so both forms hold the same mesh as far as
    // info shows.
    EXPECT_EQ(w.out, r.out);
}

TEST(Cli, UsageErrorsExitTwo) {
    test::TempDir dir;
    // Status 2 for no subcommand, a subcommand without a file, an unknown subcommand and an
    // unknown option. --help and --version exit 0.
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

// The README's usage block is where a modder looks first: it lists every
// subcommand that --help lists, each with every option its own --help gives.
TEST(Cli, ReadmeUsageListsEverySubcommandAndOption) {
    test::TempDir dir;
    // README.md lies one folder above the examples. Its usage block is the first fenced block
    // after the section heading, and adding 4 skips the opening fence and its newline.
    const std::string readme = test::readBytes(std::string(QMC_EXAMPLES_DIR) + "/../README.md");
    const std::size_t section = readme.find("## The command-line tool");
    ASSERT_NE(section, std::string::npos);
    const std::size_t begin = readme.find("```\n", section) + 4;
    const std::string usage = readme.substr(begin, readme.find("```", begin) - begin);
    // Each subcommand's usage: its line and the indented lines after it.
    std::map<std::string, std::string> documented;
    std::string current;
    std::istringstream lines(usage);
    for (std::string line; std::getline(lines, line);) {
        // A line starting with the tool's name and a space (13 characters) opens a subcommand's
        // entry, keyed by the next word. Lines before the first such line have no key and are
        // dropped, and the generic "SUBCOMMAND ..." line gets its own key.
        if (line.rfind("quorvex-mesh ", 0) == 0) {
            std::istringstream words(line.substr(13));
            words >> current;
        }
        if (!current.empty()) documented[current] += line + "\n";
    }
    const CliRun help = runCli("--help", dir);
    const std::string listed = help.out.substr(help.out.find("Subcommands:"));
    std::set<std::string> subcommands;
    std::istringstream listing(listed);
    // The "Subcommands:" heading line is read and dropped first. Each later line's first word is
    // taken as a subcommand name, and blank lines give none.
    std::getline(listing, current);
    for (std::string line; std::getline(listing, line);) {
        std::istringstream words(line);
        if (words >> current) subcommands.insert(current);
    }
    // A lower bound, so a change in the --help layout that makes the parse find nothing fails here
    // instead of passing with nothing checked.
    EXPECT_GE(subcommands.size(), 8u) << help.out;
    for (const std::string& subcommand : subcommands) {
        SCOPED_TRACE(subcommand);
        ASSERT_TRUE(documented.count(subcommand)) << usage;
        const CliRun own = runCli(subcommand + " --help", dir);
        std::istringstream helpLines(own.out);
        for (std::string line; std::getline(helpLines, line);) {
            std::istringstream words(line);
            std::string option;
            if (!(words >> option) || option[0] != '-') continue;  // options open their line
            // rfind gives npos when there is no comma, and npos + 1 wraps to 0. So "--output"
            // stays whole, while "-j,--jobs" becomes "--jobs".
            option = option.substr(option.rfind(',') + 1);         // "-j,--jobs": the long name
            if (option == "--help") continue;
            // Documented for this subcommand, or for every one ("quorvex-mesh SUBCOMMAND ...").
            auto documents = [&](const std::string& text) {
                const std::size_t at = text.find(option);
                // The option must end at a space or ']', so "--mat" would not count as documented
                // by "--material".
                return at != std::string::npos && (text[at + option.size()] == ' ' || text[at + option.size()] == ']');
            };
            EXPECT_TRUE(documents(documented[subcommand]) || documents(documented["SUBCOMMAND"])) << option;
        }
    }
}

}  // namespace
}  // namespace qmc

namespace qmc {
namespace {

using test::CliRun;
using test::quote;
using test::runCli;

TEST(CliEdit, WithoutEditsTheTextFormComesBackByteForByte) {
    test::TempDir dir;
    // Seed 2 also turns on the hat, so two different meshes go through to-ams and then an edit
    // with no change, which must write the same bytes to g.ams.
    for (uint32_t seed : {1u, 2u}) {
        test::GeneratorOptions options;
        options.seed = seed;
        options.hat = seed == 2;
        test::writeWMSFile(dir.file("m.wms"), test::generateCharacter(options));
        ASSERT_EQ(runCli("to-ams --quiet " + quote(dir.file("m.wms")), dir).status, 0);
        const CliRun r =
            runCli("edit --quiet --output " + quote(dir.file("g.ams")) + " " + quote(dir.file("m.ams")), dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(test::readBytes(dir.file("g.ams")), test::readBytes(dir.file("m.ams")));
    }
    EXPECT_EQ(test::readBytes(QMC_EXAMPLES_DIR "/character.ams"), test::readBytes(QMC_EXAMPLES_DIR "/character.ams"));
}

TEST(CliEdit, EditsTheChosenMaterialsAndKeepsABackup) {
    test::TempDir dir;
    std::filesystem::copy_file(QMC_EXAMPLES_DIR "/character.ams", dir.file("c.ams"));
    std::filesystem::copy_file(QMC_EXAMPLES_DIR "/character.wms", dir.file("c2.wms"));
    const std::string before = test::readBytes(dir.file("c.ams"));
    const CliRun r = runCli(
        "edit --quiet --material 'Leather Boots' --set '2 sided,No Shadow' --clear Textured --texture "
        "suede --src-blend 2 --dst-blend 6 --power 3.5 " +
            quote(dir.file("c.ams")) + " " + quote(dir.file("c2.wms")),
        dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // c.ams was replaced, so its old bytes are kept in c.ams.bak. c2.wms had no .ams beside it, so
    // c2.ams gets no backup.
    EXPECT_EQ(test::readBytes(dir.file("c.ams.bak")), before);
    SilentFeedback quiet;
    for (const char* name : {"c.ams", "c2.ams"}) {
        SCOPED_TRACE(name);
        const MeshRecord edited = readAMS(dir.file(name), quiet);
        const MeshRecord original = readAMS(QMC_EXAMPLES_DIR "/character.ams", quiet);
        // materials[2] is the one info calls Material 3, Leather Boots.
        const Material& m = edited.materials[2];
        // 5 & ~1 is 4. With bits 4 and 23 added, the expected flags are 4 + 16 + 8388608 =
        // 8388628.
        EXPECT_EQ(m.flags, (5 & ~1) | (1 << 4) | (1 << 23));
        EXPECT_EQ(m.texture, "..\\texture\\suede.png");
        EXPECT_EQ(m.srcBlend, 2);
        EXPECT_EQ(m.dstBlend, 6);
        EXPECT_EQ(m.power, 3.5f);
        // Nothing else changed.
        MeshRecord expected = original;
        expected.materials[2] = m;
        // Besides the chosen material, only the mesh name may differ from the shipped mesh.
        expected.meshName = edited.meshName;
        EXPECT_EQ(edited, expected);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "c2.ams.bak"));
}

TEST(CliEdit, EveryMaterialByDefaultAndBadRequestsFail) {
    test::TempDir dir;
    std::filesystem::copy_file(QMC_EXAMPLES_DIR "/character.wms", dir.file("c.wms"));
    // With no --material every material is edited, and the binary input gives c.ams beside it.
    ASSERT_EQ(runCli("edit --quiet --flags 16 " + quote(dir.file("c.wms")), dir).status, 0);
    SilentFeedback quiet;
    for (const Material& m : readAMS(dir.file("c.ams"), quiet).materials) EXPECT_EQ(m.flags, 16);

    // Status 2 for an unknown flag name, for --flags combined with --set, and for a flags value of
    // eleven digits, more than an Int32 holds.
    EXPECT_EQ(runCli("edit --set Nonsense " + quote(dir.file("c.wms")), dir).status, 2);
    EXPECT_EQ(runCli("edit --flags 1 --set Textured " + quote(dir.file("c.wms")), dir).status, 2);
    EXPECT_EQ(runCli("edit --flags 99999999999 " + quote(dir.file("c.wms")), dir).status, 2);
    const CliRun missing = runCli("edit --material 9 --flags 1 " + quote(dir.file("c.wms")), dir);
    // A material number the file lacks fails that file with status 1, not as a usage error; the
    // example has three materials.
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no material 9"), std::string::npos) << missing.err;
    const CliRun name = runCli("edit --material Velvet --flags 1 " + quote(dir.file("c.wms")), dir);
    EXPECT_NE(name.err.find("no material named \"Velvet\""), std::string::npos) << name.err;
}

}  // namespace
}  // namespace qmc
