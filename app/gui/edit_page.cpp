// The "Edit Meshes" tab (edit_page.h).
#include "edit_page.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls.h"
#include "desktop.h"
#include "formats/format_table.h"
#include "mesh_text.h"
#include "operations/export_operations.h"
#include "operations/mesh_check.h"
#include "operations/mesh_edit.h"
#include "program_title.h"
#include "session_files.h"

namespace qmc::gui {

// The controls get the object names the tests look for. The path box is disabled: it only shows
// the open file's path, which updateControls fills in.
EditPage::EditPage(PageHost& host) : MeshPage(host, QStringLiteral("edit")) {
    cmdBrowseEdit_ = button("cmdBrowseEdit", QStringLiteral("&browse"));
    txtInputFileEdit_ = new QLineEdit;
    txtInputFileEdit_->setObjectName(QStringLiteral("txtInputFileEdit"));
    txtInputFileEdit_->setEnabled(false);
    cmdEditBonesEdit_ = button("cmdEditBonesEdit", QStringLiteral("&Edit Bones"));
    cmdSaveEdit_ = button("cmdSaveEdit", QStringLiteral("Sa&ve"));
    connect(cmdBrowseEdit_, &QPushButton::clicked, this, &EditPage::cmdBrowseEdit_Click);
    connect(cmdEditBonesEdit_, &QPushButton::clicked, this, &EditPage::cmdEditBonesEdit_Click);
    connect(cmdSaveEdit_, &QPushButton::clicked, this, &EditPage::cmdSaveEdit_Click);

    auto* layout = new QVBoxLayout(this);
    auto* chooseRow = new QHBoxLayout;
    chooseRow->addWidget(new QLabel(QStringLiteral("Select Mesh file to edit:")));
    chooseRow->addStretch();
    chooseRow->addWidget(cmdBrowseEdit_);
    layout->addLayout(chooseRow);
    layout->addWidget(txtInputFileEdit_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdEditBonesEdit_);
    buttons->addWidget(cmdSaveEdit_);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
}

QAbstractButton* EditPage::openButton() const { return cmdBrowseEdit_; }

QAbstractButton* EditPage::saveButton() const { return cmdSaveEdit_; }

void EditPage::updateControls() {
    txtInputFileEdit_->setText(doc_.path);
    // Edit Bones and Save stay disabled until a mesh is open.
    cmdEditBonesEdit_->setEnabled(doc_.isOpen());
    cmdSaveEdit_->setEnabled(doc_.isOpen());
}

QString EditPage::changesText() const { return doc_.unsavedText(QStringLiteral("opened")); }

bool EditPage::opens(const QString& path) const { return looksLikeGameMesh(path); }

// Leaving the current mesh for the file at path is decided by mayDropFor under the action name
// "Open".
bool EditPage::mayOpen(const QString& path) { return mayDropFor(path, QStringLiteral("Open")); }

void EditPage::load(const QString& path) {
    // Read into a mesh of its own first: a file that cannot be read leaves
    // the one being edited as it was.
    MeshRecord opened;
    const std::string file = pathBytes(path);
    // When run reports false, the page returns before doc_ or the host is touched.
    if (!run(path, [&](Feedback& fb) { opened = readGameMesh(file, fb); })) return;
    // From here on opened has been moved from, so the check below reads doc_.mesh. The host learns
    // of the file first, then the findings go to the debug output, then the replaced mesh is
    // handed on.
    doc_.replace(std::move(opened), path);
    host_.fileOpened(path, *this);
    host_.feedback().debugLine(findingSummary(checkMesh(doc_.mesh)));
    host_.meshReplaced(doc_);
}

void EditPage::cmdBrowseEdit_Click() {
    const QString path = host_.desktop().chooseFile(this, gameMeshFilter());
    // An empty path means the dialog was cancelled, so nothing opens.
    if (!path.isEmpty()) open(path);
}

void EditPage::cmdEditBonesEdit_Click() { host_.editBones(doc_); }

// The text form beside the opened file: an ".ams" is saved over itself, a
// ".wms" gets an ".ams" of the same name.
QString EditPage::savePath() const {
    // Example: "x.ams" is saved over itself, while "x.wms" is saved to "x.ams" beside it, through
    // besideInput.
    if (namesFormat(pathBytes(doc_.path), FileFormat::ams)) return doc_.path;
    return besideInput(doc_.path, ".ams");
}

void EditPage::cmdSaveEdit_Click() {
    // Edits not yet applied are settled first, so the save either includes them or stops.
    if (!host_.settleUnapplied()) return;
    const QString target = savePath();
    // An existing target is replaced only after a Yes from the user; ask makes No the default.
    if (QFileInfo::exists(target) && !host_.desktop().ask(this, programTitle(), replaceQuestion(target))) return;
    const std::string file = pathBytes(target);
    const MeshRecord& mesh = doc_.mesh;
    // doc_ is marked saved only when writeFiles reports success.
    if (writeFiles(target, {target},
                   [&](Feedback& fb, Replaced replaced) { saveWithBackup(file, mesh, fb, replaced); }))
        doc_.saved();
}

}  // namespace qmc::gui
