// Reading a file as the readers do: a big read is split between two threads,
// and a file cut short after it was opened reads as what is still there,
// whichever half the cut falls in.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/common/input_file.h"
#include "runtime/work_sizes.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

std::string patternOf(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    return bytes;
}

TEST(InputFile, ReadsWhatIsThereWhereverTheFileWasCut) {
    const std::size_t big = kReadOnTwoThreadsFrom + 12345;  // two halves
    const std::size_t small = 100000;                       // one thread
    struct Case {
        const char* name;
        std::size_t size;
        std::size_t cutTo;  // == size: not cut
    };
    const Case cases[] = {
        {"big, whole", big, big},
        {"big, cut in the first half", big, big / 3},
        {"big, cut in the second half", big, big - 7},
        {"big, cut right at the middle", big, big / 2},
        {"big, cut to nothing", big, 0},
        {"small, whole", small, small},
        {"small, cut", small, small / 2},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = patternOf(c.size);
        test::writeBytes(dir.file("f.bin"), bytes);
        InputFile file(dir.file("f.bin"));
        ASSERT_EQ(file.size(), c.size);
        std::filesystem::resize_file(dir.file("f.bin"), c.cutTo);
        std::string got(c.size, '\0');
        const std::size_t n = file.read(got.data(), got.size());
        ASSERT_EQ(n, c.cutTo);
        got.resize(n);
        EXPECT_TRUE(got == bytes.substr(0, c.cutTo));
        EXPECT_EQ(file.size(), c.cutTo);
        EXPECT_EQ(file.left(), 0u);
    }
}

// Reads after a big one go on where it ended.
TEST(InputFile, ABigReadLeavesTheNextOneWhereItEnded) {
    test::TempDir dir;
    const std::string bytes = patternOf(kReadOnTwoThreadsFrom * 2 + 99);
    test::writeBytes(dir.file("f.bin"), bytes);
    InputFile file(dir.file("f.bin"));
    std::string got(bytes.size(), '\0');
    const std::size_t first = 10;
    ASSERT_EQ(file.read(got.data(), first), first);
    ASSERT_EQ(file.read(got.data() + first, kReadOnTwoThreadsFrom + 5), kReadOnTwoThreadsFrom + 5);
    const std::size_t rest = bytes.size() - first - kReadOnTwoThreadsFrom - 5;
    ASSERT_EQ(file.read(got.data() + first + kReadOnTwoThreadsFrom + 5, rest + 100), rest);
    EXPECT_TRUE(got == bytes);
    EXPECT_EQ(file.read(got.data(), 1), 0u);
}

}  // namespace
}  // namespace qmc
