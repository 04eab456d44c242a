// Form1, the main window: the "Export Meshes", "Import Meshes" and "Edit
// Meshes" tabs, the debug box, the material panel, the status bar and the
// menu (with the files opened last, recent_files_menu.h). It keeps a
// MeshDocument per tab for the whole run: the file chosen on "Export
// Meshes", currentMesh, loaded from an OBJ file on "Import Meshes", and
// editMesh, the game mesh opened on "Edit Meshes"; the material panel and
// "Edit Bones" work on the one of the selected tab. It is the
// Feedback through which the core's operations talk to the user: debug lines
// go into the debug box (newest on top), messages into message boxes with the
// program's title, warnings into both.
//
// Every button runs one operation of the core; a failure (MeshError, any
// other exception, running out of memory) is reported in a message box and
// leaves currentMesh as it was. Operations that read or write files run off
// the window's thread (long_work.h): the window repaints meanwhile, shows
// their progress when they last and lets the user cancel them, which leaves
// the meshes and the files as they were. The enabled states and captions
// follow from what the user has done so far and are set in updateControls()
// alone; while an operation runs, everything that could start another or
// touch a mesh is disabled.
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

#include "mesh_document.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "session_files.h"

class QLabel;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabWidget;

namespace qmc::gui {

class Desktop;
class Form2;
class LongWork;
class MaterialPanel;
class MeshStatusBar;
class PreviewPanel;
class RecentFilesMenu;

class Form1 final : public QMainWindow, public Feedback {
    Q_OBJECT

public:
    explicit Form1(Desktop& desktop, QWidget* parent = nullptr);

    // "Kavrel's Quorvex Mesh Convertor v" and the version.
    static QString caption();
    // The title of every message box.
    static QString programTitle();

    // One debug line on top of the older ones, shown at once.
    void pText(const QString& message);
    void debugLine(std::string_view line) override;
    void clearDebug() override;
    void message(std::string_view text) override;
    void warning(std::string_view text) override;

    // Files named on the command line, in order, each as a drop of it
    // would: an OBJ file is loaded on "Import Meshes", a game mesh chosen on
    // "Export Meshes". A name that is no such file is reported.
    void openFiles(const QStringList& paths);

    MeshRecord& currentMesh() { return importDoc_.mesh; }
    MeshRecord& editMesh() { return editDoc_.mesh; }
    Form2& scalingOptions() { return *form2_; }
    LongWork& longWork() { return *work_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private slots:
    void cmdBrowse_Click();
    void cmdConvertObj_Click();
    void cmdConvertGltf_Click();
    void cmdConvertMS_Click();
    void cmdLoadObj_Click();
    void cmdLoadBones_Click();
    void cmdEditBones_Click();
    void cmdSaveToAMS_Click();
    void cmdImportRadiosity_Click();
    void cmdBrowseEdit_Click();
    void cmdEditBonesEdit_Click();
    void cmdSaveEdit_Click();
    void SSTab1_Click();
    void mnuFileScale_Click();
    void mnuHelpAbout_Click();

private:
    enum class ConvertMS { untouched, toAms, toWms };
    enum class Ran { completed, failed, cancelled };

    void buildControls();
    void buildMenu();
    void restoreWindow();
    void rememberWindow() const;
    void updateControls();
    // After a pane's contents changed: the splitters measure them again.
    void refreshPanes();
    const MeshDocument& documentOfTab() const;
    // "Convert" writes the positions multiplied by this.
    float importScale() const;
    void chooseInputFile(const QString& path);
    void loadObj(const QString& path);
    void editBones(MeshDocument& document);
    QString editSavePath() const;
    QString replaceQuestion(const QString& target) const;
    // Asks before a write replaces a file this run wrote that has changed on
    // disk since (the modder's work); true when nothing changed or they agree.
    bool mayReplaceChanged(std::initializer_list<QString> targets);

    // What is not saved yet, as the questions say it.
    QString importChangesText() const;
    QString editChangesText() const;
    // True when nothing would be lost (every text of lost empty), or the user
    // answered the question "lost action" with "Yes".
    bool mayDrop(QStringList lost, const QString& action);
    bool mayReplaceImportMesh(const QString& path);
    bool mayReplaceEditMesh(const QString& path);

    // Runs operation off the window's thread with a Feedback that passes
    // everything on to `to`; a failure is reported to failures, a cancel in
    // the status bar. file: the one the operation works on, for a message
    // that has to name it.
    Ran runLong(const QString& file, Feedback& to, Feedback& failures, const std::function<void(Feedback&)>& operation);
    // The same, telling the window everything; true when it completed.
    bool run(const QString& file, const std::function<void(Feedback&)>& operation);
    static QString droppedFile(const QMimeData* data);
    void openFile(const QString& path);

    Desktop& desktop_;
    // One per tab; the file chosen on "Export Meshes" is its document's path.
    MeshDocument exportDoc_;
    MeshDocument importDoc_;
    MeshDocument editDoc_;
    Form2* form2_ = nullptr;
    LongWork* work_ = nullptr;
    // The window was closed while work ran: it closes once the work stopped.
    bool closeAfterWork_ = false;

    // Follows the game mesh files chosen on "Export Meshes" (a name that is
    // neither ".ams" nor ".wms" leaves it as it was).
    ConvertMS convertMS_ = ConvertMS::untouched;
    SessionFiles files_;

    QTabWidget* SSTab1_ = nullptr;
    QPushButton* cmdBrowse_ = nullptr;
    QLineEdit* txtInputFile_ = nullptr;
    QPushButton* cmdConvertObj_ = nullptr;
    QPushButton* cmdConvertGltf_ = nullptr;
    QPushButton* cmdConvertMS_ = nullptr;
    QPushButton* cmdLoadObj_ = nullptr;
    QPushButton* cmdLoadBones_ = nullptr;
    QPushButton* cmdEditBones_ = nullptr;
    QPushButton* cmdSaveToAMS_ = nullptr;
    QPushButton* cmdImportRadiosity_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QLabel* lblFilename_ = nullptr;
    QPushButton* cmdBrowseEdit_ = nullptr;
    QLineEdit* txtInputFileEdit_ = nullptr;
    QPushButton* cmdEditBonesEdit_ = nullptr;
    QPushButton* cmdSaveEdit_ = nullptr;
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
