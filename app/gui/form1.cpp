// What the main window does (form1.h): its operations, what the user sees
// of them, and the questions before work is dropped. How it is built and
// laid out is in form1_layout.cpp.
#include "form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <optional>

#include "desktop.h"
#include "form2.h"
#include "formats/format_table.h"
#include "frm_bones.h"
#include "long_work.h"
#include "material_panel.h"
#include "mesh_status_bar.h"
#include "mesh_text.h"
#include "model/mesh_paths.h"
#include "model/shown_text.h"
#include "operations/export_operations.h"
#include "operations/gltf_operations.h"
#include "operations/import_operations.h"
#include "operations/mesh_check.h"
#include "operations/mesh_edit.h"
#include "operations/mesh_import.h"
#include "preview/preview_panel.h"
#include "recent_files_menu.h"
#include "run_reported.h"
#include "runtime/progress.h"

#ifndef QMC_VERSION
#define QMC_VERSION "0.0.0"
#endif

namespace qmc::gui {

namespace {

constexpr int kExportTab = 0;
constexpr int kImportTab = 1;
constexpr int kEditTab = 2;

bool isExchange(const MeshFormat& format) { return format.role == FormatRole::exchange; }

// The file choosers' filters, from the format table: game meshes for
// "Export Meshes" and "Edit Meshes", the exchange formats (OBJ first) for
// the import, game meshes again as the source of a take-over.
QString chooserFilterOf(FormatFilter passes, std::string_view label = {}) {
    return QString::fromStdString(chooserFilter(passes, label));
}
const QString kGameMeshFilter = chooserFilterOf(isGameMesh, "Quorvex Mesh files");
const QString kObjFilter = chooserFilterOf(isExchange);
const QString kSourceMeshFilter = chooserFilterOf(isGameMesh);

// What a dialog would offer: a dropped or named file is taken as it would be
// had it been chosen there.
bool offered(const QString& path, FormatFilter passes) {
    return chooserOffers(pathBytes(QFileInfo(path).fileName()), passes);
}
bool looksLikeGameMesh(const QString& path) { return offered(path, isGameMesh); }
// What the Import tab loads: OBJ, or glTF with its bones and UV sets.
bool looksLikeObj(const QString& path) { return offered(path, isExchange); }

// The file an export writes beside its input: the input's name with ext in
// place of its extension, as the core names it; empty for a name without one
// (which the core refuses).
QString besideInput(const QString& input, const char* ext) {
    const std::optional<std::string> base = stripExtension(pathBytes(input));
    return base ? QString::fromStdString(*base + ext) : QString();
}

// The words the questions use for what a mesh has that is not saved.
const QString kImportedBones = QStringLiteral("imported bones");
const QString kImportedRadiosity = QStringLiteral("imported radiosity");
const QString kMaterialChanges = QStringLiteral("material changes");
const QString kBoneEdits = QStringLiteral("bone edits");

// Keeps the text of a failure instead of showing it: the file chosen on
// "Export Meshes" is read for the preview only, and the export reports
// what is wrong with it.
class KeptFailure final : public Feedback {
public:
    QString text;
    void debugLine(std::string_view) override {}
    void clearDebug() override {}
    void message(std::string_view failure) override { text = displayText(failure); }
};

// Passes everything on to the window and keeps the messages: while an OBJ
// file loads, the only ones are about material libraries it names that
// could not be read.
class KeptMessages final : public Feedback {
public:
    explicit KeptMessages(Feedback& to) : to_(to) {}
    QStringList texts;
    void debugLine(std::string_view line) override { to_.debugLine(line); }
    void clearDebug() override { to_.clearDebug(); }
    void message(std::string_view text) override {
        texts << displayText(text).simplified();
        to_.message(text);
    }
    void warning(std::string_view text) override { to_.warning(text); }

private:
    Feedback& to_;
};

// A line in the debug box that the status bar shows too, while the mesh it
// belongs to is the selected tab's.
void leaveNote(Form1& window, MeshDocument& document, const QString& line) {
    window.pText(line);
    document.note = line;
}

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
    buildControls();
    buildMenu();
    // The panel edits the mesh it shows, which is the selected tab's.
    connect(materialPanel_, &MaterialPanel::meshEdited, this, [this] {
        (materialPanel_->isShowing(editDoc_.mesh) ? editDoc_ : importDoc_).noteChange(kMaterialChanges);
        updateControls();
    });
    connect(materialPanel_, &MaterialPanel::noted, this, [this](const QString& line) {
        leaveNote(*this, materialPanel_->isShowing(editDoc_.mesh) ? editDoc_ : importDoc_, line);
    });

