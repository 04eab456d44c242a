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

// Stored as "TAB:PATH"; a tab's name holds no ":", so the first one ends it.
// An entry of an older run is a path alone (it starts with "/" or a drive
// letter, no tab's name).
const QStringList kTabNames{QStringLiteral("export"), QStringLiteral("import"), QStringLiteral("edit")};

QString storedEntry(const QString& tab, const QString& path) {
    return tab.isEmpty() ? path : tab + QLatin1Char(':') + path;
}

}  // namespace

RecentFilesMenu::RecentFilesMenu(QWidget* parent) : QMenu(QStringLiteral("&Recent Files"), parent) {
    setObjectName(QStringLiteral("mnuFileRecent"));
    for (const QString& entry : window_settings::readList(window_settings::kRecentFiles).mid(0, kMaxFiles)) {
        const QString tab = entry.section(QLatin1Char(':'), 0, 0);
        const bool named = kTabNames.contains(tab) && entry.size() > tab.size() + 1;
        files_.append(named ? Recent{entry.mid(tab.size() + 1), tab} : Recent{entry, {}});
    }
    // One item per place, made once: the item chosen must outlive the
    // opening it starts, which lists the file anew.
    for (int i = 0; i < kMaxFiles; ++i) {
        QAction* item = addAction(QString());
        item->setObjectName(QStringLiteral("mnuFileRecent%1").arg(i + 1));
        connect(item, &QAction::triggered, this, [this, i] {
            const Recent file = files_.value(i);
            emit chosen(file.path, file.tab);
        });
    }
    // A file can go missing, or come back, while the program runs.
    connect(this, &QMenu::aboutToShow, this, &RecentFilesMenu::updateItems);
    updateItems();
}

void RecentFilesMenu::add(const QString& path, const QString& tab) {
    const QString file = samePath(path);
    files_.removeIf([&](const Recent& r) { return r.path == file; });
    files_.prepend({file, kTabNames.contains(tab) ? tab : QString()});
    files_ = files_.mid(0, kMaxFiles);
    store();
    updateItems();
}

void RecentFilesMenu::store() const {
    QStringList entries;
    for (const Recent& file : files_) entries << storedEntry(file.tab, file.path);
    window_settings::writeList(window_settings::kRecentFiles, entries);
}

void RecentFilesMenu::updateItems() {
    const QList<QAction*> items = actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction* item = items.at(i);
        const QString file = files_.value(i).path;
        // The number is the mnemonic; an "&" in the path is shown as it is.
        item->setText(QStringLiteral("&%1 %2").arg(QString::number(i + 1),
                                                   QString(file).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        item->setVisible(i < files_.size());
        item->setEnabled(QFileInfo(file).isFile());
    }
    menuAction()->setEnabled(!files_.isEmpty());
}

}  // namespace qmc::gui
