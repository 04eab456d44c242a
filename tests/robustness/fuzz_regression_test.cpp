// Replays what the fuzzers found (tests/robustness/inputs/TARGET/) and
// their seeds (fuzz/corpus/TARGET/) through the fuzz targets' own code, so
// that every fault a fuzzer found stays fixed in the ordinary test run. To
// keep a new finding, copy the input from build-fuzz/artifacts/TARGET/ into
// tests/robustness/inputs/TARGET/ under a name that says what it does.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "../../fuzz/fuzz_inputs.h"
#include "robust_support.h"
#include "support/temp_dir.h"

namespace qmc {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(QMC_EXAMPLES_DIR).parent_path();

TEST(RobustFuzzFindings, EveryKeptInputReplaysCleanly) {
    test::TempDir dir;
    struct Target {
        const char* name;
        std::function<std::string(std::string_view)> run;
    };
    const Target targets[] = {
        {"ams", fuzz::amsInput},
        {"wms", [&](std::string_view bytes) { return fuzz::wmsInput(bytes, dir.path()); }},
        {"obj", [&](std::string_view bytes) { return fuzz::objInput(bytes, dir.path()); }},
        {"gltf", [&](std::string_view bytes) { return fuzz::gltfInput(bytes, dir.path()); }},
        {"words", fuzz::wordsInput},
    };
    int replayed = 0;
    for (const Target& t : targets)
        for (const fs::path& folder : {kRoot / "tests/robustness/inputs" / t.name, kRoot / "fuzz/corpus" / t.name}) {
            if (!fs::is_directory(folder)) continue;
            for (const auto& entry : fs::directory_iterator(folder)) {
                SCOPED_TRACE(entry.path().string());
                const std::string bytes = test::readBytes(entry.path().string());
                test::PeakMemory peak;
                EXPECT_EQ(t.run(bytes), "");
                if (peak.measurable()) {
                    EXPECT_LT(peak.growthBytes(), 64 * test::kMB);
                }
                ++replayed;
            }
        }
    EXPECT_GT(replayed, 10);
}

}  // namespace
}  // namespace qmc