    setWindowTitle(caption());
    form2_ = new Form2(this);
    // The preview of "Import Meshes" shows the mesh as "Convert" would scale
    // it, and the status bar the percentages in force.
    connect(form2_, &Form2::scalesEdited, this, [this] { updateControls(); });
    connect(work_, &LongWork::started, this, [this] { updateControls(); });
    connect(work_, &LongWork::ended, this, [this] { updateControls(); });
    SSTab1_->setCurrentIndex(kImportTab);
    updateControls();

    // Files dropped anywhere on the window reach dropEvent, not a text box.
    for (QWidget* child : findChildren<QWidget*>()) child->setAcceptDrops(false);
    setAcceptDrops(true);
    restoreWindow();
}

QString Form1::caption() { return QStringLiteral("Kavrel's Quorvex Mesh Convertor v") + QStringLiteral(QMC_VERSION); }

QString Form1::programTitle() { return QStringLiteral("Quorvex Mesh Convertor"); }

void Form1::updateControls() {
    // The meshes are the running operation's until it ends: nothing here
    // may read them meanwhile, and nothing may start other work.
    const bool idle = !work_->isRunning();
    SSTab1_->setEnabled(idle);
    materialPanel_->setEnabled(idle);
    recentFiles_->setEnabled(idle);
    preview_->setMeshBusy(!idle);
    if (!idle) return;
    txtInputFile_->setText(exportDoc_.path);
    cmdConvertObj_->setEnabled(exportDoc_.isOpen());
    cmdConvertGltf_->setEnabled(exportDoc_.isOpen());
    cmdConvertMS_->setText(convertMS_ == ConvertMS::toWms ? QStringLiteral("Convert to &WMS")
                                                          : QStringLiteral("Convert to &AMS"));
    cmdConvertMS_->setEnabled(convertMS_ != ConvertMS::untouched);
    const bool meshLoaded = importDoc_.isOpen();
    lblFilename_->setText(importDoc_.path);
    cmdSaveToAMS_->setEnabled(meshLoaded);
    cmdLoadBones_->setEnabled(meshLoaded);
    cmdImportRadiosity_->setEnabled(meshLoaded);
    // Follows the mesh, not the buttons pressed: a mesh loaded again has no
    // bones, whatever was imported into the one before.
    cmdEditBones_->setEnabled(meshLoaded && importDoc_.mesh.numBoneNames() > 0);
    txtInputFileEdit_->setText(editDoc_.path);
    cmdEditBonesEdit_->setEnabled(editDoc_.isOpen());
    cmdSaveEdit_->setEnabled(editDoc_.isOpen());
    // The panel shows the mesh of the selected tab; on "Export Meshes",
    // where it is hidden, it keeps the one it had.
    const int tab = SSTab1_->currentIndex();
    if (tab != kExportTab) materialPanel_->setMesh(tab == kEditTab ? editDoc_.mesh : importDoc_.mesh);
    const MeshDocument& shown = materialPanel_->isShowing(editDoc_.mesh) ? editDoc_ : importDoc_;
    materialPanel_->setFrameEnabled(shown.isOpen());
    materialPanel_->setListEnabled(shown.hasMaterials());
    // The tab rule: the debug box belongs to "Export Meshes" only.
    lowerArea_->setCurrentIndex(tab == kExportTab ? 0 : 1);
    preview_->show(&documentOfTab(), tab == kImportTab ? importScale() : 1.0f);
    if (form2_) statusLine_->showDocument(documentOfTab(), form2_->scaleToObj(), form2_->scaleFromObj());
}

void Form1::refreshPanes() {
    // A splitter learns that a pane needs more room only from a layout
    // request of its own, which a pane whose contents changed (another
    // mesh's materials) does not always send once the window has been laid
    // out: its minimum size would then cut the captions.
    splitLeft_->refresh();
    splitMain_->refresh();
}

const MeshDocument& Form1::documentOfTab() const {
    const int tab = SSTab1_->currentIndex();
    return tab == kExportTab ? exportDoc_ : tab == kImportTab ? importDoc_ : editDoc_;
}

float Form1::importScale() const {
    if (!form2_) return 1.0f;
    const Scale scale = form2_->importScale();
    if (scale.leavesPositions()) return 1.0f;
    // "Convert" refuses a percentage too large for a number: shown unscaled.
    return std::isfinite(scale.factor()) ? scale.factor() : 1.0f;
}

Form1::Ran Form1::runLong(const QString& file, Feedback& to, Feedback& failures,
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

bool Form1::run(const QString& file, const std::function<void(Feedback&)>& operation) {
    return runLong(file, *this, *this, operation) == Ran::completed;
}

// A name in a file may hold any byte: the debug box and the message boxes
// show control bytes spelled out, never as what they would do. Every line of
// the debug box comes through here (the preview's too).
void Form1::pText(const QString& message) {
    // One insertion at the very start; insertBlock() after the text would lay
    // out the document again for every line.
    QTextCursor top(Text1_->document());
    top.insertText(shownLine(message) + QLatin1Char('\n'));
}

void Form1::debugLine(std::string_view line) { pText(displayText(line)); }

void Form1::clearDebug() { Text1_->clear(); }

void Form1::message(std::string_view text) {
    // A message box in the middle of an operation gets the ordinary cursor.
    std::optional<OverrideCursor> ordinary;
    if (QGuiApplication::overrideCursor()) ordinary.emplace(Qt::ArrowCursor);
    desktop_.showMessage(this, programTitle(), displayText(shownMessage(text)));
}

void Form1::warning(std::string_view text) {
    // In the debug box too, where it stays beside the lines of the operation
    // it belongs to after the box is gone.
    debugLine(text);
    message(text);
}

QString Form1::importChangesText() const { return importDoc_.unsavedText(QStringLiteral("loaded")); }

QString Form1::editChangesText() const { return editDoc_.unsavedText(QStringLiteral("opened")); }

bool Form1::mayDrop(QStringList lost, const QString& action) {
    lost.removeAll(QString());
    if (lost.isEmpty()) return true;
    // Both meshes (on closing) get a line each.
    const QString separator = lost.size() > 1 ? QStringLiteral("\r\n") : QStringLiteral(" ");
    return desktop_.ask(this, programTitle(), (lost << action).join(separator));
}

bool Form1::mayReplaceImportMesh(const QString& path) {
    const QString action = path == importDoc_.path ? QStringLiteral("Load it again and drop them?")
                                                   : QStringLiteral("Load ") + path + QStringLiteral(" and drop them?");
    return mayDrop({importChangesText()}, action);
}

bool Form1::mayReplaceEditMesh(const QString& path) {
    const QString action = path == editDoc_.path ? QStringLiteral("Open it again and drop them?")
                                                 : QStringLiteral("Open ") + path + QStringLiteral(" and drop them?");
    return mayDrop({editChangesText()}, action);
}

void Form1::chooseInputFile(const QString& path) {
    // Read for the preview and the status bar's counts.
    MeshRecord mesh;
    KeptFailure failure;
    SilentFeedback quiet;
    const std::string file = pathBytes(path);
    if (runLong(path, quiet, failure, [&](Feedback& fb) { mesh = readGameMesh(file, fb); }) == Ran::cancelled) return;
    exportDoc_.replace(std::move(mesh), path);
    exportDoc_.readProblem = failure.text;
    if (const MeshFormat* format = formatOf(file)) {
        if (format->role == FormatRole::gameBinary) convertMS_ = ConvertMS::toAms;
        if (format->role == FormatRole::gameText) convertMS_ = ConvertMS::toWms;
    }
    // A name typed into the dialog for no file is not worth offering again.
    if (QFileInfo(path).isFile()) recentFiles_->add(path);
    updateControls();
}

void Form1::loadObj(const QString& path) {
    const QString status = lblStatus_->text();
    lblStatus_->setText(QStringLiteral("Loading..."));
    lblStatus_->repaint();
    MeshRecord loaded;
    TextureImages textures;
    KeptMessages kept(*this);
    const std::string file = pathBytes(path);
    // Only an OBJ file's messages are about its libraries.
    const bool obj = namesFormat(file, FileFormat::obj);
    if (runLong(path, obj ? static_cast<Feedback&>(kept) : *this, *this,
                [&](Feedback& fb) { loadMeshFile(file, loaded, fb, {}, &textures); }) != Ran::completed) {
        lblStatus_->setText(status);
        return;
    }
    importDoc_.replace(std::move(loaded), path, std::move(textures));
    debugLine(findingSummary(checkMesh(importDoc_.mesh)));
    for (const QString& problem : kept.texts)
        leaveNote(*this, importDoc_, QStringLiteral("Material library not read: ") + problem);
    // A library that is not there at all the loader passes over in silence.
    if (kept.texts.isEmpty() && !importDoc_.hasMaterials() && obj)
        leaveNote(*this, importDoc_,
                  QStringLiteral("No materials: ") + path +
                      QStringLiteral(" names no material library, or only ones that are not there"));
    materialPanel_->meshReplaced(importDoc_.mesh);
    lblStatus_->setText(QStringLiteral("Loaded!"));
    recentFiles_->add(path);
    updateControls();
    refreshPanes();
}

void Form1::cmdBrowse_Click() {
    const QString path = desktop_.chooseFile(this, kGameMeshFilter);
    if (!path.isEmpty()) chooseInputFile(path);
}

void Form1::cmdConvertObj_Click() {
    const QString input = exportDoc_.path;
    const QString obj = besideInput(input, ".obj");
    const QString mtl = besideInput(input, ".mtl");
    const std::string file = pathBytes(input);
    const Scale scale = form2_->exportScale();
    if (!mayReplaceChanged({obj, mtl})) return;
    const Replaced replaced = files_.replacing({obj, mtl});
    if (!run(input, [&](Feedback& fb) { convertToOBJ(file, scale, fb, replaced); })) return;
    files_.written(obj);
    files_.written(mtl);
}

void Form1::cmdConvertGltf_Click() {
    const QString input = exportDoc_.path;
    const QString glb = besideInput(input, ".glb");
    const std::string file = pathBytes(input);
    const Scale scale = form2_->exportScale();
    if (!mayReplaceChanged({glb})) return;
    const Replaced replaced = files_.replacing({glb});
    if (run(input, [&](Feedback& fb) { convertToGLTF(file, scale, fb, GltfForm::binary, replaced); }))
        files_.written(glb);
}

// The other form of the game mesh chosen last: the caption says which.
void Form1::cmdConvertMS_Click() {
    const bool toWms = convertMS_ == ConvertMS::toWms;
    const QString input = exportDoc_.path;
    const QString output = besideInput(input, toWms ? ".wms" : ".ams");
    const std::string file = pathBytes(input);
    if (!mayReplaceChanged({output})) return;
    const Replaced replaced = files_.replacing({output});
    const auto convert = toWms ? &convertToWMS : &convertToAMS;
    if (run(input, [&](Feedback& fb) { convert(file, fb, replaced); })) files_.written(output);
}

void Form1::cmdLoadObj_Click() {
    const QString path = desktop_.chooseFile(this, kObjFilter);
    if (!path.isEmpty() && mayReplaceImportMesh(path)) loadObj(path);
}

void Form1::cmdLoadBones_Click() {
    const QString path = desktop_.chooseFile(this, kSourceMeshFilter);
    if (path.isEmpty()) return;
    MeshRecord& mesh = importDoc_.mesh;
    const std::vector<std::string> bonesBefore = mesh.boneNames;
    bool imported = false;
    const std::string file = pathBytes(path);
    const Scale scale = form2_->importScale();
    std::vector<std::uint8_t>& calculated = importDoc_.calculatedWeights;
    run(path, [&](Feedback& fb) { imported = importBones(file, mesh, scale, fb, calculated); });
    // The bones are in the mesh before the operation's last message, so a
    // failure there still leaves them to be saved.
    if (imported || mesh.boneNames != bonesBefore) importDoc_.noteChange(kImportedBones);
    updateControls();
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

void Form1::cmdEditBones_Click() { editBones(importDoc_); }

void Form1::cmdSaveToAMS_Click() {
    if (!materialPanel_->settleUnapplied()) return;
    const QString obj = importDoc_.path;
    // Where saveAsAMS writes (none for a name without an extension, which
    // it refuses).
    const QString ams = besideInput(obj, ".ams");
    const std::string file = pathBytes(obj);
    const Scale scale = form2_->importScale();
    if (!mayReplaceChanged({ams})) return;
    const Replaced replaced = files_.replacing({ams});
    const MeshRecord& mesh = importDoc_.mesh;
    const TextureImages& textures = importDoc_.textures;
    if (!run(obj, [&](Feedback& fb) { saveAsAMS(mesh, file, scale, fb, {}, replaced, textures); })) return;
    files_.written(ams);
    importDoc_.saved();
}

void Form1::cmdImportRadiosity_Click() {
    const QString path = desktop_.chooseFile(this, kSourceMeshFilter);
    if (path.isEmpty()) return;
    bool imported = false;
    const std::string file = pathBytes(path);
    MeshRecord& mesh = importDoc_.mesh;
    run(path, [&](Feedback& fb) { imported = importRadiosity(file, mesh, fb); });
    if (imported) {
        importDoc_.noteChange(kImportedRadiosity);
        leaveNote(*this, importDoc_, QStringLiteral("UV set 2 (radiosity) imported from ") + path);
    }
    updateControls();
}

void Form1::cmdBrowseEdit_Click() {
    const QString path = desktop_.chooseFile(this, kGameMeshFilter);
    if (path.isEmpty() || !mayReplaceEditMesh(path)) return;
    // Read into a mesh of its own first: a file that cannot be read leaves
    // the one being edited as it was.
    MeshRecord opened;
    const std::string file = pathBytes(path);
    if (!run(path, [&](Feedback& fb) { opened = readGameMesh(file, fb); })) return;
    editDoc_.replace(std::move(opened), path);
    recentFiles_->add(path);
    debugLine(findingSummary(checkMesh(editDoc_.mesh)));
    materialPanel_->meshReplaced(editDoc_.mesh);
    updateControls();
    refreshPanes();
}

void Form1::cmdEditBonesEdit_Click() { editBones(editDoc_); }

// The text form beside the opened file: an ".ams" is saved over itself, a
// ".wms" gets an ".ams" of the same name.
QString Form1::editSavePath() const {
    const QString& opened = editDoc_.path;
    if (namesFormat(pathBytes(opened), FileFormat::ams)) return opened;
    return besideInput(opened, ".ams");
}

namespace {

QString lastChange(const QString& path) {
    return QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString changedSinceWrittenText(const QString& path) {
    return path + QStringLiteral(" was changed on disk since this program wrote it (last changed ") + lastChange(path) +
           QStringLiteral(").");
}

}  // namespace

// Names the file and when it last changed, so that the modder sees whether
// it is the one they think of (or one changed since by another program).
QString Form1::replaceQuestion(const QString& target) const {
    const bool changed = !files_.changedSinceWritten({target}).isEmpty();
    const QString backup = files_.replacing({target}) == Replaced::keepAsBackup
                               ? QStringLiteral("The old file is kept as ") + target + QStringLiteral(".bak.")
                               : QStringLiteral("It was written in this session already: no new backup is made.");
    const QString what =
        changed ? changedSinceWrittenText(target)
                : target + QStringLiteral(" exists already (last changed ") + lastChange(target) + QStringLiteral(").");
    return what + QStringLiteral("\r\nReplace it? ") + backup;
}

bool Form1::mayReplaceChanged(std::initializer_list<QString> targets) {
    const QStringList changed = files_.changedSinceWritten(targets);
    if (changed.isEmpty()) return true;
    QStringList lines;
    for (const QString& path : changed) lines << changedSinceWrittenText(path);
    lines << (changed.size() == 1
                  ? QStringLiteral("Replace it? The changed file is kept as ") + changed.first() +
                        QStringLiteral(".bak.")
                  : QStringLiteral("Replace them? The changed files are kept as NAME.bak beside them."));
    return desktop_.ask(this, programTitle(), lines.join(QStringLiteral("\r\n")));
}

void Form1::cmdSaveEdit_Click() {
    if (!materialPanel_->settleUnapplied()) return;
    const QString target = editSavePath();
    if (QFileInfo::exists(target) && !desktop_.ask(this, programTitle(), replaceQuestion(target))) return;
    const std::string file = pathBytes(target);
    const Replaced replaced = files_.replacing({target});
    const MeshRecord& mesh = editDoc_.mesh;
    if (!run(target, [&](Feedback& fb) { saveWithBackup(file, mesh, fb, replaced); })) return;
    files_.written(target);
    editDoc_.saved();
}

void Form1::SSTab1_Click() { updateControls(); }

void Form1::mnuFileScale_Click() {
    form2_->show();
    form2_->raise();
    form2_->activateWindow();
}

void Form1::mnuHelpAbout_Click() {
    desktop_.showMessage(this, QStringLiteral("About ") + programTitle(),
                         caption() + QStringLiteral("\r\n\r\nConverts the game's meshes (.ams text, .wms binary) to "
                                                    "Wavefront OBJ and back, with bones and radiosity."));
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
    if (!materialPanel_->settleUnapplied() ||
        !mayDrop({importChangesText(), editChangesText()}, QStringLiteral("Close the program and drop them?"))) {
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
    if (looksLikeObj(path)) {
        if (!mayReplaceImportMesh(path)) return;
        SSTab1_->setCurrentIndex(kImportTab);
        loadObj(path);
    } else {
        SSTab1_->setCurrentIndex(kExportTab);
        chooseInputFile(path);
    }
}

void Form1::openFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (!file.isFile())
            desktop_.showMessage(this, programTitle(), path + QStringLiteral(": no such file"));
        else if (!looksLikeGameMesh(path) && !looksLikeObj(path))
            desktop_.showMessage(
                this, programTitle(),
                path + QStringLiteral(": not a file this program opens (.obj, .glb, .gltf, .ams or .wms)"));
        else
            openFile(file.absoluteFilePath());
    }
}

}  // namespace qmc::gui
