// The one exception type of the core: "this operation cannot go on".
// It names the file it is about and says what is wrong in words a modder
// understands; the position (byte offset or line) is part of the detail.
#pragma once

#include <stdexcept>
#include <string>

namespace qmc {

class MeshError : public std::runtime_error {
public:
    MeshError(std::string path, std::string detail)
        : std::runtime_error(path.empty() ? detail : path + ": " + detail),
          path_(std::move(path)),
          detail_(std::move(detail)) {}

    const std::string& path() const { return path_; }
    const std::string& detail() const { return detail_; }

private:
    std::string path_;
    std::string detail_;
};

}  // namespace qmc
