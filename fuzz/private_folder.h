// A folder of the fuzz target's own for the files its readers take by path,
// removed at exit.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace qmc::fuzz {

class PrivateFolder {
public:
    explicit PrivateFolder(const std::string& target) {
        std::string pattern = (std::filesystem::temp_directory_path() / ("qmc-fuzz-" + target + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~PrivateFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qmc::fuzz
