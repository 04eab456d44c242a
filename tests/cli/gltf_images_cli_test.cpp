// from-gltf with pictures inside the file: they go into the game's texture
// folder beside the written mesh as PNG, never over another picture, and a
// picture that cannot go there is named while the mesh still converts.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/ams/ams_reader.h"
#include "model/texture_path.h"
#include "support/cli_fixture.h"
#include "support/cli_runner.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"

namespace qmc {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::quote;
using test::runCli;

// Meshes are converted inside game/, while the pictures are expected in a texture folder at the
// level above it, where the checks look.
class GltfImagesCli : public test::CharacterCliTest {
protected:
    // The base SetUp runs first, so dir exists before game/ is made in it.
    void SetUp() override {
        CharacterCliTest::SetUp();
        fs::create_directories(dir.path() / "game");
    }

    // from-gltf of game/NAME.glb holding images into game/NAME.ams.
    CliRun convert(const std::string& name, const std::vector<test::ShownImage>& images) {
        test::writeBytes(dir.file("game/" + name + ".glb"), test::glbShowing(images));
        // No --output is given, so the mesh is written as game/NAME.ams beside the .glb, and the
        // texture folder is chosen from there.
        return runCli("from-gltf --scale 100 " + quote(dir.file("game/" + name + ".glb")), dir);
    }
    // Returns each material's texture name in material order, so tests can compare against
    // gameTexturePath results.
    std::vector<std::string> texturesOf(const std::string& name) {
        std::vector<std::string> textures;
        for (const Material& m : readAMS(dir.file("game/" + name + ".ams"), quiet).materials)
            textures.push_back(m.texture);
        return textures;
    }
    // Reads by the lower-case folder name. The test that uses a differently spelt folder reads its
    // files directly instead.
    std::string texture(const std::string& file) { return test::readBytes(dir.file("texture/" + file)); }

    // A 21 by 13 picture and its PNG bytes are shared by the tests: as an embedded PNG, re-encoded
    // as JPEG, or as the picture already in the folder.
    const test::Picture ramp = test::rampPicture(21, 13);
    const std::string png = test::encodePng(ramp);
};

TEST_F(GltfImagesCli, PngAndJpegGoIntoTheTextureFolderNamedByImageOrMaterial) {
    const std::string jpeg = test::encodeJpeg(ramp);
    const std::string dataUri =
        "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8"
        "z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
    // The three images exercise three naming rules. The first is named by its image name, with
    // ".png" dropped for the texture. The second has no name and takes its material's, "Cloth".
    // The third has neither and is called "image 2" from its index.
    const CliRun r = convert("m", {{"Skin", {{"name", "wood.png"}, {"mimeType", "image/png"}}, png},
                                   {"Cloth", {{"mimeType", "image/jpeg"}}, jpeg},
                                   {"", {{"uri", dataUri}}, ""}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string folder = dir.file("texture");
    // The texture folder does not exist yet, so its creation is reported before the first picture
    // is written.
    EXPECT_NE(r.out.find("Texture folder made: " + folder + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Texture written: " + folder + "/wood.png\n"), std::string::npos) << r.out;
    EXPECT_EQ(texturesOf("m"), (std::vector<std::string>{gameTexturePath("wood"), gameTexturePath("Cloth"),
                                                         gameTexturePath("image 2")}));

    // An embedded PNG is stored as its original bytes, not decoded and encoded again.
    EXPECT_EQ(texture("wood.png"), png);  // as it was, not written again
    const test::Picture cloth = test::decodePicture(texture("Cloth.png"));
    // A JPEG is stored as PNG under the material's name, since the folder takes PNG only.
    EXPECT_EQ(texture("Cloth.png").substr(0, 4), "\x89PNG");
    ASSERT_EQ(cloth.width, ramp.width);
    ASSERT_EQ(cloth.height, ramp.height);
    ASSERT_EQ(cloth.channels, 3);
    EXPECT_LE(test::largestDifference(cloth, ramp), 24);  // what JPEG loses
    const test::Picture dot = test::decodePicture(texture("image 2.png"));
    EXPECT_EQ(dot.width, 1);
    // Exactly three files means nothing else, such as a second copy under another name, was
    // written.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "texture"), fs::directory_iterator()), 3);
}

// The texture folder belongs to the game: another picture of the name is
// never replaced; the same picture is used as it is.
TEST_F(GltfImagesCli, AnotherPictureOfTheNameIsKeptAndTheSamePictureIsUsed) {
    fs::create_directories(dir.path() / "Texture");  // as a Windows modder's folder may be spelt
    const std::string other = test::encodePng(test::rampPicture(3, 3));
    // The existing Wood.png has a different picture. The match ignores letter case, so "wood"
    // finds it and may not overwrite it.
    test::writeBytes(dir.file("Texture/Wood.png"), other);
    const test::ShownImage wood{"Skin", {{"name", "wood"}}, png};

    // The clashing name gets a "_2" suffix, and the materials are pointed at wood_2 so the game
    // shows the imported picture.
    const CliRun first = convert("a", {wood});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("warning: " + dir.file("Texture") +
                             "/Wood.png holds another picture: the image \"wood\" "
                             "goes to wood_2.png, and its materials name the "
                             "texture \"wood_2\""),
              std::string::npos)
        << first.err;
    EXPECT_EQ(test::readBytes(dir.file("Texture/Wood.png")), other);
    EXPECT_EQ(test::readBytes(dir.file("Texture/wood_2.png")), png);
    EXPECT_EQ(texturesOf("a"), std::vector<std::string>{gameTexturePath("wood_2")});
    // The existing "Texture" folder counts as the texture folder, so no lower-case one is made
    // beside it.
    EXPECT_FALSE(fs::exists(dir.path() / "texture"));

    // The second import meets wood_2.png holding the same picture and reuses it. It writes
    // nothing, and the count below stays at the two files.
    const CliRun again = convert("b", {wood});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("Texture " + dir.file("Texture") + "/wood_2.png is there already, the same picture"),
              std::string::npos)
        << again.out;
    EXPECT_EQ(texturesOf("b"), std::vector<std::string>{gameTexturePath("wood_2")});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "Texture"), fs::directory_iterator()), 2);

