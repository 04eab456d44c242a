// How the windows make their controls. Every control carries the name the
// tests find it by (its objectName), so it is given where the control is made.
#pragma once

#include <QString>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace qmc::gui {

// A push button that never becomes the default button of a dialog by taking
// the focus: Enter in a text box must not press "Apply" or "del".
QPushButton* button(const char* name, const QString& caption);

// Makes box as wide as sample needs in the box's font, frame included, so
// that a number box shows its usual number whole at any font size.
void fitWidthTo(QLineEdit* box, const QString& sample);
// The same for a list of short rows, with room for its scroll bar.
void fitWidthTo(QListWidget* list, const QString& sample);

}  // namespace qmc::gui
