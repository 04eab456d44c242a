/*
 * Tests the material editing operations: the thirty-box flag table, the flag word shown as binary
 * text and as boxes, the panel text built from a Material and written back to one mesh row, the
 * colour buttons, the notes on number text not read whole, and the flag-word dialog. Most tests
 * put sampleMaterial into a MeshRecord, render it with materialPanelText, edit some boxes by key,
 * call applyMaterialPanel on a row and compare the stored Material. A bad box must raise MeshError
 * naming its field and leave the row as it was. A row outside the table makes the apply functions
 * return false.
 */
#include "operations/material_edit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>

#include "model/mesh_error.h"
#include "support/comma_locale.h"

namespace qmc {
namespace {

// Three columns of eleven rows give 33 cells; each flag must sit in a row from 1 to 11, take a
// cell no other flag takes, and carry a caption of its own.
TEST(MaterialFlags, ThirtyBoxesInDistinctCellsLeavingTheThreeGaps) {
    std::set<std::pair<FlagColumn, int>> taken;
    std::set<std::string> captions;
    for (const MaterialFlag& f : kMaterialFlags) {
        SCOPED_TRACE(f.caption);
        EXPECT_GE(f.row, 1);
        EXPECT_LE(f.row, 11);
        // set::insert returns false in .second when the cell was already in the set, which is how
        // a shared cell shows up.
        EXPECT_TRUE(taken.insert({f.column, f.row}).second) << "two boxes in one cell";
        EXPECT_TRUE(captions.insert(f.caption).second);
    }
    // 33 cells, 30 boxes: the free ones are left 6, middle 9, right 7.
    for (auto [column, row] : {std::pair{FlagColumn::left, 6}, {FlagColumn::middle, 9}, {FlagColumn::right, 7}})
        EXPECT_FALSE(taken.count({column, row})) << "row " << row;
    // Pins the table order to the bit numbers: entries 0, 2 and 29 are the captions that
    // flagBitByName maps to bits 0, 2 and 29 in the mesh edit tests.
    EXPECT_STREQ(kMaterialFlags[0].caption, "Textured");
    EXPECT_STREQ(kMaterialFlags[2].caption, "Transparency Map");
    EXPECT_STREQ(kMaterialFlags[29].caption, "No Shadow Cast");
}

TEST(ToBinaryString, DigitsAndBound) {
    const std::string zeros30(30, '0');
    struct Case {
        int32_t value;
        int bits;
        std::optional<std::string> expected;
    };
    // The text has bits + 2 digits in two's complement, so 3 in 2 bits is "0011" and -8 in 30 bits
    // is 29 ones then 000. A value up to and including 1 << bits is accepted, a larger one gives
    // nullopt, and a negative value is never refused.
    const Case cases[] = {
        {5, 30, "0" + std::string(28, '0') + "101"},
        {0, 30, "0" + std::string(31, '0')},
        {-1, 30, std::string(32, '1')},
        {-8, 30, std::string(29, '1') + "000"},
        {std::numeric_limits<int32_t>::min(), 30, "1" + std::string(31, '0')},
        {1 << 30, 30, "01" + zeros30},  // equal to the bound: accepted
        {(1 << 30) + 1, 30, std::nullopt},
        {std::numeric_limits<int32_t>::max(), 30, std::nullopt},
        {1, 0, "01"},
        {2, 0, std::nullopt},
        {3, 2, "0011"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " in " << c.bits << " bits");
        EXPECT_EQ(toBinaryString(c.value, c.bits), c.expected);
    }
}

TEST(ToBinaryString, MessageHasTwoBlanksBeforeTheBound) {
    // The bound 1 << 30 = 1073741824 follows the message text after exactly two blanks.
    EXPECT_EQ(tooLargeMessage(30), "Number must be no larger than  1073741824");
}

TEST(FlagBoxes, WordToBoxesAndBack) {
    // Builds boxes with only the listed indexes set; box i stands for bit i of the word.
    auto bits = [](std::initializer_list<int> set) {
        FlagBoxes b{};
        for (int i : set) b[static_cast<std::size_t>(i)] = true;
        return b;
    };
    FlagBoxes all{};
    all.fill(true);
    // -8 is ...11111000 in two's complement, so every box except 0, 1 and 2 is set.
    FlagBoxes fromThree = all;
    fromThree[0] = fromThree[1] = fromThree[2] = false;
    struct Case {
        int32_t word;
        std::optional<FlagBoxes> boxes;
        int32_t recalculated;
    };
    // 1 << 30 passes the same bound as toBinaryString but has none of bits 0 to 29 set, so it
    // shows as no boxes and sums back to 0; one more than that is refused.
    const Case cases[] = {
        {5, bits({0, 2}), 5},
        {1 << 29, bits({29}), 1 << 29},
        {(1 << 30) - 1, all, (1 << 30) - 1},
        // Negative words show bits 0 to 29 of their two's complement; the
        // sum of the boxes has no bits 30 and 31.
        {-1, all, (1 << 30) - 1},
        {-8, fromThree, (1 << 30) - 8},
        {1 << 30, FlagBoxes{}, 0},
        {(1 << 30) + 1, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::optional<FlagBoxes> boxes = flagBoxes(c.word);
        EXPECT_EQ(boxes, c.boxes);
        // Sums the boxes back into a word only when the word was accepted.
        if (boxes) {
            EXPECT_EQ(reCalcFlags(*boxes), c.recalculated);
        }
    }
}

// Holds a negative integer, a fraction that needs an exponent (1e-7 shows as "1E-07") and a
// texture stored as a directory path with an extension, so each display and read rule has
// something to act on.
Material sampleMaterial() {
    Material m = makeLibraryMaterial("Red Metal");
    m.flags = 5;
    m.srcBlend = 2;
    m.dstBlend = -7;
    m.power = 12.5f;
    m.uOffset = 0.1f;
    m.vOffset = -0.25f;
    m.uRepeat = 1.5f;
    m.vRepeat = 1e-7f;
    m.texture = "..\\texture\\rust.png";
    m.diffuse = {0.8f, 0.1f, 0.1f, 1.0f};
    return m;
}

// Under a locale with a decimal comma the boxes must still show "12.5" and "0.1"; the texture box
// shows only the bare name between the directory and the extension.
TEST(MaterialPanel, ShowsNumbersWithAPointInACommaLocale) {
    test::CommaLocale comma;
    MaterialPanelText expected;
    const std::pair<const char*, const char*> boxes[] = {
        {"name", "Red Metal"}, {"flags", "5"},       {"srcBlend", "2"},  {"dstBlend", "-7"},   {"power", "12.5"},
        {"uOffset", "0.1"},    {"vOffset", "-0.25"}, {"uRepeat", "1.5"}, {"vRepeat", "1E-07"}, {"texture", "rust"},
    };
    for (const auto& [field, text] : boxes) expected[field] = text;
    // Colours are not text: they travel in the panel as floats through colour().
    expected.colour("diffuse") = {0.8f, 0.1f, 0.1f, 1.0f};
    EXPECT_EQ(materialPanelText(sampleMaterial()), expected);
}

// Every value set below needs more than 7 significant digits or lies where an 8-bit button cannot
// show it. Equality therefore holds only if a box still holding its shown text keeps the stored
// value rather than being read again.
TEST(MaterialPanel, ApplyingTheShownTextUnchangedKeepsEveryValue) {
    test::CommaLocale comma;
    Material m = sampleMaterial();
    // 7 significant digits cannot show these exactly.
    m.power = std::nextafter(1.0f, 2.0f);
    // 16777217.0f already rounds to 16777216 in float, so this is 16777214, an eight-digit
    // integer.
    m.uOffset = 16777217.0f - 2.0f;
    m.vRepeat = std::numeric_limits<float>::max();
    m.uRepeat = 0.12345678f;
    // Shown as "dark"; and colours no 8-bit button shows exactly.
    m.texture = "..\\texture\\dark.wood.png";
    m.ambient = {0.123456789f, 1.5f, -0.25f, 0.5f};
    MeshRecord mesh;
    mesh.materials = {m};
    // Row 0 exists, so apply returns true.
    ASSERT_TRUE(applyMaterialPanel(mesh, 0, materialPanelText(m)));
    EXPECT_EQ(mesh.materials[0], m);
}

TEST(MaterialPanel, ApplyReadsEachBoxByNumberParsing) {
    struct Case {
        const char* label;
        void (*edit)(MaterialPanelText&);
        void (*expect)(Material&);
    };
    // Integer boxes round a fraction half to even (2.5 to 2, 3.5 to 4), "&H" text is read as
    // hexadecimal, blanks inside a number are dropped, and empty or non-numeric text becomes 0.
    // The name box is stored byte for byte. The flags box accepts 1073741825 although flagBoxes
    // refuses it: here only the int32 range applies.
    const Case cases[] = {
        {"srcBlend 2.5 stores 2 (half to even)", [](MaterialPanelText& t) { t["srcBlend"] = "2.5"; },
         [](Material& m) { m.srcBlend = 2; }},
        {"srcBlend 3.5 stores 4", [](MaterialPanelText& t) { t["srcBlend"] = "3.5"; },
         [](Material& m) { m.srcBlend = 4; }},
        {"empty power stores 0", [](MaterialPanelText& t) { t["power"] = ""; }, [](Material& m) { m.power = 0; }},
        {"text without a number reads 0", [](MaterialPanelText& t) { t["dstBlend"] = "one"; },
         [](Material& m) { m.dstBlend = 0; }},
        {"hexadecimal", [](MaterialPanelText& t) { t["dstBlend"] = "&H10"; }, [](Material& m) { m.dstBlend = 16; }},
        {"blanks inside are ignored", [](MaterialPanelText& t) { t["uRepeat"] = " 2 .5 "; },
         [](Material& m) { m.uRepeat = 2.5f; }},
        {"name as typed, blanks kept", [](MaterialPanelText& t) { t["name"] = " Blue  Glass "; },
         [](Material& m) { m.name = " Blue  Glass "; }},
        {"flag word from the label", [](MaterialPanelText& t) { t["flags"] = "1073741825"; },
         [](Material& m) { m.flags = 1073741825; }},
        {"colours as the buttons hold them",
         [](MaterialPanelText& t) {
             t.colour("specular") = {1, 0.2f, 0, 0.5f};
         },
         [](Material& m) {
             m.specular = {1, 0.2f, 0, 0.5f};
         }},
    };
    // Row 1 of two equal rows is edited, so a write to the wrong index shows up on row 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        MeshRecord mesh;
        mesh.materials = {sampleMaterial(), sampleMaterial()};
        MaterialPanelText text = materialPanelText(mesh.materials[1]);
        c.edit(text);
        Material expected = mesh.materials[1];
        c.expect(expected);
        ASSERT_TRUE(applyMaterialPanel(mesh, 1, text));
        EXPECT_EQ(mesh.materials[1], expected);
        EXPECT_EQ(mesh.materials[0], sampleMaterial()) << "another row changed";
    }
}

// Each case sets one value beyond its field's type: 2^31 and -2^31 - 1 for int32 fields, 1E39 and
// -4e38 beyond float's limit of about 3.4E38, and 3e9 for the flag word. The last two cases are
// texture texts that are refused. The error text must hold the field's label, which for Power and
// Repeat V differs from its key.
TEST(MaterialPanel, NumberOutOfRangeChangesNothing) {
    const std::pair<const char*, void (*)(MaterialPanelText&)> cases[] = {
        {"srcBlend", [](MaterialPanelText& t) { t["srcBlend"] = "2147483648"; }},
        {"dstBlend", [](MaterialPanelText& t) { t["dstBlend"] = "-2147483649"; }},
        {"Power", [](MaterialPanelText& t) { t["power"] = "1E39"; }},
        {"Repeat V", [](MaterialPanelText& t) { t["vRepeat"] = "-4e38"; }},
        {"flag word", [](MaterialPanelText& t) { t["flags"] = "3e9"; }},
        {"texture", [](MaterialPanelText& t) { t["texture"] = "oak.png"; }},
        {"texture", [](MaterialPanelText& t) { t["texture"] = "..\\texture\\oak"; }},
    };
    for (const auto& [field, edit] : cases) {
        SCOPED_TRACE(field);
        MeshRecord mesh;
        mesh.materials = {sampleMaterial()};
        MaterialPanelText text = materialPanelText(mesh.materials[0]);
        // Fields before and after the bad one in the panel's order.
        text["name"] = "Renamed";
        // Because these changes sit on both sides of the failing field, the test shows that apply
        // reads and checks every box before it stores any.
        text["uOffset"] = "9";
        text["power"] = "99";
        text.colour("diffuse") = {1, 1, 1, 1};
        edit(text);
        try {
            applyMaterialPanel(mesh, 0, text);
            // Reached only if apply returned without throwing.
            ADD_FAILURE() << "no failure";
        } catch (const MeshError& e) {
            EXPECT_NE(std::string(e.what()).find(field), std::string::npos) << e.what();
        }
        // The whole row must equal the untouched sample, including the name, offset, power and
        // colour edited above.
        EXPECT_EQ(mesh.materials[0], sampleMaterial());
    }
}

TEST(MaterialPanel, ANewTextureNameTakesTheFormItsMeshKeeps) {
    struct Case {
        const char* stored;
        const char* typed;
        const char* expected;
    };
    // A stored "..\\texture\\NAME.png" keeps its directory and extension around the typed name,
    // even an empty name or one holding a slash. A stored bare name, the library form, is replaced
    // by exactly what is typed. Text equal to what was shown leaves the stored bytes as they are.
    const Case cases[] = {
        // Read from a game mesh.
        {"..\\texture\\wood.png", "oak", "..\\texture\\oak.png"},
        {"..\\texture\\.png", "oak", "..\\texture\\oak.png"},
        {"..\\texture\\wood.png", "", "..\\texture\\.png"},
        {"..\\texture\\wood.png", "Old Oak/bark", "..\\texture\\Old Oak/bark.png"},
        // From a material library, with or without a map.
        {"wood", "oak", "oak"},
        {"", "oak", "oak"},
        {"wood", "", ""},
        // Shown as stored: kept byte for byte, even where the shown name is shorter.
        {"..\\texture\\dark.wood.png", "dark", "..\\texture\\dark.wood.png"},
        {"..\\texture\\wood.png", "wood", "..\\texture\\wood.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " typed " << c.typed);
        MeshRecord mesh;
        mesh.materials = {sampleMaterial()};
        mesh.materials[0].texture = c.stored;
        MaterialPanelText text = materialPanelText(mesh.materials[0]);
        text["texture"] = c.typed;
        ASSERT_TRUE(applyMaterialPanel(mesh, 0, text));
        EXPECT_EQ(mesh.materials[0].texture, c.expected);
    }
}

TEST(MaterialColour, ButtonShowsEightBitChannels) {
    // Each of the first three channels is scaled by 255, rounded to nearest and clamped. So 0.5
    // gives 127.5 and shows 128, 0.1 gives 25.5 and shows 26, -1 shows 0, 2 shows 255 and NaN
    // shows 0. The fourth channel is not shown.
    const std::pair<Colour, ColourBytes> cases[] = {
        {{0, 0.5f, 1, 0}, {0, 128, 255}},
        {{0.2f, 0.8f, 0.1f, 1}, {51, 204, 26}},
        {{-1, 2, std::nanf(""), 1}, {0, 255, 0}},
    };
    for (const auto& [colour, bytes] : cases) {
        SCOPED_TRACE(testing::Message() << colour[0] << " " << colour[1] << " " << colour[2]);
        EXPECT_EQ(colourBytes(colour), bytes);
    }
}

TEST(MaterialColour, OnlyAChangedColourLeavesItsFloatValues) {
    const Colour stored = {0.123456789f, 0.987654321f, 1.5f, 0.25f};
    // The dialog answered what the button showed: nothing to round.
    EXPECT_EQ(chosenColour(stored, colourBytes(stored)), stored);
    // 51 / 255 is 0.2; the fourth channel, 0.25, is kept whatever bytes come back.
    const Colour chosen = chosenColour(stored, {255, 0, 51});
    EXPECT_EQ(chosen, (Colour{1.0f, 0.0f, 0.2f, 0.25f}));
    // One channel changed: the others take the 8-bit value as well.
    const Colour oneChanged = chosenColour(stored, {31, 252, 254});
    EXPECT_EQ(oneChanged, (Colour{31.0f / 255.0f, 252.0f / 255.0f, 254.0f / 255.0f, 0.25f}));
}

TEST(MaterialPanel, NoSelectedRowChangesNoMaterial) {
    MeshRecord mesh;
    mesh.materials = {sampleMaterial()};
    const MeshRecord before = mesh;
    MaterialPanelText text = materialPanelText(mesh.materials[0]);
    text["name"] = "Other";
    // -1 lies before the table and 1 lies past its single row; both apply functions must return
    // false and leave the mesh equal to its copy.
    for (int32_t row : {-1, 1}) {
        SCOPED_TRACE(row);
        EXPECT_FALSE(applyMaterialPanel(mesh, row, text));
        EXPECT_FALSE(applyFlagWord(mesh, row, "7"));
        EXPECT_EQ(mesh, before);
    }
}

// What the panel marks and reports, and that "Apply" stores what the note
// says (it is the same rule, so a drift between the two shows here).
TEST(MaterialPanel, TextNotReadWholeIsNamedWithWhatWasStored) {
    struct Case {
        const char* field;
        const char* typed;
        const char* stored;  // as the box shows it after "Apply"
        const char* note;    // empty: the box is not marked
    };
    // A leading sign, inner blanks, a fraction, an exponent and "&H" hexadecimal all count as read
    // whole and raise no note. Trailing text, a lone sign or exponent, a comma and "nan" are noted
    // with the value actually stored, and blank text gets its own wording. Fields that have a
    // display label (Power, Offset U, Repeat V) are named by it.
    const Case cases[] = {
        {"srcBlend", "12", "12", ""},
        {"srcBlend", "-3", "-3", ""},
        {"srcBlend", "+3", "3", ""},
        {"srcBlend", " 1 2 ", "12", ""},
        {"srcBlend", "2.5", "2", ""},
        {"srcBlend", "1e2", "100", ""},
        {"srcBlend", "&H10", "16", ""},
        {"srcBlend", "abc", "0", "srcBlend: 'abc' is not a number, stored 0"},
        {"srcBlend", "12abc", "12", "srcBlend: '12abc' is not a number, stored 12"},
        {"dstBlend", "12.5p", "12", "dstBlend: '12.5p' is not a number, stored 12"},
        {"dstBlend", "-", "0", "dstBlend: '-' is not a number, stored 0"},
        {"dstBlend", "1e", "1", "dstBlend: '1e' is not a number, stored 1"},
        {"dstBlend", "", "0", "dstBlend: the box is empty, stored 0"},
        {"dstBlend", "  ", "0", "dstBlend: the box is empty, stored 0"},
        {"power", "12.5p", "12.5", "Power: '12.5p' is not a number, stored 12.5"},
        {"power", "-1.5E-3", "-0.0015", ""},
        {"power", "1,5", "1", "Power: '1,5' is not a number, stored 1"},
        {"uOffset", "0.1x", "0.1", "Offset U: '0.1x' is not a number, stored 0.1"},
        {"vRepeat", "nan", "0", "Repeat V: 'nan' is not a number, stored 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.typed + "'");
        MeshRecord mesh;
        mesh.materials = {sampleMaterial()};
        MaterialPanelText text = materialPanelText(mesh.materials[0]);
        text[c.field] = c.typed;
        const std::vector<UnreadNumber> unread = unreadNumbers(text, mesh.materials[0]);
        // An empty note string means the box must not be marked.
        if (*c.note) {
            ASSERT_EQ(unread.size(), 1u);
            EXPECT_EQ(unreadNumberNote(unread[0]), c.note);
        } else {
            EXPECT_TRUE(unread.empty());
        }
        ASSERT_TRUE(applyMaterialPanel(mesh, 0, text));
        // Reads the box back from the stored row, so each note's "stored" value is checked against
        // what apply really wrote.
        EXPECT_EQ(materialPanelText(mesh.materials[0])[c.field], c.stored);
    }
}

TEST(MaterialPanel, AStoredValueShownUnchangedIsNeverMarked) {
    // A NaN shows "NAN", which the number rule reads as 0; left alone it is
    // stored back as it was, so there is nothing to say about it.
    Material m = sampleMaterial();
    m.power = std::numeric_limits<float>::quiet_NaN();
    m.uRepeat = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(unreadNumbers(materialPanelText(m), m).empty());
    // Text boxes and a number beyond the range: "Apply" refuses that one.
    MaterialPanelText text = materialPanelText(m);
    // Name and texture are text, not numbers, so they are never marked. The srcBlend text
    // overflows int32, so its note says the value is beyond range instead of naming a stored
    // value.
    text["name"] = "abc";
    text["texture"] = "12abc";
    text["srcBlend"] = "99999999999x";
    const std::vector<UnreadNumber> unread = unreadNumbers(text, m);
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_EQ(unreadNumberNote(unread[0]), "srcBlend: '99999999999x' is not a number, beyond the field's range");
}

TEST(FlagWord, DialogApplyStoresTheValueBoxAtOnce) {
    MeshRecord mesh;
    mesh.materials = {sampleMaterial(), sampleMaterial()};
    // 536870912 is 1 << 29; the dialog writes only the given row.
    ASSERT_TRUE(applyFlagWord(mesh, 1, "536870912"));
    EXPECT_EQ(mesh.materials[1].flags, 1 << 29);
    EXPECT_EQ(mesh.materials[0].flags, 5);
    // 4294967296 is 2^32, beyond int32, so the call throws and the earlier value stays.
    EXPECT_THROW(applyFlagWord(mesh, 1, "4294967296"), MeshError);
    EXPECT_EQ(mesh.materials[1].flags, 1 << 29);
}

}  // namespace
}  // namespace qmc
