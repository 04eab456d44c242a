#include "model/material_fields.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace qmc {
namespace {

// A row that points at no member, or at a member of another kind than it
// says, would be read, written or shown as the wrong type.
TEST(MaterialFields, EachRowHasOneMemberOfItsKind) {
    for (const MaterialField& f : kMaterialFields) {
        SCOPED_TRACE(std::string(f.key) + "/" + std::string(f.name));
        const int members = (f.whole != nullptr) + (f.real != nullptr) + (f.colour != nullptr) + (f.text != nullptr);
        switch (f.kind) {
        case MaterialFieldKind::whole:
        case MaterialFieldKind::length:
            EXPECT_TRUE(f.whole);
            break;
        case MaterialFieldKind::real:
            EXPECT_TRUE(f.real);
            break;
        case MaterialFieldKind::colour:
            EXPECT_TRUE(f.colour);
            break;
        case MaterialFieldKind::text:
        case MaterialFieldKind::texture:
            EXPECT_TRUE(f.text);
            break;
        case MaterialFieldKind::unkept:
            EXPECT_EQ(members, 0);
            EXPECT_FALSE(f.key.empty()) << "a row without a member exists only for a key";
            continue;
        }
        EXPECT_EQ(members, 1);
        EXPECT_FALSE(f.name.empty());
    }
}

// Two rows for one member, one name or one key would read a value twice
// and write one twice; each of the nineteen members has its row.
TEST(MaterialFields, MembersNamesAndKeysAreEachOnce) {
    std::set<std::string_view> names, keys, labels;
    std::size_t members = 0;
    for (std::size_t row = 0; row < kMaterialFieldCount; ++row) {
        const MaterialField& f = kMaterialFields[row];
        if (!f.name.empty()) {
            EXPECT_TRUE(names.insert(f.name).second) << f.name;
        }
        if (!f.key.empty()) {
            EXPECT_TRUE(keys.insert(f.key).second) << f.key;
        }
        if (!f.label.empty()) {
            EXPECT_TRUE(labels.insert(f.label).second) << f.label;
        }
        for (std::size_t other = 0; other < row; ++other) {
            const MaterialField& o = kMaterialFields[other];
            const bool same = (f.whole && f.whole == o.whole) || (f.real && f.real == o.real) ||
                              (f.colour && f.colour == o.colour) || (f.text && f.text == o.text);
            EXPECT_FALSE(same) << f.name << " and " << o.name;
        }
        members += f.kind != MaterialFieldKind::unkept;
    }
    EXPECT_EQ(members, 19u);
}

// The binary form gives each text's byte count just before it.
TEST(MaterialFields, EveryTextFollowsItsLength) {
    for (std::size_t row = 0; row < kMaterialFieldCount; ++row) {
        const MaterialField& f = kMaterialFields[row];
        const bool text = f.kind == MaterialFieldKind::text || f.kind == MaterialFieldKind::texture;
        SCOPED_TRACE(std::string(f.name));
        if (f.kind == MaterialFieldKind::length) {
            ASSERT_LT(row + 1, kMaterialFieldCount);
            EXPECT_EQ(kMaterialFields[row + 1].binaryName, f.binaryName);
        }
        if (!text) continue;
        ASSERT_GT(row, 0u);
        EXPECT_EQ(kMaterialFields[row - 1].kind, MaterialFieldKind::length);
        EXPECT_FALSE(f.binaryName.empty());
    }
}

TEST(MaterialFields, KeyOrderIsEveryKeyInByteOrder) {
    std::size_t keyed = 0;
    for (const MaterialField& f : kMaterialFields) keyed += !f.key.empty();
    ASSERT_EQ(kMaterialKeyOrder.size(), keyed);
    for (std::size_t i = 1; i < kMaterialKeyOrder.size(); ++i)
        EXPECT_LT(kMaterialFields[kMaterialKeyOrder[i - 1]].key, kMaterialFields[kMaterialKeyOrder[i]].key);
}

// Keys match whole and exactly, case included; the lookup finds every key
// at either end of the order and nothing between.
TEST(MaterialFields, KeysAreFoundExactly) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ambient", "ambient"}, {"vRepeat", "vRepeat"}, {"type", "flags"},    {"texture", "texture"},
        {"name", "name"},       {"bumpmap", ""},        {"Ambient", "none"},  {"ambien", "none"},
        {"ambientX", "none"},   {"flags", "none"},      {"", "none"},         {"zzz", "none"},
        {"a", "none"},          {"className", "none"},  {"vRepeat ", "none"},
    };
    for (const auto& [key, name] : cases) {
        SCOPED_TRACE(std::string(key));
        const MaterialField* f = materialFieldByKey(key);
        if (name == "none") {
            EXPECT_EQ(f, nullptr);
        } else {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->name, name);
            EXPECT_EQ(f->key, key);
        }
    }
}

TEST(MaterialFields, RowsAreFoundByMemberName) {
    for (std::size_t row = 0; row < kMaterialFieldCount; ++row) {
        if (!kMaterialFields[row].name.empty()) {
            EXPECT_EQ(materialFieldRow(kMaterialFields[row].name), row);
        }
    }
    EXPECT_EQ(materialFieldRow("type"), kMaterialFieldCount);  // a key, not a member
    EXPECT_EQ(materialFieldRow(""), kMaterialFieldCount - 1);  // the one row without a member
}

}  // namespace
}  // namespace qmc
