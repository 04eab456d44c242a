// The writers' buffer keeps the texts of recent float values: whatever it
// serves from there must be the text the number formatting gives, also when
// values collide in its table or repeat after being pushed out.
#include "formats/common/out_buffer.h"

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "model/number_text.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

TEST(OutBuffer, RecentFloatTextsAreTheFormattedTexts) {
    std::mt19937 random(9);
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 1.0f,
                                 0.75f,
                                 -1.2345678e-38f,
                                 3.4028235e38f,
                                 1e-45f,
                                 std::bit_cast<float>(0x7FC00000u),
                                 -std::bit_cast<float>(0x7F800000u)};
    for (int i = 0; i < 200000; ++i) {
        if (random() % 3 == 0 && !values.empty()) {
            values.push_back(values[random() % values.size()]);  // a repeat, near or far
        } else {
            values.push_back(std::bit_cast<float>(static_cast<uint32_t>(random())));  // any bits, NaN included
        }
    }
    test::TempDir dir;
    const std::string path = dir.file("floats.txt");
    std::string expected;
    {
        AtomicFile file(path);
        OutBuffer out(file);
        for (const float v : values) {
            out.real(v).text(" ");
            expected += floatText(v) + " ";
        }
        out.flush();
        file.commit();
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    EXPECT_TRUE(written.str() == expected);
}

}  // namespace
}  // namespace qmc
