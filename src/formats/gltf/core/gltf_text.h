// Text as glTF holds it. The game's names are bytes of its Windows code
// page (1252); glTF's JSON is UTF-8, and its file references are URIs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qmc {

// Every byte becomes one character: Windows-1252, with the five bytes that
// code page leaves undefined taken as the control characters of the same
// number (as web browsers read them), so that every byte comes back.
std::string utf8FromGame(std::string_view bytes);

// The way back. A character the code page does not have becomes "?" and
// makes lossless false; the rest of the text is kept.
std::string gameFromUtf8(std::string_view utf8, bool& lossless);

// The texts a reading takes into the game's code page. Each one that loses
// a character is kept as the file spells it, in order and as often as it is
// taken, for one warning each once the mesh is read.
class GameTexts {
public:
    std::string game(const std::string& utf8) {
        bool lossless = true;
        std::string out = gameFromUtf8(utf8, lossless);
        if (!lossless) lossy.push_back(utf8);
        return out;
    }
    std::vector<std::string> lossy;
};

// Whether text is well-formed UTF-8 (JSON holds nothing else).
bool isUtf8(std::string_view text);

// A relative file name as a URI: every byte but letters, digits, "-._~"
// and "/" as %XX ("../texture/old wood.png" gives "../texture/old%20wood.png").
std::string uriFromPath(std::string_view utf8Path);

// %XX sequences back to their bytes; anything else stays as it is.
std::string pathFromUri(std::string_view uri);

// The file name of a path or URI without its folders ("/" or "\") and
// without its last extension: "../texture/boots.png" gives "boots".
std::string bareFileName(std::string_view path);

}  // namespace qmc
