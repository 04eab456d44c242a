// The "Recent Files" submenu of the main window's File menu: the last eight
// files opened or loaded on any tab, newest first, kept across runs in the
// window settings (window_settings.h). A file that is no longer there stays
// listed but greyed out, checked each time the menu opens, so that the
// modder sees it went missing rather than wonders where it went. Choosing
// one says so through chosen(); the main window opens it as a drop of it
// would.
#pragma once

#include <QMenu>
#include <QStringList>

namespace qmc::gui {

class RecentFilesMenu final : public QMenu {
    Q_OBJECT

public:
    static constexpr int kMaxFiles = 8;

    explicit RecentFilesMenu(QWidget* parent = nullptr);

    // path was opened or loaded: it comes first, once, and is stored at once.
    void add(const QString& path);
    const QStringList& files() const { return files_; }

signals:
    void chosen(const QString& path);

private:
    void updateItems();

    QStringList files_;
};

}  // namespace qmc::gui
