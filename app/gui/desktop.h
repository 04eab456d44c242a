// What the windows ask of the desktop: the file-open dialog, message boxes,
// yes/no questions, the question about edits not applied, the colour dialog and modal dialogs. The program passes
// SystemDesktop; tests pass a stand-in that answers from a script, so that nothing waits for a user.
#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "file_open_dialog.h"

class QDialog;
class QWidget;

namespace qmc::gui {

// The icon of a message box: what the message is.
enum class MessageIcon { information, warning, error };

class Desktop {
public:
    virtual ~Desktop() = default;

    // The file-open dialog over the program's filter text (pairs like
    // "Wavefront .OBJ (*.obj)|*.obj"). Returns the full path of an existing
    // file, or empty text when the user cancelled.
    virtual QString chooseFile(QWidget* owner, const QString& filter) = 0;

    // A modal message box with an OK button. Lines are separated by CR LF (or
    // a lone CR) as the core writes them.
    virtual void showMessage(QWidget* owner, const QString& title, const QString& text,
                             MessageIcon icon = MessageIcon::information) = 0;

    // A modal question with "Yes" and "No"; true for "Yes". Line breaks as
    // in showMessage.
    virtual bool ask(QWidget* owner, const QString& title, const QString& question) = 0;

    // What to do with edits typed but not applied before an action drops
    // them: apply them and go on, drop them and go on, or stop the action.
    enum class Unapplied { apply, discard, cancel };
    // A modal question with "Apply", "Discard" and "Cancel" (also Esc and
    // the close box). Line breaks as in showMessage.
    virtual Unapplied askUnapplied(QWidget* owner, const QString& title, const QString& question) = 0;

    // The platform's colour dialog, opened on initial. nullopt when the user
    // cancelled.
    virtual std::optional<QColor> chooseColour(QWidget* owner, const QColor& initial, const QString& title) = 0;

    // Shows the dialog modal and returns once it is hidden.
    virtual void runModal(QDialog& dialog) = 0;
};

class SystemDesktop final : public Desktop {
public:
    QString chooseFile(QWidget* owner, const QString& filter) override;
    void showMessage(QWidget* owner, const QString& title, const QString& text, MessageIcon icon) override;
    bool ask(QWidget* owner, const QString& title, const QString& question) override;
    Unapplied askUnapplied(QWidget* owner, const QString& title, const QString& question) override;
    std::optional<QColor> chooseColour(QWidget* owner, const QColor& initial, const QString& title) override;
    void runModal(QDialog& dialog) override;

private:
    FileOpenDialog fileDialog_;
};

}  // namespace qmc::gui
