// How text files are cut into lines: LineCursor walks a text in memory,
// ChunkedLines hands out a file in blocks of whole lines; both split at CR
// LF, LF and CR alike.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "formats/common/chunked_lines.h"
#include "formats/common/line_cursor.h"
#include "runtime/progress.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> out;
    LineCursor cursor(text);
    std::string_view line;
    while (cursor.next(line)) out.emplace_back(line);
    return out;
}

// Whatever the block size, the chunks hold the same lines as the whole
// file: a CR LF split between two blocks stays one line end, and a line
// longer than a block is handed out whole.
// The line walk looks at eight bytes a step: line ends at every position
// within a step, runs of them, and texts of every length up to a few steps
// must split as a byte-by-byte walk splits them.
TEST(LineCursor, SplitsAsAByteByByteWalk) {
    std::mt19937 random(5);
    const char alphabet[] = {'a',  'b',  ' ',    '\r',
                             '\n', '\0', '\x8d', '\x8a'};  // CR and LF with the high bit set are no line ends
    for (int round = 0; round < 20000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text) c = alphabet[random() % sizeof alphabet];
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < text.size();) {
            std::size_t j = i;
            while (j < text.size() && text[j] != '\r' && text[j] != '\n') ++j;
            expected.push_back(text.substr(i, j - i));
            if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n') ++j;
            i = j + 1;
        }
        ASSERT_EQ(linesOf(text), expected) << testing::PrintToString(text);
    }
}

TEST(ChunkedLines, SameLinesAsTheWholeFileForEveryBlockSize) {
    const std::string texts[] = {
        "a\r\nbb\r\n\r\nccc",
        "a\nb\rc\r\n\r\rd\n",
        "\r\n\r\n\n\r",
        "one line without an end",
        std::string(1000, 'x') + "\r\n" + std::string(37, 'y') + "\r",
        "",
    };
    test::TempDir dir;
    for (const std::string& text : texts) {
        test::writeBytes(dir.file("t.txt"), text);
        for (std::size_t block : {1u, 2u, 3u, 7u, 64u, 4096u})
            for (bool readAhead : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "text of " << text.size() << " bytes, block " << block
                                                  << (readAhead ? ", reading ahead" : ""));
                ChunkedLines in(dir.file("t.txt"), block, nullptr, readAhead);
                // A second pass through the same buffer hands out the same.
                for (int pass = 0; pass < 2; ++pass) {
                    SCOPED_TRACE(pass);
                    if (pass > 0) in.restart();
                    std::vector<std::string> lines;
                    std::string_view chunk;
                    std::string joined;
                    while (in.next(chunk)) {
                        joined += chunk;
                        for (auto& l : linesOf(chunk)) lines.push_back(l);
                        EXPECT_EQ(in.atEnd(), joined.size() == text.size());
                    }
                    EXPECT_EQ(joined, text);
                    EXPECT_EQ(lines, linesOf(text));
                }
            }
    }
}

// A cancel while the caller works on a chunk ends the reading at the next
// chunk asked for, though that block was read ahead meanwhile, and the
// progress says how far the caller got, not how far the reading got.
// Starting over or ending while a block is read ahead leaves nothing behind
// (the sanitizer build would see a thread left running or a buffer freed
// under it).
TEST(ChunkedLines, ACancelShowsAtTheNextChunkWhetherOrNotItWasReadAhead) {
    test::TempDir dir;
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\n";
    test::writeBytes(dir.file("t.txt"), text);
    std::string_view chunk;
    for (bool readAhead : {false, true}) {
        SCOPED_TRACE(readAhead);
        Progress progress;
        ChunkedLines in(dir.file("t.txt"), 1000, &progress, readAhead);
        std::size_t handedOut = 0;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(in.next(chunk));
            handedOut += chunk.size();
        }
        const double got = static_cast<double>(handedOut) / static_cast<double>(text.size());
        EXPECT_DOUBLE_EQ(progress.fraction(), got);
        progress.cancel();
        EXPECT_THROW(in.next(chunk), Cancelled);
        EXPECT_DOUBLE_EQ(progress.fraction(), got);
    }
    ChunkedLines again(dir.file("t.txt"), 1000, nullptr, true);
    ASSERT_TRUE(again.next(chunk));
    again.restart();
    std::string joined;
    while (again.next(chunk)) joined += chunk;
    EXPECT_EQ(joined, text);
    ChunkedLines dropped(dir.file("t.txt"), 1000, nullptr, true);
    ASSERT_TRUE(dropped.next(chunk));
}

}  // namespace
}  // namespace qmc
