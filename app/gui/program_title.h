// The program's name as every message box and question shows it in its
// title bar, whichever window asks.
#pragma once

#include <QString>

namespace qmc::gui {

inline QString programTitle() { return QStringLiteral("Quorvex Mesh Convertor"); }

}  // namespace qmc::gui
