#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/common/file_bytes.h"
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
        for (std::size_t block : {1u, 2u, 3u, 7u, 64u, 4096u}) {
            SCOPED_TRACE(::testing::Message() << "text of " << text.size() << " bytes, block " << block);
            ChunkedLines in(dir.file("t.txt"), block);
            std::vector<std::string> lines;
            std::string_view chunk;
            std::string joined;
            while (in.next(chunk)) {
                joined += chunk;
                for (auto& l : linesOf(chunk)) lines.push_back(l);
            }
            EXPECT_EQ(joined, text);
            EXPECT_EQ(lines, linesOf(text));
        }
    }
}

}  // namespace
}  // namespace qmc
