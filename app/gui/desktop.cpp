#include "desktop.h"

#include <QDialog>
#include <QMessageBox>

namespace qmc::gui {

QString SystemDesktop::chooseFile(QWidget* owner, const QString& filter) { return fileDialog_.getOpenFileName(owner, filter); }

void SystemDesktop::showMessage(QWidget* owner, const QString& title, const QString& text) {
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(QMessageBox::NoIcon, title, shown, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void SystemDesktop::runModal(QDialog& dialog) { dialog.exec(); }

}  // namespace qmc::gui
