// What the main window does (form1.h): its operations, what the user sees
// of them, and the questions before work is dropped. How it is built and
// laid out is in form1_layout.cpp.
#include "form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <optional>

#include "desktop.h"
#include "edit_page.h"
#include "export_page.h"
#include "form2.h"
#include "frm_bones.h"
#include "import_page.h"
#include "long_work.h"
#include "material_panel.h"
#include "mesh_status_bar.h"
#include "mesh_text.h"
#include "model/shown_text.h"
#include "preview/preview_panel.h"
#include "program_title.h"
#include "recent_files_menu.h"
#include "run_reported.h"
#include "runtime/progress.h"

#ifndef QMC_VERSION
#define QMC_VERSION "0.0.0"
#endif

namespace qmc::gui {

namespace {

// The words the questions use for what a mesh has that is not saved.
const QString kMaterialChanges = QStringLiteral("material changes");
const QString kBoneEdits = QStringLiteral("bone edits");

// A cursor for as long as it lives, also when an exception ends its scope
// (the wait cursor for the length of an operation).
class OverrideCursor {
public:
    explicit OverrideCursor(Qt::CursorShape shape) { QGuiApplication::setOverrideCursor(shape); }
    ~OverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
    OverrideCursor(const OverrideCursor&) = delete;
    OverrideCursor& operator=(const OverrideCursor&) = delete;
};

}  // namespace

Form1::Form1(Desktop& desktop, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      desktop_(desktop) {
    form2_ = new Form2(this);
    buildControls();
    buildMenu();
    // The panel edits the mesh it shows, which is the selected tab's.
    connect(materialPanel_, &MaterialPanel::meshEdited, this, [this] {
        pageOfPanel().document().noteChange(kMaterialChanges);
        updateControls();
    });
    // What Apply stored where a box did not read whole goes where a page's
    // notes go: the debug box, and the status bar while the page is shown.
    connect(materialPanel_, &MaterialPanel::noted, this, [this](const QString& line) {
        pText(line);
        pageOfPanel().document().note = line;
        updateControls();
    });

    setWindowTitle(caption());
    // The preview of "Import Meshes" shows the mesh as "Convert" would scale
    // it, and the status bar the percentages in force.
    connect(form2_, &Form2::scalesEdited, this, [this] { updateControls(); });
    connect(work_, &LongWork::started, this, [this] { updateControls(); });
    connect(work_, &LongWork::ended, this, [this] { updateControls(); });
    SSTab1_->setCurrentWidget(importPage_);
    updateControls();

    // Files dropped anywhere on the window reach dropEvent, not a text box.
    for (QWidget* child : findChildren<QWidget*>()) child->setAcceptDrops(false);
    setAcceptDrops(true);
    restoreWindow();
}

QString Form1::caption() { return QStringLiteral("Kavrel's Quorvex Mesh Convertor v") + QStringLiteral(QMC_VERSION); }

MeshRecord& Form1::currentMesh() { return importPage_->document().mesh; }

MeshRecord& Form1::editMesh() { return editPage_->document().mesh; }

void Form1::updateControls() {
    // The meshes are the running operation's until it ends: nothing here
    // may read them meanwhile, and nothing may start other work.
    const bool idle = !work_->isRunning();
    SSTab1_->setEnabled(idle);
    materialPanel_->setEnabled(idle);
    recentFiles_->setEnabled(idle);
    preview_->setMeshBusy(!idle);
    if (!idle) return;
    for (MeshPage* page : pages_) page->updateControls();
    // The panel shows the mesh of the selected tab; on a tab without it
    // (where it is hidden) it keeps the one it had.
    MeshPage& page = pageOfTab();
    if (page.showsMaterials()) materialPanel_->setMesh(page.document().mesh);
    const MeshDocument& shown = pageOfPanel().document();
    materialPanel_->setFrameEnabled(shown.isOpen());
    materialPanel_->setListEnabled(shown.hasMaterials());
    // The tab rule: the debug box belongs to "Export Meshes" only.
    lowerArea_->setCurrentIndex(page.showsMaterials() ? 1 : 0);
    preview_->show(&page.document(), page.previewScale());
    statusLine_->showDocument(page.document(), form2_->scaleToObj(), form2_->scaleFromObj());
}

void Form1::refreshPanes() {
    // A splitter learns that a pane needs more room only from a layout
    // request of its own, which a pane whose contents changed (another
    // mesh's materials) does not always send once the window has been laid
    // out: its minimum size would then cut the captions.
    splitLeft_->refresh();
    splitMain_->refresh();
}

MeshPage& Form1::pageOfTab() const { return *pages_.at(SSTab1_->currentIndex()); }

MeshPage& Form1::pageOfPanel() const {
    for (MeshPage* page : pages_)
        if (materialPanel_->isShowing(page->document().mesh)) return *page;
    return *importPage_;
}

void Form1::fileOpened(const QString& path, const MeshPage& page) { recentFiles_->add(path, page.name()); }

void Form1::meshReplaced(MeshDocument& document) {
    materialPanel_->meshReplaced(document.mesh);
    updateControls();
    refreshPanes();
}

Ran Form1::runLong(const QString& file, Feedback& to, Feedback& failures,
                   const std::function<void(Feedback&)>& operation) {
    // Disabled while it runs, so the focus moves on; it comes back after.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    bool cancelled = false;
    const bool completed = runReported(failures, file, [&] {
        // The busy cursor ends before a failure is shown.
        const OverrideCursor busy(Qt::BusyCursor);
        try {
            work_->run(to, operation);
        } catch (const Cancelled&) {
            cancelled = true;
        }
    });
    if (focus && focus->isEnabled() && focus->isVisible()) focus->setFocus();
    if (closeAfterWork_) {
        closeAfterWork_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
    if (cancelled) {
        statusLine_->showMessage(QStringLiteral("Cancelled: nothing was changed or written"), 10000);
        return Ran::cancelled;
    }
    return completed ? Ran::completed : Ran::failed;
}

// A name in a file may hold any byte: the debug box and the message boxes
// show control bytes spelled out, never as what they would do. Every line of
// the debug box comes through here (the preview's too).
void Form1::pText(const QString& message) {
    // One insertion at the very start; insertBlock() after the text would lay
    // out the document again for every line.
    QTextCursor top(Text1_->document());
    top.insertText(shownLine(message) + QLatin1Char('\n'));
    // The newest line shows, whatever the box was scrolled to before.
    Text1_->verticalScrollBar()->setValue(Text1_->verticalScrollBar()->minimum());
}

void Form1::debugLine(std::string_view line) { pText(displayText(line)); }

void Form1::clearDebug() { Text1_->clear(); }

void Form1::showBox(const QString& text, MessageIcon icon) {
    // A message box in the middle of an operation gets the ordinary cursor.
    std::optional<OverrideCursor> ordinary;
    if (QGuiApplication::overrideCursor()) ordinary.emplace(Qt::ArrowCursor);
    desktop_.showMessage(this, programTitle(), text, icon);
}

void Form1::message(std::string_view text) { showBox(displayText(shownMessage(text)), MessageIcon::information); }

void Form1::warning(std::string_view text) {
    // In the debug box too, where it stays beside the lines of the operation
    // it belongs to after the box is gone.
    debugLine(text);
    showBox(displayText(shownMessage(text)), MessageIcon::warning);
}

void Form1::failure(std::string_view text) { showBox(displayText(shownMessage(text)), MessageIcon::error); }

bool Form1::mayDrop(QStringList lost, const QString& action) {
    lost.removeAll(QString());
    if (lost.isEmpty()) return true;
    // Both meshes (on closing) get a line each.
    const QString separator = lost.size() > 1 ? QStringLiteral("\r\n") : QStringLiteral(" ");
    return desktop_.ask(this, programTitle(), (lost << action).join(separator));
}

void Form1::editBones(MeshDocument& document) {
    frmBones editor(document.mesh, *this, desktop_, this);
    connect(&editor, &frmBones::meshEdited, this, [&] {
        document.noteChange(kBoneEdits);
        updateControls();
    });
    // The preview shows the weights of the bone selected in the editor.
    connect(&editor, &frmBones::boneSelected, preview_, &PreviewPanel::followBoneEditor);
    preview_->followBoneEditor(editor.selectedBone());
    desktop_.runModal(editor);
    preview_->followBoneEditor(std::nullopt);
}

// The material panel shows the selected tab's mesh: values typed for the
// one shown before are settled first, and a Cancel stays on its tab.
void Form1::SSTab1_Click() {
    if (!shownTab_ || shownTab_ == SSTab1_->currentWidget() || settleUnapplied()) {
        shownTab_ = SSTab1_->currentWidget();
        updateControls();
        return;
    }
    const QSignalBlocker still(SSTab1_);
    SSTab1_->setCurrentWidget(shownTab_);
}

bool Form1::settleUnapplied() { return materialPanel_->settleUnapplied(); }

void Form1::mnuFileScale_Click() {
    form2_->show();
    form2_->raise();
    form2_->activateWindow();
}

void Form1::mnuHelpAbout_Click() {
    desktop_.showMessage(this, QStringLiteral("About ") + programTitle(),
                         caption() + QStringLiteral("\r\n\r\nConverts the game's meshes (.ams text, .wms binary) to "
                                                    "Wavefront OBJ and glTF and back, with bones and radiosity."));
}

void Form1::closeEvent(QCloseEvent* event) {
    if (work_->isRunning()) {
        // Closed once the work has stopped, asking then about unsaved work
        // as ever.
        closeAfterWork_ = true;
        work_->cancel();
        event->ignore();
        return;
    }
    QStringList lost;
    for (const MeshPage* page : pages_) lost << page->changesText();
    if (!settleUnapplied() || !mayDrop(lost, QStringLiteral("Close the program and drop them?"))) {
        event->ignore();
        return;
    }
    form2_->hide();
    rememberWindow();
    event->accept();
}

QString Form1::droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isFile() || !(looksLikeGameMesh(path) || looksLikeObj(path))) return {};
    return path;
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (!work_->isRunning() && !droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    openFile(path);
}

void Form1::openFile(const QString& path) {
    if (work_->isRunning()) return;
    // An OBJ file is loaded on "Import Meshes", a game mesh chosen on "Export
    // Meshes".
    openOn(importPage_->opens(path) ? static_cast<MeshPage&>(*importPage_) : *exportPage_, path);
}

void Form1::openOn(MeshPage& page, const QString& path) {
    // A question answered "No" leaves the tab selected as it was.
    if (!page.mayOpen(path)) return;
    SSTab1_->setCurrentWidget(&page);
    if (SSTab1_->currentWidget() != &page) return;  // values typed on the tab shown before kept it
    page.load(path);
}

void Form1::openRecent(const QString& path, const QString& tab) {
    if (work_->isRunning()) return;
    for (MeshPage* page : pages_)
        if (page->name() == tab && page->opens(path) && QFileInfo(path).isFile()) return openOn(*page, path);
    openFiles({path});
}

void Form1::pressOnTab(QAbstractButton* (MeshPage::*button)() const) {
    QAbstractButton* pressed = (pageOfTab().*button)();
    if (pressed && pressed->isEnabled() && SSTab1_->isEnabled()) pressed->click();
}

void Form1::openFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (!file.isFile())
            desktop_.showMessage(this, programTitle(), path + QStringLiteral(": no such file"), MessageIcon::error);
        else if (!looksLikeGameMesh(path) && !looksLikeObj(path))
            desktop_.showMessage(
                this, programTitle(),
                path + QStringLiteral(": not a file this program opens (.obj, .glb, .gltf, .ams or .wms)"),
                MessageIcon::error);
        else
            openFile(file.absoluteFilePath());
    }
}

}  // namespace qmc::gui
