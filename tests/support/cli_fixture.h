// A test's own folder holding a copy of the example character.wms, with the
// desktop program's stored settings kept inside it: what the command-line
// tests of the conversions start from.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/feedback.h"
#include "support/temp_dir.h"

namespace qmc::test {

class CharacterCliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The desktop program's settings live under XDG_CONFIG_HOME: keep them in the test's folder.
        setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        std::filesystem::copy_file(QMC_EXAMPLES_DIR "/character.wms", dir.file("character.wms"));
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    void storeSetting(const std::string& key, const std::string& value) {
        std::filesystem::create_directories(dir.path() / "config" / "quorvex-mesh-convertor");
        std::ofstream(dir.file("config/quorvex-mesh-convertor/quorvex-mesh-convertor.conf"))
            << "[Settings]\n"
            << key << "=" << value << "\n";
    }

    TempDir dir;
    SilentFeedback quiet;
};

}  // namespace qmc::test
