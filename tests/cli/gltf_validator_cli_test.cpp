// What to-gltf writes passes the Khronos glTF validator, the reference
// editors and engines are held to, with no error and no warning: the
// examples and a mesh of 100 000 triangles in both forms, and text forms
// whose file names a URI cannot hold as they are, where the .gltf names its
// .bin by percent-encoding and from-gltf follows that back.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/cli_fixture.h"
#include "support/cli_runner.h"
#include "support/gltf_validation.h"
#include "support/mesh_generator.h"
#include "support/temp_dir.h"
#include "support/wms_writer.h"

namespace qmc {
namespace {

using test::CliRun;
using test::quote;
using test::runCli;

class GltfValidatorCli : public test::CharacterCliTest {};

TEST_F(GltfValidatorCli, ExamplesAndALargeMeshPassInBothForms) {
    QMC_SKIP_WITHOUT_GLTF_VALIDATOR();
    const std::filesystem::path meshes = dir.path() / "meshes";
    std::filesystem::create_directory(meshes);
    std::filesystem::copy_file(dir.file("character.wms"), meshes / "character.wms");
    std::filesystem::copy_file(QMC_EXAMPLES_DIR "/character.ams", meshes / "character_text.ams");
    const MeshRecord large = test::generateCharacter({200, 250, 3, true});
    ASSERT_EQ(large.triangles.size(), 100000u);
    test::writeWMSFile((meshes / "large.wms").string(), large);
    for (const char* mesh : {"character.wms", "character_text.ams", "large.wms"})
        for (const char* form : {"", "--text "}) {
            const CliRun to =
                runCli(std::string("to-gltf --quiet --scale 100 ") + form + quote((meshes / mesh).string()), dir);
            ASSERT_EQ(to.status, 0) << mesh << " " << form << to.err;
        }
    test::expectValidGltf(meshes);
}

TEST_F(GltfValidatorCli, TextFormNamesItsBinaryFileByAUriWhateverItsName) {
    QMC_SKIP_WITHOUT_GLTF_VALIDATOR();
    ASSERT_EQ(runCli("to-ams --quiet " + quote(dir.file("character.wms")), dir).status, 0);
    const std::string ams = test::readBytes(dir.file("character.ams"));
    struct Case {
        std::string name;  // of the mesh file, without its extension
        std::string uri;   // of its .bin
    };
    const Case cases[] = {
        {"old wood", "old%20wood.bin"},
        {"100% #1?", "100%25%20%231%3F.bin"},
        {"back\\slash", "back%5Cslash.bin"},  // on Linux a character of the name, not a folder
        {"caf\xE9", "caf%E9.bin"},            // a name in the game's code page, not UTF-8
        {"H\xC3\xBC"
         "fte",
         "H%C3%BCfte.bin"},  // UTF-8
    };
    const std::filesystem::path meshes = dir.path() / "meshes";
    std::filesystem::create_directory(meshes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        const std::string wms = (meshes / (c.name + ".wms")).string();
        std::filesystem::copy_file(dir.file("character.wms"), wms);
        const CliRun to = runCli("to-gltf --quiet --text --scale 100 " + quote(wms), dir);
        ASSERT_EQ(to.status, 0) << to.err;
        std::filesystem::remove(wms);
        const std::string gltf = (meshes / (c.name + ".gltf")).string();
        const nlohmann::json json = nlohmann::json::parse(test::readBytes(gltf));
        EXPECT_EQ(json["buffers"][0]["uri"], c.uri);
        ASSERT_TRUE(std::filesystem::exists(meshes / (c.name + ".bin")));

        const CliRun from =
            runCli("from-gltf --scale 100 --output " + quote(dir.file("back.ams")) + " " + quote(gltf), dir);
        ASSERT_EQ(from.status, 0) << from.err;
        EXPECT_NE(from.out.find("The file is as to-gltf wrote it"), std::string::npos) << from.out;
        EXPECT_EQ(test::readBytes(dir.file("back.ams")), ams);
    }
    test::expectValidGltf(meshes);
}

}  // namespace
}  // namespace qmc
