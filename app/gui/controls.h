// How the windows make their controls. Every control carries the name the
// tests find it by (its objectName), so it is given where the control is made.
#pragma once

#include <QLabel>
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

// From now on, for as long as the application runs: Alt and a letter (or any
// key that types something) never types into a text box. A mnemonic or
// shortcut has taken such a key before the box sees it, so one the box does
// get is a slip of the finger, which some platforms would type as the bare
// letter. Alt with Ctrl is left alone: that is AltGr on some keyboards.
// Calling it again changes nothing.
void keepAltKeysOutOfTextBoxes();

// A label for a text that may be longer than the room it gets (a path in
// the status bar): it asks the layout for no width of its own, so a long
// path never makes the window wider, and shows the text shortened in the
// middle to the width it has. The whole text is fullText() and its tooltip.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(const char* name);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString full_;
};

}  // namespace qmc::gui