    // A picture of the name the image claims for itself is used as it is too.
    test::writeBytes(dir.file("Texture/stone.png"), png);
    // The material has no name, so the image's name "stone" is used. A file of that name with the
    // same bytes is reused silently, with no warning.
    const CliRun stone = convert("c", {{"", {{"name", "stone"}}, png}});
    ASSERT_EQ(stone.status, 0) << stone.err;
    EXPECT_EQ(stone.err, "");
    EXPECT_EQ(texturesOf("c"), std::vector<std::string>{gameTexturePath("stone")});
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "Texture"), fs::directory_iterator()), 3);
}

TEST_F(GltfImagesCli, PicturesThatCannotGoThereAreNamedAndTheMeshStillConverts) {
    std::string cut = test::encodeJpeg(ramp);
    // Half a JPEG has a valid start but breaks while decoding.
    cut.resize(cut.size() / 2);
    // A JPEG header that claims 60000 x 60000 pixels: refused before any decoding.
    std::string huge = test::encodeJpeg(ramp);
    // 0xFFC0 is the JPEG baseline frame marker.
    const std::size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // In the frame header, bytes 5 and 6 after the marker hold the height and bytes 7 and 8 the
    // width, both big-endian. Setting them to 0xEA and 0x60 gives the 60000 of the comment above.
    huge[frame + 5] = huge[frame + 7] = static_cast<char>(0xEA);
    huge[frame + 6] = huge[frame + 8] = static_cast<char>(0x60);
    struct Case {
        test::ShownImage shown;
        const char* says;
    };
    // Each case breaks an image in a different way. The last, "good", is a plain PNG that must
    // still be written among the failures.
    const Case cases[] = {
        {{"A", {{"name", "cut"}}, cut}, "image 0 (\"cut\") is a broken JPEG picture"},
        {{"B", {{"name", "huge"}}, huge}, "image 1 (\"huge\") is 60000 x 60000 pixels, more than a texture may have"},
        {{"C", {{"name", "web"}, {"mimeType", "image/webp"}}, "RIFF\x10\0\0\0WEBPVP8 "},
         "image 2 (\"web\") is neither PNG nor JPEG (\"image/webp\"), which the game cannot show"},
        {{"D", {{"name", "lost"}, {"bufferView", 99}}, ""},
         "image 3 (\"lost\") names buffer view 99, which does not exist"},
        {{"E", {{"name", "text"}, {"uri", "data:image/png;base64,&&&"}}, ""},
         "image 4 (\"text\") has a data URI that is not base64"},
        {{"F", {{"name", "good"}}, png}, nullptr},
    };
    std::vector<test::ShownImage> images;
    for (const Case& c : cases) images.push_back(c.shown);
    // A broken picture only warns, so the conversion still succeeds with status 0.
    const CliRun r = convert("m", images);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Case& c : cases) {
        if (!c.says) continue;
        SCOPED_TRACE(c.says);
        // Each warning starts with the .glb's path and then names the image by its index and name.
        EXPECT_NE(r.err.find("warning: " + dir.file("game/m.glb") + ": " + c.says), std::string::npos) << r.err;
    }
    // The materials still name every image's texture, including those that could not be written.
    EXPECT_EQ(texturesOf("m"),
              (std::vector<std::string>{gameTexturePath("cut"), gameTexturePath("huge"), gameTexturePath("web"),
                                        gameTexturePath("lost"), gameTexturePath("text"), gameTexturePath("good")}));
    // Only good.png reaches the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "texture"), fs::directory_iterator()), 1);
    EXPECT_EQ(texture("good.png"), png);
}

