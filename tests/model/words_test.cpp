/*
 * Tests the word splitters. getWord takes a 1-based word number and gives an empty string when the
 * number is below 1 or past the last word. Blanks and tabs always split words, and runs of them or
 * of the separator count as one split. A leading blank makes word 1 empty. Separator 0 behaves
 * like a blank.
 */
#include "model/words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qmc {
namespace {

struct WordCase {
    std::string text;
    int n;
    char separator;
    std::string expected;
};

// With "/" as separator a blank does not split ("a b"), but a tab does. Blanks right after a
// separator are skipped ("a/ b" gives "b"). "1//3" has only two words.
TEST(GetWord, TableOfCases) {
    const WordCase cases[] = {
        {"f 1/2/3 4/5/6", 2, ' ', "1/2/3"},
        {"f 1/2/3 4/5/6", 3, 0, "4/5/6"},
        {"f 1/2/3 4/5/6", 4, ' ', ""},
        {"v  1.5\t\t2", 1, ' ', "v"},
        {"v  1.5\t\t2", 2, ' ', "1.5"},
        {"v  1.5\t\t2", 3, ' ', "2"},
        {" v 1", 1, ' ', ""},
        {" v 1", 2, ' ', "v"},
        {"ambient = 0.5 0.25 1 1", 3, ' ', "0.5"},
        {"ambient = 0.5 0.25 1 1", 2, ' ', "="},
        {"1.0, 2.0", 1, ' ', "1.0"},
        {"a b,", 2, ' ', "b,"},
        {"1.0,, 2.0", 1, ' ', "1.0,"},
        {"texture = ", 3, ' ', ""},
        {"anything", -1, ' ', ""},
        {"1/2/3", 2, '/', "2"},
        {"1//3", 1, '/', "1"},
        {"1//3", 2, '/', "3"},
        {"1//3", 3, '/', ""},
        {"3", 2, '/', ""},
        {"a b/c", 1, '/', "a b"},
        {"a/ b", 2, '/', "b"},
        {"a\tb/c", 1, '/', "a"},
        {"a\tb/c", 2, '/', "b"},
        {"C:\\meshes\\car.ams", 1, '.', "C:\\meshes\\car"},
        {"", 1, ' ', ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text '" + c.text + "' word " + std::to_string(c.n) + " sep '" + std::string(1, c.separator) +
                     "'");
        EXPECT_EQ(getWord(c.text, c.n, c.separator), c.expected);
    }
}

// Positions are 1-based and 0 means none found. A tab counts as a separator, and separator 0 finds
// a blank.
TEST(FindSeparator, FirstTabOrSeparator) {
    EXPECT_EQ(findSeparator("ab\tc d", ' '), 3u);
    EXPECT_EQ(findSeparator("abc", '/'), 0u);
    EXPECT_EQ(findSeparator("a b/c", '/'), 4u);
    EXPECT_EQ(findSeparator("a b", 0), 2u);
}

// The chosen separator, blanks and tabs are all dropped from the front. All-blank text gives an
// empty string.
TEST(SkipSeparators, DropsLeadingBlanksTabsAndSeparators) {
    EXPECT_EQ(skipSeparators("\t\t  {", '\t'), "{");
    EXPECT_EQ(skipSeparators(" Left Arm", ' '), "Left Arm");
    EXPECT_EQ(skipSeparators("//a/b", '/'), "a/b");
    EXPECT_EQ(skipSeparators("   ", ' '), "");
}

TEST(GetWord, LongTextHasNoLengthLimit) {
    // A 100000-byte word must come back whole, and the word after it must still be found.
    const std::string longWord(100000, 'x');
    EXPECT_EQ(getWord("a " + longWord + " b", 2).size(), longWord.size());
    EXPECT_EQ(getWord("a " + longWord + " b", 3), "b");
}

// The splitters that walk a line in one pass agree with each other on
// where words are: Words, countWords (which must count what Words gives,
// else the OBJ reader's two passes disagree) and eachWord.
TEST(Words, OnePassSplittersAgree) {
    // These splitters cut only at blanks and tabs: "4//5" and "a\rb" each stay one word.
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"a", {"a"}},
        {"1/2/3  4//5\t6,", {"1/2/3", "4//5", "6,"}},
        {"\t lead and trail \t", {"lead", "and", "trail"}},
        {"a\rb c", {"a\rb", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> walked, each;
        Words words(c.text);
        // An empty word ends the walk, so next() gives an empty view once the words run out.
        for (std::string_view w = words.next(); !w.empty(); w = words.next()) walked.emplace_back(w);
        eachWord(c.text, [&](std::string_view w) { each.emplace_back(w); });
        EXPECT_EQ(walked, c.words);
        EXPECT_EQ(each, c.words);
        EXPECT_EQ(countWords(c.text), c.words.size());
    }
    // restAfterKeyword drops the first word and the blanks and tabs around the rest. A keyword
    // alone gives an empty string.
    EXPECT_EQ(restAfterKeyword("usemtl  Red Metal \t"), "Red Metal");
    EXPECT_EQ(restAfterKeyword("usemtl"), "");
}

}  // namespace
}  // namespace qmc
