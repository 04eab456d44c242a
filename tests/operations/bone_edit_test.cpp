/*
 * Tests the bone and weight editing operations on a MeshRecord. Bones are slots in boneNames:
 * listedBones gives the indices of the non-empty names, and deleting a bone blanks its name so
 * that every other index stays the same. deleteBoneMovingWeights moves the deleted bone's weights
 * to an heir. It returns how many vertices changed, or nullopt when it refuses, and then the
 * record is unchanged. Weight entries are shown as "bone weight" text rows and parsed back by
 * applyWeightEntry and rebuildWeightEntries, which throw MeshError on out-of-range numbers and
 * leave the list as it was.
 */
#include "operations/bone_edit.h"

#include <gtest/gtest.h>

#include "model/mesh_error.h"
#include "model/number_parse.h"
#include "operations/mesh_check.h"
#include "support/comma_locale.h"
#include "support/weight_lists.h"

namespace qmc {
namespace {

// Builds a record with names only and no weight lists, so deleting any bone there changes zero
// vertices.
MeshRecord withBones(std::vector<std::string> names) {
    MeshRecord m;
    m.boneNames = std::move(names);
    return m;
}

// The empty list added first makes the given entries vertex 1, so vertex 0 is an existing empty
// list and vertex 2 does not exist.
MeshRecord withEntries(std::vector<BoneWeight> entries) {
    MeshRecord m;
    m.boneWeights.addList();
    m.boneWeights.addList(entries);
    return m;
}

// The row numbers taken before the delete stay valid afterwards, because bone 1 becomes an empty
// slot rather than being removed. addBone appends at index 3, behind the blank slot, which then
// drops out of the listed rows.
TEST(BoneNames, DelAddApplySequenceKeepsNumbers) {
    MeshRecord m = withBones({"A", "B", "C"});
    std::vector<int32_t> rows = listedBones(m);
    ASSERT_EQ(rows, (std::vector<int32_t>{0, 1, 2}));
    // Returns 0 because withBones gives no weight lists, so there are no weights to move.
    ASSERT_EQ(deleteBoneMovingWeights(m, rows[1], -1), 0u);
    const int32_t added = addBone(m);
    EXPECT_EQ(m.boneNames[static_cast<std::size_t>(added)], "New Bone");
    ASSERT_TRUE(renameBone(m, added, "X"));
    EXPECT_EQ(m.boneNames, (std::vector<std::string>{"A", "", "C", "X"}));
    EXPECT_EQ(listedBones(m), (std::vector<int32_t>{0, 2, 3}));
}

TEST(BoneNames, EmptyNamesAreNotListedAndStayEmpty) {
    MeshRecord m = withBones({"Root", "", "Arm"});
    const std::vector<int32_t> rows = listedBones(m);
    ASSERT_EQ(rows, (std::vector<int32_t>{0, 2}));
    ASSERT_TRUE(renameBone(m, rows[1], "Hand"));
    EXPECT_EQ(m.boneNames, (std::vector<std::string>{"Root", "", "Hand"}));
    // Renaming to nothing deletes the bone for the writers.
    ASSERT_TRUE(renameBone(m, 0, ""));
    EXPECT_EQ(listedBones(m), (std::vector<int32_t>{2}));
}

// Resizes positionVertices so there is one position per weight list, which gives checkMesh at the
// end of the delete test a consistent record.
MeshRecord withLists(std::vector<std::string> names, const std::vector<std::vector<BoneWeight>>& lists) {
    MeshRecord m = withBones(std::move(names));
    for (const auto& entries : lists) m.boneWeights.addList(entries);
    m.positionVertices.resize(m.boneWeights.size());
    return m;
}

// Adds the weights in entry order in float, so two lists with the same entries in the same order
// give the same bits.
float sumOf(std::span<const BoneWeight> entries) {
    float sum = 0;
    for (const BoneWeight& e : entries) sum += e.weight;
    return sum;
}

// Each case's changed count is the number of vertices whose list names bone 1. For example, the
// second case has bone 1 in vertices 0 and 1 but not in the empty vertex 2, which gives 2.
TEST(BoneNames, DeletingMovesTheWeightsToTheHeir) {
    struct Case {
        const char* what;
        std::vector<std::vector<BoneWeight>> lists;
        int32_t heir;
        std::size_t changed;
        std::vector<std::vector<BoneWeight>> after;
    };
    // Bone 1 is deleted; bones 0, 2 and 3 are named.
    const Case cases[] = {
        {"into the heir's entry, which keeps its place",
         {{{2, 0.2f}, {0, 0.3f}, {1, 0.5f}}, {{2, 1.0f}}},
         0,
         1,
         {{{2, 0.2f}, {0, 0.3f + 0.5f}}, {{2, 1.0f}}}},
        {"into a new entry in the bone's place",
         {{{1, 0.1f}, {2, 0.7f}, {3, 0.2f}}, {{1, 1.0f}}, {}},
         0,
         2,
         {{{0, 0.1f}, {2, 0.7f}, {3, 0.2f}}, {{0, 1.0f}}, {}}},
        {"to a heir above it", {{{0, 0.5f}, {1, 0.5f}}}, 3, 1, {{{0, 0.5f}, {3, 0.5f}}}},
        {"several entries of the bone become one, after the heir's",
         {{{1, 0.25f}, {3, 0.25f}, {1, 0.5f}}},
         3,
         1,
         {{{3, 0.25f + 0.25f + 0.5f}}}},
        {"a heir named twice gets them in its first entry",
         {{{2, 0.25f}, {1, 0.25f}, {2, 0.5f}}},
         2,
         1,
         {{{2, 0.25f + 0.25f}, {2, 0.5f}}}},
        {"a bone without weights is deleted whatever the heir",
         {{{0, 1.0f}}, {{2, 0.5f}, {3, 0.5f}}},
         -1,
         0,
         {{{0, 1.0f}}, {{2, 0.5f}, {3, 0.5f}}}},
    };
    // Checks that verticesWeightedTo agrees with the delete's return value before the delete.
    // Afterwards checkMesh must find no deletedBone finding, so no entry may still name bone 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRecord m = withLists({"Root", "Arm", "Head", "Tail"}, c.lists);
        EXPECT_EQ(verticesWeightedTo(m, 1), c.changed);
        EXPECT_EQ(deleteBoneMovingWeights(m, 1, c.heir), c.changed);
        EXPECT_EQ(m.boneNames, (std::vector<std::string>{"Root", "", "Head", "Tail"}));
        ASSERT_EQ(m.boneWeights.size(), c.after.size());
        for (std::size_t v = 0; v < c.after.size(); ++v) {
            EXPECT_EQ(test::entriesOf(m.boneWeights, v), c.after[v]) << "vertex " << v;
            // Where only the bone's number changed, the sum is the same bits.
            if (c.lists[v].size() == c.after[v].size()) {
                EXPECT_EQ(sumOf(m.boneWeights.of(v)), sumOf(c.lists[v])) << "vertex " << v;
            }
        }
        for (const MeshFinding& f : checkMesh(m)) EXPECT_NE(f.kind, FindingKind::deletedBone);
    }
}

// Deleting needs a listed bone and a listed heir other than that bone. Each refusal must return
// nullopt and leave the whole record equal to the copy taken before.
TEST(BoneNames, DeletingRefusesWhenNoHeirCouldTakeTheWeights) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int32_t bone;
        int32_t heir;
    };
    const Case cases[] = {
        {"the last bone", {"Only"}, 0, -1},
        {"the last bone, named as its own heir", {"Only"}, 0, 0},
        {"a heir already deleted", {"Root", "", "Arm"}, 2, 1},
        {"a heir beyond the bones", {"Root", "Arm"}, 1, 2},
        {"a bone already deleted", {"Root", ""}, 1, 0},
        {"no bone", {"Root", "Arm"}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MeshRecord m = withLists(c.names, {{{0, 0.5f}, {1, 0.25f}, {2, 0.25f}}});
        const MeshRecord before = m;
        EXPECT_EQ(deleteBoneMovingWeights(m, c.bone, c.heir), std::nullopt);
        EXPECT_EQ(m, before);
    }
}