// Nothing of a failed import stays behind: not the pictures, nor the folder
// made for them; a folder that cannot be made fails the import before the
// mesh is written. Images the file names by URI are not copied at all.
TEST_F(GltfImagesCli, AFailedImportLeavesNoPictureAndUriImagesAreNotCopied) {
    test::writeBytes(dir.file("game/m.glb"), test::glbShowing({{"Skin", {{"name", "wood"}}, png}}));
    // The output folder game/missing does not exist, so writing fails. The check below shows the
    // picture was not written first.
    const CliRun noFolder = runCli(
        "from-gltf --scale 100 --output " + quote(dir.file("game/missing/m.ams")) + " " + quote(dir.file("game/m.glb")),
        dir);
    EXPECT_EQ(noFolder.status, 1);
    EXPECT_NE(noFolder.err.find("missing/m.ams"), std::string::npos) << noFolder.err;
    // No texture folder was made in either place, so the failure left nothing behind.
    EXPECT_FALSE(fs::exists(dir.path() / "game" / "texture"));
    EXPECT_FALSE(fs::exists(dir.path() / "texture"));

    // A plain file sits where the texture folder would go, so the folder cannot be made.
    test::writeBytes(dir.file("texture"), "a file where the folder would be");
    const CliRun blocked = runCli("from-gltf --scale 100 " + quote(dir.file("game/m.glb")), dir);
    EXPECT_EQ(blocked.status, 1);
    EXPECT_NE(blocked.err.find(dir.file("texture") + ": is in the place of the game's texture folder but is no folder"),
              std::string::npos)
        << blocked.err;
    // The folder failure stops the import before the mesh is written.
    EXPECT_FALSE(fs::exists(dir.path() / "game" / "m.ams"));
    // The blocking file is removed so the last import can make the folder if it had pictures to
    // write.
    fs::remove(dir.path() / "texture");

    // to-gltf's .glb names its images by URI instead of holding their bytes, so from-gltf has no
    // pictures to copy and makes no texture folder.
    ASSERT_EQ(runCli("to-gltf --quiet --scale 100 " + quote(dir.file("character.wms")), dir).status, 0);
    const CliRun uri = runCli(
        "from-gltf --scale 100 --output " + quote(dir.file("game/c.ams")) + " " + quote(dir.file("character.glb")),
        dir);
    ASSERT_EQ(uri.status, 0) << uri.err;
    EXPECT_FALSE(fs::exists(dir.path() / "texture"));
}

}  // namespace
}  // namespace qmc
