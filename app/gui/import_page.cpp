// The "Import Meshes" tab (import_page.h).
#include "import_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "controls.h"
#include "desktop.h"
#include "form2.h"
#include "formats/format_table.h"
#include "mesh_text.h"
#include "operations/import_operations.h"
#include "operations/mesh_check.h"
#include "operations/mesh_import.h"
#include "session_files.h"

namespace qmc::gui {

namespace {

// The words the questions use for what the mesh has that is not saved.
const QString kImportedBones = QStringLiteral("imported bones");
const QString kImportedRadiosity = QStringLiteral("imported radiosity");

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

}  // namespace

ImportPage::ImportPage(PageHost& host) : MeshPage(host, QStringLiteral("import")) {
    // The mnemonics differ from those of the material panel below and of the
    // menu; each tab's buttons are on the screen alone, so only they and
    // those need to differ.
    cmdLoadObj_ = button("cmdLoadObj", QStringLiteral("&Load OBJ File"));
    cmdLoadBones_ = button("cmdLoadBones", QStringLiteral("Import &Bones"));
    cmdEditBones_ = button("cmdEditBones", QStringLiteral("&Edit Bones"));
    cmdSaveToAMS_ = button("cmdSaveToAMS", QStringLiteral("&Convert"));
    cmdImportRadiosity_ = button("cmdImportRadiosity", QStringLiteral("Import &Radiosity"));
    lblStatus_ = new QLabel;
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblFilename_ = new QLabel;
    lblFilename_->setObjectName(QStringLiteral("lblFilename"));
    lblFilename_->setVisible(false);
    connect(cmdLoadObj_, &QPushButton::clicked, this, &ImportPage::cmdLoadObj_Click);
    connect(cmdLoadBones_, &QPushButton::clicked, this, &ImportPage::cmdLoadBones_Click);
    connect(cmdEditBones_, &QPushButton::clicked, this, &ImportPage::cmdEditBones_Click);
    connect(cmdSaveToAMS_, &QPushButton::clicked, this, &ImportPage::cmdSaveToAMS_Click);
    connect(cmdImportRadiosity_, &QPushButton::clicked, this, &ImportPage::cmdImportRadiosity_Click);

    auto* grid = new QGridLayout(this);
    grid->addWidget(cmdLoadObj_, 0, 0);
    grid->addWidget(cmdLoadBones_, 0, 1);
    grid->addWidget(cmdEditBones_, 0, 2);
    grid->addWidget(cmdSaveToAMS_, 1, 0);
    grid->addWidget(cmdImportRadiosity_, 1, 1);
    grid->addWidget(lblStatus_, 2, 0);
    grid->addWidget(lblFilename_, 2, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
}

QAbstractButton* ImportPage::openButton() const { return cmdLoadObj_; }

void ImportPage::updateControls() {
    const bool meshLoaded = doc_.isOpen();
    lblFilename_->setText(doc_.path);
    cmdSaveToAMS_->setEnabled(meshLoaded);
    cmdLoadBones_->setEnabled(meshLoaded);
    cmdImportRadiosity_->setEnabled(meshLoaded);
    // Follows the mesh, not the buttons pressed: a mesh loaded again has no
    // bones, whatever was imported into the one before.
    cmdEditBones_->setEnabled(meshLoaded && doc_.mesh.numBoneNames() > 0);
}

float ImportPage::previewScale() const {
    // The mesh as "Convert" would scale it.
    const Scale scale = host_.scales().importScale();
    if (scale.leavesPositions()) return 1.0f;
    // "Convert" refuses a percentage too large for a number: shown unscaled.
    return std::isfinite(scale.factor()) ? scale.factor() : 1.0f;
}

QString ImportPage::changesText() const { return doc_.unsavedText(QStringLiteral("loaded")); }

bool ImportPage::opens(const QString& path) const { return looksLikeObj(path); }

bool ImportPage::mayOpen(const QString& path) { return mayDropFor(path, QStringLiteral("Load")); }

void ImportPage::load(const QString& path) {
    const QString status = lblStatus_->text();
    lblStatus_->setText(QStringLiteral("Loading..."));
    lblStatus_->repaint();
    MeshRecord loaded;
    TextureImages textures;
    Feedback& window = host_.feedback();
    KeptMessages kept(window);
    const std::string file = pathBytes(path);
    // Only an OBJ file's messages are about its libraries.
    const bool obj = namesFormat(file, FileFormat::obj);
    if (host_.runLong(path, obj ? static_cast<Feedback&>(kept) : window, window,
                      [&](Feedback& fb) { loadMeshFile(file, loaded, fb, {}, &textures); }) != Ran::completed) {
        lblStatus_->setText(status);
        return;
    }
    doc_.replace(std::move(loaded), path, std::move(textures));
    window.debugLine(findingSummary(checkMesh(doc_.mesh)));
    for (const QString& problem : kept.texts) leaveNote(QStringLiteral("Material library not read: ") + problem);
    // A library that is not there at all the loader passes over in silence.
    if (kept.texts.isEmpty() && !doc_.hasMaterials() && obj)
        leaveNote(QStringLiteral("No materials: ") + path +
                  QStringLiteral(" names no material library, or only ones that are not there"));
    lblStatus_->setText(QStringLiteral("Loaded!"));
    host_.fileOpened(path, *this);
    host_.meshReplaced(doc_);
}

void ImportPage::cmdLoadObj_Click() {
    const QString path = host_.desktop().chooseFile(this, objFilter());
    if (!path.isEmpty()) open(path);
}

void ImportPage::cmdLoadBones_Click() {
    const QString path = host_.desktop().chooseFile(this, sourceMeshFilter());
    if (path.isEmpty()) return;
    MeshRecord& mesh = doc_.mesh;
    const std::vector<std::string> bonesBefore = mesh.boneNames;
    bool imported = false;
    const std::string file = pathBytes(path);
    const Scale scale = host_.scales().importScale();
    std::vector<std::uint8_t>& calculated = doc_.calculatedWeights;
    run(path, [&](Feedback& fb) { imported = importBones(file, mesh, scale, fb, calculated); });
    // The bones are in the mesh before the operation's last message, so a
    // failure there still leaves them to be saved.
    if (imported || mesh.boneNames != bonesBefore) doc_.noteChange(kImportedBones);
    host_.pageChanged();
}

void ImportPage::cmdEditBones_Click() { host_.editBones(doc_); }

void ImportPage::cmdSaveToAMS_Click() {
    if (!host_.settleUnapplied()) return;
    const QString obj = doc_.path;
    // Where saveAsAMS writes (none for a name without an extension, which
    // it refuses).
    const QString ams = besideInput(obj, ".ams");
    const std::string file = pathBytes(obj);
    const Scale scale = host_.scales().importScale();
    if (!mayReplaceChanged({ams})) return;
    const MeshRecord& mesh = doc_.mesh;
    const TextureImages& textures = doc_.textures;
    if (writeFiles(obj, {ams},
                   [&](Feedback& fb, Replaced replaced) { saveAsAMS(mesh, file, scale, fb, {}, replaced, textures); }))
        doc_.saved();
}

void ImportPage::cmdImportRadiosity_Click() {
    const QString path = host_.desktop().chooseFile(this, sourceMeshFilter());
    if (path.isEmpty()) return;
    bool imported = false;
    const std::string file = pathBytes(path);
    MeshRecord& mesh = doc_.mesh;
    run(path, [&](Feedback& fb) { imported = importRadiosity(file, mesh, fb); });
    if (imported) {
        doc_.noteChange(kImportedRadiosity);
        leaveNote(QStringLiteral("UV set 2 (radiosity) imported from ") + path);
    }
    host_.pageChanged();
}

}  // namespace qmc::gui
