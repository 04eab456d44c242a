// The texture names of images inside a glTF file: fit for a file name on
// Windows and Linux in the game's code page, and one per image.
#include <gtest/gtest.h>

#include "formats/gltf/read/gltf_images.h"

namespace qmc {
namespace {

TEST(GltfImageNames, TextsBecomeFileNamesInTheGamesCodePage) {
    struct Case {
        const char* text;
        std::string name;
    };
    const Case cases[] = {
        {"wood.png", "wood"},
        {"textures/wood.PNG", "wood"},
        {"C:\\maps\\stone.jpeg", "stone"},
        {"Material.001", "Material_001"},  // the game's text form ends a texture name at a "."
        {"a<b>c:d\"e|f?g*h", "a_b_c_d_e_f_g_h"},
        {"  old wood  ", "old wood"},
        {"..", "__"},
        {"textures/", ""},
        {"", ""},
        {"   .png", ""},
        {"con", "con_"},
        {"LPT1.png", "LPT1_"},
        {"com10", "com10"},
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", "__"},  // not in the code page
        {"tab\there\x7F", "tab_here_"},
        {"\xC2\x81x", "_x"},  // a byte the code page leaves undefined
        {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz",
         "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textureFileName(c.text), c.name);
    }
}

TEST(GltfImageNames, EachEmbeddedImageGetsANameOfItsOwn) {
    tinygltf::Model model;
    std::vector<GltfImage> images = {
        {"wood", "textures/wood.png", -1, ""},  // named by its file, not copied
        {"wood", "", 0, "image/png"},
        {"", "", 1, ""},
        {"", "data:image/png;base64,AAAA", -1, ""},
        {"WOOD.png", "", 2, ""},
        {"", "", 3, ""},
    };
    for (int i = 0; i < 6; ++i) {
        tinygltf::Texture texture;
        texture.source = i;
        model.textures.push_back(texture);
    }
    for (const auto& [name, texture] : {std::pair{"Cloth", 2}, std::pair{"Second", 2}, std::pair{"Dot", 3}}) {
        tinygltf::Material material;
        material.name = name;
        material.pbrMetallicRoughness.baseColorTexture.index = texture;
        model.materials.push_back(material);
    }
    nameEmbeddedImages(model, images);
    const std::vector<std::string> names = {"wood", "wood_2", "Cloth", "Dot", "WOOD_3", "image 5"};
    ASSERT_EQ(images.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(images[i].name, names[i]) << i;
    EXPECT_EQ(images[0].uri, "textures/wood.png");
}

// A thousand images of one name take a thousand names, not a million tries.
TEST(GltfImageNames, ManyImagesOfOneNameAreNumberedInOrder) {
    tinygltf::Model model;
    std::vector<GltfImage> images(20000, GltfImage{"skin", "", 0, ""});
    nameEmbeddedImages(model, images);
    EXPECT_EQ(images[0].name, "skin");
    EXPECT_EQ(images[1].name, "skin_2");
    EXPECT_EQ(images[19999].name, "skin_20000");
}

}  // namespace
}  // namespace qmc