// Index 0 has an empty name and is skipped, so the heir of bone 1 is 2, not 0. A record with only
// one listed bone has no heir and gives -1.
TEST(BoneNames, TheDefaultHeirIsTheLowestOtherListedBone) {
    const MeshRecord m = withBones({"", "Arm", "Head", "Tail"});
    EXPECT_EQ(defaultHeir(m, 1), 2);
    EXPECT_EQ(defaultHeir(m, 2), 1);
    EXPECT_EQ(defaultHeir(m, 3), 1);
    EXPECT_EQ(defaultHeir(withBones({"Only", ""}), 0), -1);
    // Vertices are counted, not entries.
    EXPECT_EQ(verticesWeightedTo(withLists({"A", "B"}, {{{1, 0.5f}, {1, 0.5f}}, {}, {{0, 1.0f}}}), 1), 1u);
}

// Each call uses an index outside what exists: bone -1 or 1 with one name, vertex -1 or 2 with
// lists 0 and 1, and entry -1 or 1 with one entry. A false result for deleteBoneMovingWeights
// means nullopt.
TEST(BoneEditor, AButtonWithoutASelectedRowChangesNothing) {
    MeshRecord m = withEntries({{2, 0.75f}});
    m.boneNames = {"A"};
    const MeshRecord before = m;
    EXPECT_FALSE(deleteBoneMovingWeights(m, -1, 0));
    EXPECT_FALSE(renameBone(m, -1, "X"));
    EXPECT_FALSE(renameBone(m, 1, "X"));
    EXPECT_FALSE(addWeightEntry(m, -1));
    EXPECT_FALSE(addWeightEntry(m, 2));
    EXPECT_FALSE(applyWeightEntry(m, 1, -1, "1", "1"));
    EXPECT_FALSE(applyWeightEntry(m, 1, 1, "1", "1"));
    EXPECT_FALSE(applyWeightEntry(m, -1, 0, "1", "1"));
    EXPECT_FALSE(rebuildWeightEntries(m, -1, {}));
    EXPECT_EQ(m, before);
}

