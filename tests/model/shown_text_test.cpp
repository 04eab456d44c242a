/*
 * Tests shownText, which spells control bytes and DEL as \n, \r, \t or \xHH in upper case and
 * passes backslashes and bytes above 0x7F through unchanged. shownMessage keeps "\r\n" and a lone
 * "\r" as line breaks but spells a lone "\n". MeshError shows its path escaped in what() while
 * path() returns the raw bytes.
 */
#include "model/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "model/mesh_error.h"

namespace qmc {
namespace {

TEST(ShownText, ControlBytesAreSpelledAndTheRestPasses) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain name.ams", "plain name.ams"},
        {"a\nb\rc\td", "a\\nb\\rc\\td"},
        {std::string("\x1b[2J", 4), "\\x1B[2J"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x7f", "\\x7F"},
        {"back\\slash", "back\\slash"},
        {"caf\xc3\xa9 \xe9", "caf\xc3\xa9 \xe9"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shownText(c.text), c.shown);
    }
}

TEST(ShownText, AMessageKeepsItsLineBreaksAndSpellsTheRest) {
    // The "\n" after "c" has no "\r" before it, so it is spelled.
    EXPECT_EQ(shownMessage("a\r\nb\rc\nd\x1b"), "a\r\nb\rc\\nd\\x1B");
    EXPECT_EQ(shownMessage("end\r\n"), "end\r\n");
    EXPECT_EQ(shownMessage(""), "");
}

TEST(ShownText, AMessageShowsItsPathEscapedAndKeepsTheRawOne) {
    const MeshError e("evil\x1b]0;x\a.ams", "cannot be read");
    EXPECT_STREQ(e.what(), "evil\\x1B]0;x\\x07.ams: cannot be read");
    EXPECT_EQ(e.path(), "evil\x1b]0;x\a.ams");
}

}  // namespace
}  // namespace qmc
