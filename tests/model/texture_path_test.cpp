// The game's texture path and the ways callers take it apart: one table, so
// that the differences between the rules are seen side by side.
#include "model/texture_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qmc {
namespace {

TEST(TexturePath, EachCallerTakesAPathApartByItsOwnRule) {
    struct Row {
        const char* texture;
        const char* textName;      // what the text form writes
        const char* mapName;       // what a library's map_Kd gives
        bool namesFile;            // the OBJ writer writes map_Kd
        const char* materialName;  // an unnamed material's name in an OBJ export
        std::optional<const char*> wrapped;
    };
    const Row rows[] = {
        {"..\\texture\\wood.png", "wood", "wood", true, "wood", "wood"},
        {"..\\texture\\dark.wood.png", "dark", "dark", true, "dark", "dark.wood"},
        {"..\\texture\\.png", "", "", false, "", ""},
        {"", "", "", false, "", std::nullopt},
        {"stone", "stone", "stone", true, "stone", std::nullopt},
        {"C:\\maps\\stone.tga", "stone", "stone", true, "stone", std::nullopt},
        // "/" separates folders for 3D editors' map files only; the text form
        // cuts at the first "." of "..".
        {"../tex/bark.png", "", "bark", true, "", std::nullopt},
        {"..\\texture\\Old Oak/bark.png", "Old Oak/bark", "bark", true, "Old Oak/bark", "Old Oak/bark"},
        // A bare name with a folder but no "." stays whole in the text form.
        {"maps\\stone", "maps\\stone", "stone", true, "stone", std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.texture);
        EXPECT_EQ(textTextureName(r.texture), r.textName);
        EXPECT_EQ(mapFileTextureName(r.texture), r.mapName);
        EXPECT_EQ(namesTextureFile(r.texture), r.namesFile);
        EXPECT_EQ(materialNameFromTexture(r.texture), r.materialName);
        const auto wrapped = wrappedTextureName(r.texture);
        ASSERT_EQ(wrapped.has_value(), r.wrapped.has_value());
        if (wrapped) {
            EXPECT_EQ(*wrapped, *r.wrapped);
        }
    }
}

TEST(TexturePath, BuildingAndUnwrappingGiveTheNameBack) {
    for (const char* name : {"wood", "dark.wood", "", "Old Oak/bark"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(wrappedTextureName(gameTexturePath(name)), std::optional<std::string_view>(name));
        EXPECT_TRUE(isGameTexturePath(gameTexturePath(name)));
    }
    EXPECT_FALSE(isGameTexturePath("wood"));
    EXPECT_EQ(gameTextureUri("old%20wood"), "../texture/old%20wood.png");
}

}  // namespace
}  // namespace qmc
