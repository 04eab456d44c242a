/*
 * Provides the desktop services with real Qt dialogs. Every file choice goes through the one
 * FileOpenDialog member, so the folder it remembers carries over from one call to the next. Each
 * message box or question is built on the stack, shown modal with exec(), and its result is turned
 * into the interface's plain answer. All text first passes through withNewlines and is shown as
 * plain text, so the core's CR line breaks appear as line breaks and markup characters in a path
 * are shown as typed.
 */
#include "desktop.h"

#include <QColorDialog>
#include <QDialog>
#include <QMessageBox>

namespace qmc::gui {

namespace {

// CR LF pairs are replaced before lone CRs; in the other order each CR LF would become two line
// breaks. Example: "a\r\nb\rc" becomes "a\nb\nc".
QString withNewlines(const QString& text) {
    QString shown = text;
    return shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace

QString SystemDesktop::chooseFile(QWidget* owner, const QString& filter) {
    return fileDialog_.getOpenFileName(owner, filter);
}

void SystemDesktop::showMessage(QWidget* owner, const QString& title, const QString& text, MessageIcon icon) {
    // Any icon other than error or warning falls through to Information.
    const QMessageBox::Icon shown = icon == MessageIcon::error     ? QMessageBox::Critical
                                    : icon == MessageIcon::warning ? QMessageBox::Warning
                                                                   : QMessageBox::Information;
    QMessageBox box(shown, title, withNewlines(text), QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool SystemDesktop::ask(QWidget* owner, const QString& title, const QString& question) {
    QMessageBox box(QMessageBox::Question, title, withNewlines(question), QMessageBox::Yes | QMessageBox::No, owner);
    box.setTextFormat(Qt::PlainText);
    // A stray Enter must not replace a file.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Desktop::Unapplied SystemDesktop::askUnapplied(QWidget* owner, const QString& title, const QString& question) {
    QMessageBox box(QMessageBox::Question, title, withNewlines(question),
                    QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel, owner);
    box.setTextFormat(Qt::PlainText);
    // A stray Enter keeps what was typed.
    box.setDefaultButton(QMessageBox::Apply);
    box.setEscapeButton(QMessageBox::Cancel);
    // Anything but Apply or Discard ends as cancel, including Cancel reached through Esc.
    switch (box.exec()) {
    case QMessageBox::Apply:
        return Unapplied::apply;
    case QMessageBox::Discard:
        return Unapplied::discard;
    default:
        return Unapplied::cancel;
    }
}

std::optional<QColor> SystemDesktop::chooseColour(QWidget* owner, const QColor& initial, const QString& title) {
    const QColor chosen = QColorDialog::getColor(initial, owner, title);
    // QColorDialog::getColor returns an invalid colour when the dialog is cancelled, and that is
    // what maps to nullopt.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
}

void SystemDesktop::runModal(QDialog& dialog) { dialog.exec(); }

}  // namespace qmc::gui
