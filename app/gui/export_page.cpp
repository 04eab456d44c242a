// The "Export Meshes" tab (export_page.h).
#include "export_page.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls.h"
#include "desktop.h"
#include "form2.h"
#include "formats/format_table.h"
#include "mesh_text.h"
#include "model/shown_text.h"
#include "operations/export_operations.h"
#include "operations/gltf_operations.h"
#include "session_files.h"

namespace qmc::gui {

namespace {

// Keeps the text of a failure instead of showing it: the chosen file is read
// for the preview only, and the export reports what is wrong with it.
class KeptFailure final : public Feedback {
public:
    // Holds the last failure message after displayText; it stays empty when the reading reported
    // none.
    QString text;
    // Debug output from the preview read is dropped.
    void debugLine(std::string_view) override {}
    void clearDebug() override {}
    void message(std::string_view failure) override { text = displayText(failure); }
};

}  // namespace

ExportPage::ExportPage(PageHost& host) : MeshPage(host, QStringLiteral("export")) {
    // The MS button starts with the AMS caption; updateControls switches it once a text mesh has
    // been chosen.
    cmdBrowse_ = button("cmdBrowse", QStringLiteral("&browse"));
    txtInputFile_ = new QLineEdit;
    txtInputFile_->setObjectName(QStringLiteral("txtInputFile"));
    txtInputFile_->setEnabled(false);
    cmdConvertObj_ = button("cmdConvertObj", QStringLiteral("Convert to &OBJ"));
    cmdConvertMS_ = button("cmdConvertMS", QStringLiteral("Convert to &AMS"));
    cmdConvertGltf_ = button("cmdConvertGltf", QStringLiteral("Convert to &glTF"));
    connect(cmdConvertGltf_, &QPushButton::clicked, this, &ExportPage::cmdConvertGltf_Click);
    connect(cmdBrowse_, &QPushButton::clicked, this, &ExportPage::cmdBrowse_Click);
    connect(cmdConvertObj_, &QPushButton::clicked, this, &ExportPage::cmdConvertObj_Click);
    connect(cmdConvertMS_, &QPushButton::clicked, this, &ExportPage::cmdConvertMS_Click);

    auto* layout = new QVBoxLayout(this);
    auto* chooseRow = new QHBoxLayout;
    chooseRow->addWidget(new QLabel(QStringLiteral("Select Mesh file to convert:")));
    chooseRow->addStretch();
    chooseRow->addWidget(cmdBrowse_);
    layout->addLayout(chooseRow);
    layout->addWidget(txtInputFile_);
    auto* convertRow = new QHBoxLayout;
    convertRow->addWidget(cmdConvertObj_);
    convertRow->addWidget(cmdConvertGltf_);
    convertRow->addWidget(cmdConvertMS_);
    convertRow->addStretch();
    layout->addLayout(convertRow);
    layout->addStretch();
}

QAbstractButton* ExportPage::openButton() const { return cmdBrowse_; }

void ExportPage::updateControls() {
    txtInputFile_->setText(doc_.path);
    cmdConvertObj_->setEnabled(doc_.isOpen());
    cmdConvertGltf_->setEnabled(doc_.isOpen());
    // The caption follows convertMS_: WMS after a text mesh, otherwise AMS, including the
    // untouched state while the button is disabled.
    cmdConvertMS_->setText(convertMS_ == ConvertMS::toWms ? QStringLiteral("Convert to &WMS")
                                                          : QStringLiteral("Convert to &AMS"));
    // The button is enabled by convertMS_ rather than by doc_.isOpen(), so it keeps the state set
    // by the last ".ams" or ".wms" chosen.
    cmdConvertMS_->setEnabled(convertMS_ != ConvertMS::untouched);
}

bool ExportPage::opens(const QString& path) const { return looksLikeGameMesh(path); }

void ExportPage::load(const QString& path) {
    // Read for the preview and the status bar's counts.
    MeshRecord mesh;
    KeptFailure failure;
    SilentFeedback quiet;
    const std::string file = pathBytes(path);
    // Only a cancel stops the load. A file that fails to read is still taken as the document, and
    // its failure text goes into readProblem.
    if (host_.runLong(path, quiet, failure, [&](Feedback& fb) { mesh = readGameMesh(file, fb); }) == Ran::cancelled)
        return;
    doc_.replace(std::move(mesh), path);
    doc_.readProblem = failure.text;
    // formatOf goes by the file name. A binary game mesh gives toAms and a text one gives toWms; a
    // name it does not know leaves the previous value.
    if (const MeshFormat* format = formatOf(file)) {
        if (format->role == FormatRole::gameBinary) convertMS_ = ConvertMS::toAms;
        if (format->role == FormatRole::gameText) convertMS_ = ConvertMS::toWms;
    }
    // A name typed into the dialog for no file is not worth offering again.
    if (QFileInfo(path).isFile()) host_.fileOpened(path, *this);
    // pageChanged runs whether or not the file was recorded with the host.
    host_.pageChanged();
}

void ExportPage::cmdBrowse_Click() {
    const QString path = host_.desktop().chooseFile(this, gameMeshFilter());
    if (!path.isEmpty()) open(path);
}

void ExportPage::cmdConvertObj_Click() {
    const QString input = doc_.path;
    // Both outputs sit beside the input, so "a.wms" gives "a.obj" and "a.mtl".
    const QString obj = besideInput(input, ".obj");
    const QString mtl = besideInput(input, ".mtl");
    const std::string file = pathBytes(input);
    const Scale scale = host_.scales().exportScale();
    // The user may stop here if files that would be replaced have changed; nothing has been
    // written yet.
    if (!mayReplaceChanged({obj, mtl})) return;
    // The conversion reads the input file again from disk rather than using doc_.mesh.
    writeFiles(input, {obj, mtl}, [&](Feedback& fb, Replaced replaced) { convertToOBJ(file, scale, fb, replaced); });
}

void ExportPage::cmdConvertGltf_Click() {
    const QString input = doc_.path;
    const QString glb = besideInput(input, ".glb");
    const std::string file = pathBytes(input);
    const Scale scale = host_.scales().exportScale();
    if (!mayReplaceChanged({glb})) return;
    // The glTF export always writes the binary ".glb" form.
    writeFiles(input, {glb},
               [&](Feedback& fb, Replaced replaced) { convertToGLTF(file, scale, fb, GltfForm::binary, replaced); });
}

// The other form of the game mesh chosen last: the caption says which.
void ExportPage::cmdConvertMS_Click() {
    const bool toWms = convertMS_ == ConvertMS::toWms;
    const QString input = doc_.path;
    const QString output = besideInput(input, toWms ? ".wms" : ".ams");
    const std::string file = pathBytes(input);
    if (!mayReplaceChanged({output})) return;
    // Both converters take the same arguments, so one function pointer chosen by toWms picks the
    // direction.
    const auto convert = toWms ? &convertToWMS : &convertToAMS;
    writeFiles(input, {output}, [&](Feedback& fb, Replaced replaced) { convert(file, fb, replaced); });
}

}  // namespace qmc::gui
