// Text from a file or a command line as a person is shown it: in a message,
// a warning, the debug box or info's output. A name or path may hold any
// byte; written raw, an ESC sequence would drive the terminal and a line
// break would forge a line of its own. So bytes below 0x20 and 0x7F are
// shown as \n, \r, \t or \xHH; every other byte (the game's code page, UTF-8)
// passes as it is. Files keep their bytes: this is for showing only.
#pragma once

#include <string>
#include <string_view>

namespace qmc {

std::string shownText(std::string_view text);

// A path as a message names it: shown as above, and cut after the longest
// path a file system takes (a longer one can only be a name read from a
// hostile file, which must not make every message about it as large).
std::string shownPath(std::string_view path);

// A message of several lines (separated by CR LF or a lone CR, as the core's
// messages are) shown the same way, its line breaks kept as they are.
std::string shownMessage(std::string_view text);

}  // namespace qmc
