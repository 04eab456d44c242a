// Names on their way through glTF: the game's single-byte text as UTF-8 and
// back, file names as URIs, and the game numbers of a skin's joints.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "formats/gltf/core/gltf_record.h"
#include "formats/gltf/core/gltf_text.h"
#include "formats/gltf/read/gltf_bones.h"

namespace qmc {
namespace {

// All 256 byte values go to UTF-8 and back. The output must be valid UTF-8, and gameFromUtf8 must
// report it lossless, so every byte has a UTF-8 form that returns to it, the undefined bytes
// included.
TEST(GltfText, EveryGameByteComesBackFromUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = utf8FromGame(all);
    EXPECT_TRUE(isUtf8(utf8));
    // It starts false, so the check passes only if gameFromUtf8 sets it.
    bool lossless = false;
    EXPECT_EQ(gameFromUtf8(utf8, lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(GltfText, CodePageCharacters) {
    struct Case {
        std::string game;
        std::string utf8;
    };
    // Each pair is checked both ways. Bytes the code page leaves undefined become the code point
    // of the same value, for example 0x81 becomes C2 81. Tab, CR and LF pass through unchanged.
    const Case cases[] = {
        {"Red Metal", "Red Metal"},
        {"\x80", "\xE2\x82\xAC"},  // euro sign
        {"H\xFC"
         "fte",
         "H\xC3\xBC"
         "fte"},                                                               // u umlaut
        {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},  // undefined: themselves
        {"\x9F", "\xC5\xB8"},                                                  // Y diaeresis
        {"tab\tand\r\nline", "tab\tand\r\nline"},                              // JSON escapes these
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(utf8FromGame(c.game), c.utf8);
        bool lossless = false;
        EXPECT_EQ(gameFromUtf8(c.utf8, lossless), c.game);
        EXPECT_TRUE(lossless);
    }
}

TEST(GltfText, CharactersTheCodePageLacksBecomeQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string game;
    };
    // Each character or broken sequence without a code-page form becomes a single "?". The emoji's
    // four bytes give one "?", and a lone 0xFF gives "?" while the "x" after it is kept.
    const Case cases[] = {
        {"\xE6\x9C\xA8", "?"},  // a CJK character
        {"a\xF0\x9F\x98\x80"
         "b",
         "a?b"},        // an emoji
        {"\xC3", "?"},  // cut short
        {"\xFF"
         "x",
         "?x"},  // no UTF-8 at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        // It starts true, so the check passes only if gameFromUtf8 clears it.
        bool lossless = true;
        EXPECT_EQ(gameFromUtf8(c.utf8, lossless), c.game);
        EXPECT_FALSE(lossless);
    }
}

TEST(GltfText, FileNamesAsUris) {
    struct Case {
        std::string path;
        std::string uri;
    };
    // Space, "%", "#" and "?" are percent-encoded, and each UTF-8 byte becomes its own %XX.
    // Slashes and dots stay as they are.
    const Case cases[] = {
        {"../texture/boots.png", "../texture/boots.png"},
        {"../texture/old wood.png", "../texture/old%20wood.png"},
        {"a%b#c?.bin", "a%25b%23c%3F.bin"},
        {"H\xC3\xBC"
         "fte.png",
         "H%C3%BCfte.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(uriFromPath(c.path), c.uri);
        EXPECT_EQ(pathFromUri(c.uri), c.path);
    }
    // A "%" without two hex digits after it is kept as literal text, not decoded.
    EXPECT_EQ(pathFromUri("100%"), "100%");
    EXPECT_EQ(pathFromUri("%zz%4"), "%zz%4");
    // Folders split by either slash are dropped, and only the last extension goes.
    EXPECT_EQ(bareFileName("../somewhere\\else/stone wall.jpg"), "stone wall");
}

TEST(GltfBones, DeletedBoneMarkers) {
    EXPECT_EQ(deletedBoneName(7), "(deleted bone 7)");
    EXPECT_EQ(deletedBoneNumber("(deleted bone 7)"), 7);
    EXPECT_EQ(deletedBoneNumber("(deleted bone 0)"), 0);
    // Each of these is refused: a missing number, a leading zero, a sign, a ten-digit number, a
    // missing bracket or a missing opening part.
    for (const char* other : {"(deleted bone )", "(deleted bone 07)", "(deleted bone 7", "(deleted bone -1)",
                              "(deleted bone 1234567890)", "deleted bone 7", "Hips"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(deletedBoneNumber(other));
    }
}

TEST(GltfBones, JointsKeepTheNumbersTheirNamesHad) {
    using Names = std::vector<std::string>;
    using Numbers = std::vector<int32_t>;
    struct Case {
        const char* what;
        Names joints;
        bool recordedKnown;
        Names recorded;
        Numbers numbers;
        Names names;
    };
    const Names game = {"Root", "Hips", "", "Head"};
    // Joints with a recorded name take that name's number. Unknown names get new numbers after the
    // record, and unused slots become "". In "renamed", Root takes 0 and Head takes 3, Pelvis gets
    // 4, and Hips' slot 1 is emptied. A marker keeps its number only where no live bone claims it,
    // so "(deleted bone 0)" gets 4 beside Root.
    const Case cases[] = {
        {"as written", {"Root", "Hips", "(deleted bone 2)", "Head"}, true, game, {0, 1, 2, 3}, game},
        {"reordered", {"Head", "(deleted bone 2)", "Root", "Hips"}, true, game, {3, 2, 0, 1}, game},
        {"renamed", {"Root", "Pelvis", "Head"}, true, game, {0, 4, 3}, {"Root", "", "", "Head", "Pelvis"}},
        {"added and removed",
         {"Tail", "Head", "Root", "Ear"},
         true,
         game,
         {4, 3, 0, 5},
         {"Root", "", "", "Head", "Tail", "Ear"}},
        {"a name twice", {"Arm", "Arm", "Arm"}, true, {"Arm", "Leg", "Arm"}, {0, 2, 3}, {"Arm", "", "Arm", "Arm"}},
        {"a marker where a bone lives",
         {"(deleted bone 0)", "Root"},
         true,
         game,
         {4, 0},
         {"Root", "", "", "", "(deleted bone 0)"}},
        {"no record: joint order", {"Root", "Hips", "(deleted bone 2)", "Head"}, false, {}, {0, 1, 2, 3}, game},
        {"no record, marker ahead", {"(deleted bone 1)", "Root", "Hips"}, false, {}, {1, 0, 2}, {"Root", "", "Hips"}},
        {"no record, a marker too far out", {"(deleted bone 999999)"}, false, {}, {0}, {"(deleted bone 999999)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null record means numbering from the joints and their markers alone.
        const BoneNumbering result = numberBones(c.joints, c.recordedKnown ? &c.recorded : nullptr);
        EXPECT_EQ(result.boneOfJoint, c.numbers);
        EXPECT_EQ(result.names, c.names);
    }
}

// A file may give every joint the same name: each still takes the lowest
// number of that name left, without walking the numbers already taken.
TEST(GltfBones, ManyJointsOfOneNameAreNumberedInLinearTime) {
    const std::size_t count = 100000;
    const std::vector<std::string> names(count, "Arm");
    const auto start = std::chrono::steady_clock::now();
    const BoneNumbering result = numberBones(names, &names);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(result.boneOfJoint.size(), count);
    // With a recorded list of identical names, joint j takes the lowest "Arm" number left, which
    // is j.
    for (std::size_t j = 0; j < count; ++j) ASSERT_EQ(result.boneOfJoint[j], static_cast<int32_t>(j));
    EXPECT_EQ(result.names, names);
    // The time bound catches a search that rescans the numbers already taken for each joint.
    EXPECT_LT(seconds, 1.0);
}

}  // namespace
}  // namespace qmc
