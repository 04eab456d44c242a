// The bytes a glTF file keeps inside its JSON: base64 text in "data:" URIs,
// for buffers and for images alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qmc {

// base64 text to bytes, in either alphabet ("+/" or "-_"); the text ends at
// the first "=". valid becomes false (and the result empty) at any other
// character.
std::string base64Decoded(std::string_view text, bool& valid);

// A "data:" URI taken apart: its media type ("image/png"; empty when it
// names none) and the base64 text after the comma.
struct Base64DataUri {
    std::string_view mediaType;
    std::string_view text;
};

// nullopt when uri is no data URI or its data is not marked base64.
std::optional<Base64DataUri> base64DataUri(std::string_view uri);

}  // namespace qmc
