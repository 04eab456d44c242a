// The one exception type of the core: "this operation cannot go on".
// It names the file it is about and says what is wrong in words a modder
// understands; the position (byte offset or line) is part of the detail.
// The message shows the path as shownPath does; a name quoted in the detail
// is for its maker to pass through shownText too.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "model/shown_text.h"

namespace qmc {

class MeshError : public std::runtime_error {
public:
    MeshError(std::string path, std::string detail)
        : std::runtime_error(path.empty() ? detail : shownPath(path) + ": " + detail),
          path_(std::move(path)),
          detail_(std::move(detail)) {}

    const std::string& path() const { return path_; }
    const std::string& detail() const { return detail_; }

protected:
    // A failure whose message has a form of its own (the line loader's
    // "Error #: ..."), still naming its file.
    MeshError(std::string path, std::string detail, const std::string& message)
        : std::runtime_error(message), path_(std::move(path)), detail_(std::move(detail)) {}

private:
    std::string path_;
    std::string detail_;
};

// A piece of a file as a message quotes it: whole when short, else its
// start and "...", so that a line of a gigabyte makes a message of a line.
inline std::string excerpt(std::string_view text) {
    constexpr std::size_t kLongest = 40;
    if (text.size() <= kLongest) return std::string(text);
    return std::string(text.substr(0, kLongest)) + "...";
}

}  // namespace qmc