// Even under a locale whose decimal separator is a comma, the rows use a point. A whole weight
// shows without decimals, as "1". weightEntryBoxes splits a row at the space into bone text and
// weight text, and an empty row gives two empty boxes.
TEST(WeightEntries, RowsShowBoneAndWeightWithAPoint) {
    test::CommaLocale comma;
    const MeshRecord m = withEntries({{2, 0.75f}, {5, 0.25f}, {-1, 1.0f}});
    EXPECT_EQ(weightEntryRows(m, 1), (std::vector<std::string>{"2 0.75", "5 0.25", "-1 1"}));
    EXPECT_TRUE(weightEntryRows(m, 0).empty());
    EXPECT_TRUE(weightEntryRows(m, 2).empty());
    EXPECT_EQ(weightEntryBoxes("3 0.5"), (std::pair<std::string, std::string>{"3", "0.5"}));
    EXPECT_EQ(weightEntryBoxes(""), (std::pair<std::string, std::string>{"", ""}));
}

// The appended entry is bone 0 with weight 0, shown as the row "0 0".
TEST(WeightEntries, AddAppendsBoneZeroWeightZero) {
    MeshRecord m = withEntries({{2, 0.75f}, {5, 0.25f}});
    ASSERT_TRUE(addWeightEntry(m, 1));
    EXPECT_EQ(test::entriesOf(m.boneWeights, 1), (std::vector<BoneWeight>{{2, 0.75f}, {5, 0.25f}, {0, 0.0f}}));
    EXPECT_EQ(weightEntryRows(m, 1).back(), "0 0");
}

