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

}  // namespace qmc
