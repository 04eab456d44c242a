#include "form1.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>
#include <exception>

#include "desktop.h"
#include "form2.h"
#include "frm_bones.h"
#include "material_panel.h"
#include "mesh_text.h"
#include "model/mesh_paths.h"
#include "operations/export_operations.h"
#include "operations/import_operations.h"
#include "operations/mesh_edit.h"

#ifndef QMC_VERSION
#define QMC_VERSION "0.0.0"
#endif

namespace qmc::gui {

namespace {

constexpr int kExportTab = 0;
constexpr int kImportTab = 1;
constexpr int kEditTab = 2;

const QString kGameMeshFilter = QStringLiteral("Quorvex Mesh files (*.?ms)|*.?ms");
const QString kObjFilter = QStringLiteral("Wavefront .OBJ (*.obj)|*.obj");
const QString kSourceMeshFilter = QStringLiteral("Quorvex Mesh (*.?ms)|*.?ms");

QPushButton* button(const char* name, const QString& caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel* label(const QString& caption) { return new QLabel(caption); }

// The pattern "*.?ms" of the game mesh filters.
bool looksLikeGameMesh(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.size() >= 4 && name.at(name.size() - 4) == QLatin1Char('.') &&
           name.endsWith(QLatin1String("ms"), Qt::CaseInsensitive);
}

bool looksLikeObj(const QString& path) { return path.endsWith(QLatin1String(".obj"), Qt::CaseInsensitive); }

// The wait cursor for the length of an operation.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

Form1::Form1(Desktop& desktop, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      desktop_(desktop) {
    buildControls();
    buildMenu();
    setWindowTitle(caption());
    form2_ = new Form2(this);
    SSTab1_->setCurrentIndex(kImportTab);
    updateControls();

    // Files dropped anywhere on the window reach dropEvent, not a text box.
    for (QWidget* child : findChildren<QWidget*>()) child->setAcceptDrops(false);
    setAcceptDrops(true);
    layout()->activate();
    setFixedSize(sizeHint());
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
}

QString Form1::caption() { return QStringLiteral("Kavrel's Quorvex Mesh Convertor v") + QStringLiteral(QMC_VERSION); }

QString Form1::programTitle() { return QStringLiteral("Quorvex Mesh Convertor"); }

void Form1::buildControls() {
    setObjectName(QStringLiteral("Form1"));

    // "Export Meshes"
    cmdBrowse_ = button("cmdBrowse", QStringLiteral("browse"));
    txtInputFile_ = new QLineEdit;
    txtInputFile_->setObjectName(QStringLiteral("txtInputFile"));
    txtInputFile_->setEnabled(false);
    cmdConvertObj_ = button("cmdConvertObj", QStringLiteral("Convert to OBJ"));
    cmdConvertMS_ = button("cmdConvertMS", QStringLiteral("Convert to AMS"));
    connect(cmdBrowse_, &QPushButton::clicked, this, &Form1::cmdBrowse_Click);
    connect(cmdConvertObj_, &QPushButton::clicked, this, &Form1::cmdConvertObj_Click);
    connect(cmdConvertMS_, &QPushButton::clicked, this, &Form1::cmdConvertMS_Click);

    auto* exportTab = new QWidget;
    auto* exportLayout = new QVBoxLayout(exportTab);
    auto* chooseRow = new QHBoxLayout;
    chooseRow->addWidget(label(QStringLiteral("Select Mesh file to convert:")));
    chooseRow->addStretch();
    chooseRow->addWidget(cmdBrowse_);
    exportLayout->addLayout(chooseRow);
    exportLayout->addWidget(txtInputFile_);
    auto* convertRow = new QHBoxLayout;
    convertRow->addWidget(cmdConvertObj_);
    convertRow->addWidget(cmdConvertMS_);
    convertRow->addStretch();
    exportLayout->addLayout(convertRow);
    exportLayout->addStretch();

    // "Import Meshes"
    cmdLoadObj_ = button("cmdLoadObj", QStringLiteral("Load OBJ File"));
    cmdLoadBones_ = button("cmdLoadBones", QStringLiteral("Import Bones"));
    cmdEditBones_ = button("cmdEditBones", QStringLiteral("Edit Bones"));
    cmdSaveToAMS_ = button("cmdSaveToAMS", QStringLiteral("Convert"));
    cmdImportRadiosity_ = button("cmdImportRadiosity", QStringLiteral("Import Radiosity"));
    lblStatus_ = new QLabel;
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblFilename_ = new QLabel;
    lblFilename_->setObjectName(QStringLiteral("lblFilename"));
    lblFilename_->setVisible(false);
    connect(cmdLoadObj_, &QPushButton::clicked, this, &Form1::cmdLoadObj_Click);
    connect(cmdLoadBones_, &QPushButton::clicked, this, &Form1::cmdLoadBones_Click);
    connect(cmdEditBones_, &QPushButton::clicked, this, &Form1::cmdEditBones_Click);
    connect(cmdSaveToAMS_, &QPushButton::clicked, this, &Form1::cmdSaveToAMS_Click);
    connect(cmdImportRadiosity_, &QPushButton::clicked, this, &Form1::cmdImportRadiosity_Click);

    auto* importTab = new QWidget;
    auto* importGrid = new QGridLayout(importTab);
    importGrid->addWidget(cmdLoadObj_, 0, 0);
    importGrid->addWidget(cmdLoadBones_, 0, 1);
    importGrid->addWidget(cmdEditBones_, 0, 2);
    importGrid->addWidget(cmdSaveToAMS_, 1, 0);
    importGrid->addWidget(cmdImportRadiosity_, 1, 1);
    importGrid->addWidget(lblStatus_, 2, 0);
    importGrid->addWidget(lblFilename_, 2, 1);
    importGrid->setColumnStretch(3, 1);
    importGrid->setRowStretch(3, 1);

    // "Edit Meshes": a game mesh opened, edited and saved in its text form.
    cmdBrowseEdit_ = button("cmdBrowseEdit", QStringLiteral("browse"));
    txtInputFileEdit_ = new QLineEdit;
    txtInputFileEdit_->setObjectName(QStringLiteral("txtInputFileEdit"));
    txtInputFileEdit_->setEnabled(false);
    cmdEditBonesEdit_ = button("cmdEditBonesEdit", QStringLiteral("Edit Bones"));
    cmdSaveEdit_ = button("cmdSaveEdit", QStringLiteral("Save"));
    connect(cmdBrowseEdit_, &QPushButton::clicked, this, &Form1::cmdBrowseEdit_Click);
    connect(cmdEditBonesEdit_, &QPushButton::clicked, this, &Form1::cmdEditBonesEdit_Click);
    connect(cmdSaveEdit_, &QPushButton::clicked, this, &Form1::cmdSaveEdit_Click);

    auto* editTab = new QWidget;
    auto* editLayout = new QVBoxLayout(editTab);
    auto* editRow = new QHBoxLayout;
    editRow->addWidget(label(QStringLiteral("Select Mesh file to convert:")));
    editRow->addStretch();
    editRow->addWidget(cmdBrowseEdit_);
    editLayout->addLayout(editRow);
    editLayout->addWidget(txtInputFileEdit_);
    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(cmdEditBonesEdit_);
    editButtons->addWidget(cmdSaveEdit_);
    editButtons->addStretch();
    editLayout->addLayout(editButtons);
    editLayout->addStretch();

    SSTab1_ = new QTabWidget;
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    SSTab1_->addTab(exportTab, QStringLiteral("Export Meshes"));
    SSTab1_->addTab(importTab, QStringLiteral("Import Meshes"));
    SSTab1_->addTab(editTab, QStringLiteral("Edit Meshes"));
    connect(SSTab1_, &QTabWidget::currentChanged, this, &Form1::SSTab1_Click);

    // The lower area: the debug box or the material panel, never both.
    Text1_ = new QPlainTextEdit;
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setReadOnly(true);
    Text1_->setUndoRedoEnabled(false);
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* debugPage = new QWidget;
    debugPage->setObjectName(QStringLiteral("debugPage"));
    auto* debugLayout = new QVBoxLayout(debugPage);
    debugLayout->setContentsMargins(0, 0, 0, 0);
    debugLayout->addWidget(label(QStringLiteral("Debug output:")));
    debugLayout->addWidget(Text1_);

    materialPanel_ = new MaterialPanel(currentMesh_, *this, desktop_);
    lowerArea_ = new QStackedWidget;
    lowerArea_->setObjectName(QStringLiteral("lowerArea"));
    lowerArea_->addWidget(debugPage);
    lowerArea_->addWidget(materialPanel_);
    lowerArea_->setFixedSize(520, 300);

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(SSTab1_);
    layout->addWidget(lowerArea_);
    setCentralWidget(central);
}

void Form1::buildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* scale = file->addAction(QStringLiteral("Set &Scaling"), this, &Form1::mnuFileScale_Click);
    scale->setObjectName(QStringLiteral("mnuFileScale"));
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    exit->setObjectName(QStringLiteral("mnuFileExit"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* about = help->addAction(QStringLiteral("&About"), this, &Form1::mnuHelpAbout_Click);
    about->setObjectName(QStringLiteral("mnuHelpAbout"));
}

void Form1::updateControls() {
    cmdConvertObj_->setEnabled(inputChosen_);
    cmdConvertMS_->setText(convertMS_ == ConvertMS::toWms ? QStringLiteral("Convert to WMS") : QStringLiteral("Convert to AMS"));
    cmdConvertMS_->setEnabled(convertMS_ == ConvertMS::toAms);
    cmdSaveToAMS_->setEnabled(meshLoaded_);
    cmdLoadBones_->setEnabled(meshLoaded_);
    cmdImportRadiosity_->setEnabled(meshLoaded_);
    cmdEditBones_->setEnabled(bonesImported_);
    cmdEditBonesEdit_->setEnabled(editMeshOpen_);
    cmdSaveEdit_->setEnabled(editMeshOpen_);
    // The panel shows the mesh of the selected tab; on "Export Meshes",
    // where it is hidden, it keeps the one it had.
    const int tab = SSTab1_->currentIndex();
    if (tab != kExportTab) materialPanel_->setMesh(tab == kEditTab ? editMesh_ : currentMesh_);
    const bool editing = materialPanel_->isShowing(editMesh_);
    materialPanel_->setFrameEnabled(editing ? editMeshOpen_ : meshLoaded_);
    materialPanel_->setListEnabled(editing ? !editMesh_.materials.empty() : meshHasMaterials_);
    // The tab rule: the debug box belongs to "Export Meshes" only.
    lowerArea_->setCurrentIndex(tab == kExportTab ? 0 : 1);
}

template <class Operation>
bool Form1::run(Operation&& operation) {
    try {
        const WaitCursor wait;
        operation();
        return true;
    } catch (const std::exception& e) {
        // MeshError says in its text what went wrong and with which file.
        message(e.what());
        return false;
    }
}

void Form1::pText(const QString& message) {
    // One insertion at the very start; insertBlock() after the text would lay
    // out the document again for every line.
    QTextCursor top(Text1_->document());
    top.insertText(message + QLatin1Char('\n'));
    // Lines show while a long operation runs, and the window repaints when
    // it was covered; painting every one of many thousands of lines would
    // cost more than the operation. Clicks and keys wait for its end.
    if (!sinceRepaint_.isValid() || sinceRepaint_.elapsed() >= 40) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        sinceRepaint_.start();
    }
}

void Form1::debugLine(std::string_view line) { pText(displayText(line)); }

void Form1::clearDebug() { Text1_->clear(); }

void Form1::message(std::string_view text) {
    // A message box in the middle of an operation gets the ordinary cursor.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    desktop_.showMessage(this, programTitle(), displayText(text));
    if (busy) QGuiApplication::restoreOverrideCursor();
}

void Form1::chooseInputFile(const QString& path) {
    txtInputFile_->setText(path);
    inputChosen_ = true;
    const std::string bytes = pathBytes(path);
    if (hasExtension(bytes, ".wms"))
        convertMS_ = ConvertMS::toAms;
    else if (hasExtension(bytes, ".ams"))
        convertMS_ = ConvertMS::toWms;
    updateControls();
}

void Form1::loadObj(const QString& path) {
    const QString status = lblStatus_->text();
    lblStatus_->setText(QStringLiteral("Loading..."));
    lblStatus_->repaint();
    if (!run([&] { loadOBJFile(pathBytes(path), currentMesh_, *this); })) {
        lblStatus_->setText(status);
        return;
    }
    meshLoaded_ = true;
    meshHasMaterials_ = !currentMesh_.materials.empty();
    materialPanel_->meshReplaced(currentMesh_);
    lblFilename_->setText(path);
    lblStatus_->setText(QStringLiteral("Loaded!"));
    updateControls();
}

void Form1::cmdBrowse_Click() {
    const QString path = desktop_.chooseFile(this, kGameMeshFilter);
    if (!path.isEmpty()) chooseInputFile(path);
}

void Form1::cmdConvertObj_Click() {
    run([&] { convertToOBJ(pathBytes(txtInputFile_->text()), form2_->scaleToObj().toStdString(), *this); });
}

void Form1::cmdConvertMS_Click() {
    run([&] { convertToAMS(pathBytes(txtInputFile_->text()), *this); });
}

void Form1::cmdLoadObj_Click() {
    const QString path = desktop_.chooseFile(this, kObjFilter);
    if (!path.isEmpty()) loadObj(path);
}

void Form1::cmdLoadBones_Click() {
    const QString path = desktop_.chooseFile(this, kSourceMeshFilter);
    if (path.isEmpty()) return;
    bool imported = false;
    run([&] { imported = importBones(pathBytes(path), currentMesh_, form2_->scaleFromObj().toStdString(), *this); });
    bonesImported_ = bonesImported_ || imported;
    updateControls();
}

void Form1::cmdEditBones_Click() {
    frmBones editor(currentMesh_, *this, this);
    desktop_.runModal(editor);
}

void Form1::cmdSaveToAMS_Click() {
    run([&] { saveAsAMS(currentMesh_, pathBytes(lblFilename_->text()), form2_->scaleFromObj().toStdString(), *this); });
}

void Form1::cmdImportRadiosity_Click() {
    const QString path = desktop_.chooseFile(this, kSourceMeshFilter);
    if (!path.isEmpty()) run([&] { importRadiosity(pathBytes(path), currentMesh_, *this); });
}

void Form1::cmdBrowseEdit_Click() {
    const QString path = desktop_.chooseFile(this, kGameMeshFilter);
    if (path.isEmpty()) return;
    // Read into a mesh of its own first: a file that cannot be read leaves
    // the one being edited as it was.
    MeshRecord opened;
    if (!run([&] { opened = readGameMesh(pathBytes(path), *this); })) return;
    editMesh_ = std::move(opened);
    editMeshOpen_ = true;
    txtInputFileEdit_->setText(path);
    materialPanel_->meshReplaced(editMesh_);
    updateControls();
}

void Form1::cmdEditBonesEdit_Click() {
    frmBones editor(editMesh_, *this, this);
    desktop_.runModal(editor);
}

// The text form beside the opened file: an ".ams" is saved over itself, a
// ".wms" gets an ".ams" of the same name.
QString Form1::editSavePath() const {
    const QString opened = txtInputFileEdit_->text();
    if (hasExtension(pathBytes(opened), ".ams")) return opened;
    return opened.left(opened.size() - 4) + QStringLiteral(".ams");
}

void Form1::cmdSaveEdit_Click() {
    const QString target = editSavePath();
    if (QFileInfo::exists(target) &&
        !desktop_.ask(this, programTitle(),
                      target + QStringLiteral(" exists already.\r\nReplace it? The old file is kept as ") + target +
                          QStringLiteral(".bak.")))
        return;
    run([&] { saveWithBackup(pathBytes(target), editMesh_, *this); });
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
    // Ends the program at once, without a question, whatever is unsaved.
    form2_->hide();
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
    if (!droppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    if (looksLikeObj(path)) {
        SSTab1_->setCurrentIndex(kImportTab);
        loadObj(path);
    } else {
        SSTab1_->setCurrentIndex(kExportTab);
        chooseInputFile(path);
    }
}

}  // namespace qmc::gui
