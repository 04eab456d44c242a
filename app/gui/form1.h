// Form1, the main window: the "Export Meshes", "Import Meshes" and "Edit
// Meshes" tabs, each a page of its own (export_page.h, import_page.h,
// edit_page.h) that keeps its MeshDocument for the whole run, and around
// them what the tabs share: the debug box, the material panel and the bone
// editor (which work on the mesh of the selected tab), the preview, the
// status bar and the menu (with the files opened last, recent_files_menu.h).
// It is the Feedback through which the core's operations talk to the user:
// debug lines go into the debug box (newest on top), messages into message
// boxes with the program's title, warnings into both.
//
// Every button runs one operation of the core; a failure (MeshError, any
// other exception, running out of memory) is reported in a message box and
// leaves the mesh as it was. Operations that read or write files run off the
// window's thread (long_work.h): the window repaints meanwhile, shows their
// progress when they last and lets the user cancel them, which leaves the
// meshes and the files as they were. The enabled states and captions follow
// from what the user has done so far and are set in updateControls() (each
// page's for its own controls); while an operation runs, everything that
// could start another or touch a mesh is disabled.
//
// No work is dropped silently. Each mesh keeps the list of its changes not
// yet written (imported bones, material changes, ...); loading or opening
// another mesh in its place, and closing the window, ask first while there
// are any. Files are replaced without a question on export and "Convert"
// (and after one on "Save"), and the first replacement of each file in a run
// keeps the file from before as NAME.bak (see session_files.h).
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>

#include "desktop.h"
#include "mesh_page.h"
#include "model/feedback.h"
#include "session_files.h"

class QAbstractButton;
class QMimeData;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTabWidget;

namespace qmc::gui {

class EditPage;
class ExportPage;
class Form2;
class ImportPage;
class LongWork;
class MaterialPanel;
class MeshStatusBar;
class PreviewPanel;
class RecentFilesMenu;

class Form1 final : public QMainWindow, public Feedback, private PageHost {
    Q_OBJECT

public:
    explicit Form1(Desktop& desktop, QWidget* parent = nullptr);

    // "Kavrel's Quorvex Mesh Convertor v" and the version.
    static QString caption();

    // One debug line on top of the older ones, shown at once.
    void pText(const QString& message) override;
    void debugLine(std::string_view line) override;
    void clearDebug() override;
    void message(std::string_view text) override;
    void warning(std::string_view text) override;
    void failure(std::string_view text) override;

    // Files named on the command line, in order, each as a drop of it
    // would: an OBJ file is loaded on "Import Meshes", a game mesh chosen on
    // "Export Meshes". A name that is no such file is reported.
    void openFiles(const QStringList& paths);

    MeshRecord& currentMesh();
    MeshRecord& editMesh();
    Form2& scalingOptions() { return *form2_; }
    LongWork& longWork() { return *work_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void SSTab1_Click();
    void mnuFileScale_Click();
    void mnuHelpAbout_Click();

private:
    // PageHost
    Desktop& desktop() override { return desktop_; }
    Feedback& feedback() override { return *this; }
    Ran runLong(const QString& file, Feedback& to, Feedback& failures,
                const std::function<void(Feedback&)>& operation) override;
    const Form2& scales() const override { return *form2_; }
    SessionFiles& files() override { return files_; }
    void fileOpened(const QString& path, const MeshPage& page) override;
    void meshReplaced(MeshDocument& document) override;
    void editBones(MeshDocument& document) override;
    void pageChanged() override { updateControls(); }
    bool mayDrop(QStringList lost, const QString& action) override;
    bool settleUnapplied() override;

    void buildControls();
    void buildMenu();
    void restoreWindow();
    void rememberWindow() const;
    void updateControls();
    // After a pane's contents changed: the splitters measure them again.
    void refreshPanes();
    MeshPage& pageOfTab() const;
    // The page whose mesh the material panel shows.
    MeshPage& pageOfPanel() const;
    // The tab whose mesh the material panel was last set to show.
    QWidget* shownTab_ = nullptr;
    static QString droppedFile(const QMimeData* data);
    void openFile(const QString& path);
    // A file chosen under "Recent Files", on the tab called tab.
    void openRecent(const QString& path, const QString& tab);
    void openOn(MeshPage& page, const QString& path);
    // Ctrl+O and Ctrl+S: the selected tab's button, when it could be clicked.
    void pressOnTab(QAbstractButton* (MeshPage::*button)() const);
    // A message box with the program's title and the ordinary cursor.
    void showBox(const QString& text, MessageIcon icon);

    Desktop& desktop_;
    // Made before the pages, which read its percentages.
    Form2* form2_ = nullptr;
    LongWork* work_ = nullptr;
    // The window was closed while work ran: it closes once the work stopped.
    bool closeAfterWork_ = false;
    SessionFiles files_;

    QTabWidget* SSTab1_ = nullptr;
    ExportPage* exportPage_ = nullptr;
    ImportPage* importPage_ = nullptr;
    EditPage* editPage_ = nullptr;
    // In the order of the tabs.
    QList<MeshPage*> pages_;
    QStackedWidget* lowerArea_ = nullptr;
    // Tabs over the lower area, and both beside the preview.
    QSplitter* splitLeft_ = nullptr;
    QSplitter* splitMain_ = nullptr;
    QPlainTextEdit* Text1_ = nullptr;
    MaterialPanel* materialPanel_ = nullptr;
    PreviewPanel* preview_ = nullptr;
    MeshStatusBar* statusLine_ = nullptr;
    RecentFilesMenu* recentFiles_ = nullptr;
};

}  // namespace qmc::gui
