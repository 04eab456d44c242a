// The "Recent Files" submenu of the main window's File menu: the last eight
// files opened or loaded on any tab, newest first, kept across runs in the
// window settings (window_settings.h). A file that is no longer there stays
// listed but greyed out, checked each time the menu opens, so that the
// modder sees it went missing rather than wonders where it went. Each file
// keeps the name of the tab it was last used on; choosing one says so
// through chosen(), and the main window opens it on that tab again (as a
// drop of it would, for a file stored without one).
#pragma once

#include <QMenu>
#include <QStringList>

namespace qmc::gui {

class RecentFilesMenu final : public QMenu {
    Q_OBJECT

public:
    static constexpr int kMaxFiles = 8;

    explicit RecentFilesMenu(QWidget* parent = nullptr);

    // path was opened or loaded on the tab called tab: it comes first, once,
    // and is stored at once.
    void add(const QString& path, const QString& tab = {});

signals:
    // tab: where it was last used, empty when not known.
    void chosen(const QString& path, const QString& tab);

private:
    void updateItems();
    void store() const;

    struct Recent {
        QString path;
        // Where it was last used; empty when not known.
        QString tab;
    };
    QList<Recent> files_;
};

}  // namespace qmc::gui