// Deleting an entry is done by rebuilding the list from the rows that remain. An empty row list
// leaves the vertex with no entries.
TEST(WeightEntries, DeleteRebuildsFromTheRowsLeft) {
    MeshRecord m = withEntries({{1, 0.5f}, {2, 0.3f}, {3, 0.2f}});
    std::vector<std::string> rows = weightEntryRows(m, 1);
    rows.erase(rows.begin() + 1);
    ASSERT_TRUE(rebuildWeightEntries(m, 1, rows));
    EXPECT_EQ(test::entriesOf(m.boneWeights, 1), (std::vector<BoneWeight>{{1, 0.5f}, {3, 0.2f}}));

    ASSERT_TRUE(rebuildWeightEntries(m, 1, {}));
    EXPECT_TRUE(m.boneWeights.of(1).empty());
}

// A row shows 7 significant digits, so 0.12345678f becomes "0.1234568". Rebuilding parses that
// text, and the stored weight is the float of the shown digits, not the original value.
TEST(WeightEntries, RebuildKeepsOnlyTheDigitsARowShows) {
    test::CommaLocale comma;
    const float precise = 0.12345678f;
    MeshRecord m = withEntries({{4, precise}, {1, 0.5f}});
    std::vector<std::string> rows = weightEntryRows(m, 1);
    ASSERT_EQ(rows[0], "4 0.1234568");
    rows.pop_back();
    ASSERT_TRUE(rebuildWeightEntries(m, 1, rows));
    ASSERT_EQ(m.boneWeights.of(1).size(), 1u);
    EXPECT_EQ(m.boneWeights.of(1)[0].weight, *parseFloat32("0.1234568"));
    EXPECT_NE(m.boneWeights.of(1)[0].weight, precise);
}

// The bone box is parsed as a number and rounded half to even, so "2.5" gives 2 and "7.5" gives 8.
// Text that does not parse, such as "x" or an empty box, gives 0. Each case overwrites entry 1 and
// leaves entry 0 alone.
TEST(WeightEntries, ApplyParsesBothBoxes) {
    struct Case {
        const char* bone;
        const char* weight;
        BoneWeight stored;
    };
    const Case cases[] = {
        {"3", "0.5", {3, 0.5f}},    {"2.5", "1", {2, 1.0f}},  // half to even
        {"7.5", ".25", {8, 0.25f}}, {"x", "", {0, 0.0f}},    {"-4", "-1E-2", {-4, -0.01f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bone << " / " << c.weight);
        MeshRecord m = withEntries({{9, 0.9f}, {8, 0.1f}});
        EXPECT_EQ(applyWeightEntry(m, 1, 1, c.bone, c.weight), c.stored);
        EXPECT_EQ(test::entriesOf(m.boneWeights, 1), (std::vector<BoneWeight>{{9, 0.9f}, c.stored}));
    }
}

// 2147483648 is one past the int32 maximum, and the two weights lie outside float's range. Rebuild
// throws even when the bad row comes after a good one, and the list keeps its single entry.
TEST(WeightEntries, OutOfRangeChangesNothing) {
    const std::pair<const char*, const char*> cases[] = {{"2147483648", "0.5"}, {"7", "1e39"}, {"7", "-3.5e38"}};
    for (const auto& [bone, weight] : cases) {
        SCOPED_TRACE(testing::Message() << bone << " / " << weight);
        MeshRecord m = withEntries({{9, 0.9f}});
        EXPECT_THROW(applyWeightEntry(m, 1, 0, bone, weight), MeshError);
        EXPECT_THROW(rebuildWeightEntries(m, 1, {"1 1", std::string(bone) + " " + weight}), MeshError);
        EXPECT_EQ(test::entriesOf(m.boneWeights, 1), (std::vector<BoneWeight>{{9, 0.9f}}));
    }
}

}  // namespace
}  // namespace qmc
