// How the windows make their controls. Every control carries the name the
// tests find it by (its objectName), so it is given where the control is made.
#pragma once

#include <QString>

class QPushButton;

namespace qmc::gui {

// A push button that never becomes the default button of a dialog by taking
// the focus: Enter in a text box must not press "Apply" or "del".
QPushButton* button(const char* name, const QString& caption);

}  // namespace qmc::gui
