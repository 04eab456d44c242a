// The "Recent Files" submenu (recent_files_menu.h).
#include "recent_files_menu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

#include "window_settings.h"

namespace qmc::gui {

namespace {

// One spelling per file, so that a file opened again moves rather than
// appears twice.
QString samePath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

}  // namespace

RecentFilesMenu::RecentFilesMenu(QWidget* parent) : QMenu(QStringLiteral("&Recent Files"), parent) {
    setObjectName(QStringLiteral("mnuFileRecent"));
    files_ = window_settings::readList(window_settings::kRecentFiles).mid(0, kMaxFiles);
    // One item per place, made once: the item chosen must outlive the
    // opening it starts, which lists the file anew.
    for (int i = 0; i < kMaxFiles; ++i) {
        QAction* item = addAction(QString());
        item->setObjectName(QStringLiteral("mnuFileRecent%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, i] {
            const QString file = files_.value(i);
            emit chosen(file);
        });
    }
    // A file can go missing, or come back, while the program runs.
    connect(this, &QMenu::aboutToShow, this, &RecentFilesMenu::updateItems);
    updateItems();
}

void RecentFilesMenu::add(const QString& path) {
    const QString file = samePath(path);
    files_.removeAll(file);
    files_.prepend(file);
    files_ = files_.mid(0, kMaxFiles);
    window_settings::writeList(window_settings::kRecentFiles, files_);
    updateItems();
}

void RecentFilesMenu::updateItems() {
    const QList<QAction*> items = actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction* item = items.at(i);
        const QString file = files_.value(i);
        // The number is the mnemonic; an "&" in the path is shown as it is.
        item->setText(QStringLiteral("&%1 %2").arg(QString::number(i + 1),
                                                   QString(file).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        item->setVisible(i < files_.size());
        item->setEnabled(QFileInfo(file).isFile());
    }
    menuAction()->setEnabled(!files_.isEmpty());
}

}  // namespace qmc::gui
