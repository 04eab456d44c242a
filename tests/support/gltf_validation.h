// The Khronos glTF validator (tools/gltf-validator: a Node package that
// scripts/setup.sh installs with npm ci) on the glTF files a test wrote:
// every .gltf and .glb of a folder, with the texture images they name made
// first where the game keeps them ("..\texture\NAME.png" from the mesh's
// folder), so that the validator reads every file the way an editor would.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "formats/gltf/core/gltf_text.h"
#include "formats/gltf/read/gltf_file.h"
#include "support/temp_dir.h"

namespace qmc::test {

// Why the validator cannot run on this machine, or nullopt.
inline std::optional<std::string> gltfValidatorMissing() {
    if (std::system("command -v node >/dev/null 2>&1") != 0)
        return "node is not installed (Debian package nodejs; scripts/setup.sh installs it)";
    const std::filesystem::path package =
        std::filesystem::path(QMC_GLTF_VALIDATOR).parent_path() / "node_modules" / "gltf-validator";
    if (!std::filesystem::exists(package / "package.json"))
        return "the validator is not installed (npm ci in tools/gltf-validator; scripts/setup.sh runs it)";
    return std::nullopt;
}

// A copy of an example texture at every image file a glTF file of folder
// names (relative URIs only; data URIs hold their image).
inline void makeGltfImages(const std::filesystem::path& folder) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".gltf" && ext != ".glb") continue;
        const GltfFile file(entry.path().string());
        for (const GltfImage& image : file.images) {
            if (image.uri.empty() || image.uri.rfind("data:", 0) == 0) continue;
            const std::filesystem::path at = folder / pathFromUri(image.uri);
            std::filesystem::create_directories(at.parent_path());
            std::filesystem::copy_file(QMC_EXAMPLES_DIR "/texture/skin.png", at,
                                       std::filesystem::copy_options::skip_existing);
        }
    }
}

// Every glTF file of folder has no error and no warning (infos and hints
// may remain); the validator's report names what it found otherwise.
inline void expectValidGltf(const std::filesystem::path& folder) {
    makeGltfImages(folder);
    auto quoted = [](const std::string& s) {
        std::string q = "'";
        for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    const TempDir scratch;
    const std::string report = scratch.file("report.txt");
    const int status = std::system(
        ("node " + quoted(QMC_GLTF_VALIDATOR) + " " + quoted(folder.string()) + " >" + quoted(report) + " 2>&1")
            .c_str());
    EXPECT_EQ(status, 0) << readBytes(report);
}

}  // namespace qmc::test

// Skips the test where the validator is missing, but fails it where it
// must run (./test.sh sets QMC_REQUIRE_GLTF_VALIDATOR after installing it).
#define QMC_SKIP_WITHOUT_GLTF_VALIDATOR()                                              \
    if (const auto qmcValidatorMissing = ::qmc::test::gltfValidatorMissing()) {        \
        if (std::getenv("QMC_REQUIRE_GLTF_VALIDATOR")) FAIL() << *qmcValidatorMissing; \
        GTEST_SKIP() << *qmcValidatorMissing;                                          \
    }
