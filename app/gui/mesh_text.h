// Text between the core, which keeps bytes, and Qt.
//
// Names in mesh files are bytes of the game's Windows code page, so the
// windows show and store them as Windows-1252 (Latin-1 where that codec is
// missing). Paths go through the file system's own encoding. Debug lines and
// messages mix both (a path next to a material name), so they are read as
// UTF-8 when they are valid UTF-8 and as Windows-1252 otherwise.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qmc::gui {

QString meshText(std::string_view bytes);
// Characters the code page lacks become "?".
std::string meshBytes(const QString& text);

QString displayText(std::string_view bytes);

// A line for the debug box: control characters spelled out as the core's
// shownText spells control bytes (\n, \r, \t, \xHH).
QString shownLine(const QString& line);

std::string pathBytes(const QString& path);

}  // namespace qmc::gui
