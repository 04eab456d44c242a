/*
 * Implements the bone editor dialog. buildControls wires the two tabs' lists, boxes and buttons to
 * the click handlers. load fills the bone list from listedBones and numbers the weight lists. Each
 * handler runs a core edit on mesh_ and then mirrors the result in the rows. On the names tab,
 * nameBone_ tracks the bone whose name the box holds, so a change of bone, an add and a close each
 * go through settleUnapplied first. On the weights tab, each entry's core text sits in kEntryRole,
 * and updateControls rebuilds every row's caption from it.
 */
#include "frm_bones.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls.h"
#include "desktop.h"
#include "mesh_text.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/number_parse.h"
#include "operations/bone_edit.h"
#include "program_title.h"
#include "run_reported.h"

namespace qmc::gui {

namespace {

// These indices follow the order of addTab in buildControls: names first, weights second.
constexpr int kBoneNamesTab = 0;
constexpr int kBoneWeightsTab = 1;

// Every list here shows one line of text per row, so uniform item sizes let the view skip
// measuring each row.
QListWidget* list(const char* name) {
    auto* l = new QListWidget;
    l->setObjectName(QString::fromLatin1(name));
    l->setUniformItemSizes(true);
    return l;
}

QLineEdit* box(const char* name) {
    auto* b = new QLineEdit;
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// After "del" no row of the list is current and the boxes keep their text.
void removeRow(QListWidget* list, int row) {
    // Blocked so that the row change never reaches currentRowChanged, which would run the list's
    // click handler and refill the boxes or move nameBone_.
    const QSignalBlocker quiet(list);
    // takeItem hands ownership to the caller, so the item is deleted here.
    delete list->takeItem(row);
    // With the current index cleared as well, the next click on any row changes the current row
    // and so reaches the click handler.
    list->selectionModel()->clearCurrentIndex();
    list->clearSelection();
}

// The entry as the core writes and reads it, "3 0.5".
constexpr int kEntryRole = Qt::UserRole;

// The item's text stays empty here; updateControls writes it from this role with the bone's
// caption, so each caller runs updateControls after adding.
QListWidgetItem* entryItem(const std::string& entry) {
    auto* item = new QListWidgetItem;
    item->setData(kEntryRole, QString::fromStdString(entry));
    return item;
}

std::string entryOf(const QListWidgetItem* item) { return item->data(kEntryRole).toString().toStdString(); }

// What an entry's bone number stands for, in the words of the bone list.
QString boneCaption(const MeshRecord& mesh, std::string_view boneText) {
    // parseInt32 fails on text that is not a whole 32-bit number. For example, "7" with 5 bone
    // names gives "(no such bone)", and "2" whose stored name is empty gives "(deleted bone)".
    const std::optional<int32_t> bone = parseInt32(boneText);
    if (!bone || *bone < 0 || *bone >= mesh.numBoneNames()) return QStringLiteral("(no such bone)");
    const std::string& name = mesh.boneNames[static_cast<std::size_t>(*bone)];
    return name.empty() ? QStringLiteral("(deleted bone)") : QStringLiteral("(%1)").arg(meshText(name));
}

// Only exactly one is singular: 0 gives "0 vertices" and 3 gives "3 vertices".
QString verticesText(std::size_t vertices) {
    return vertices == 1 ? QStringLiteral("1 vertex") : QStringLiteral("%1 vertices").arg(vertices);
}

}  // namespace

// Order matters: buildControls creates the widgets that load fills. The setCurrentRow calls in
// load reach the connected handlers, which set nameBone_ and the entry rows.
frmBones::frmBones(MeshRecord& mesh, Feedback& feedback, Desktop& desktop, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      mesh_(mesh),
      feedback_(feedback),
      desktop_(desktop) {
    keepAltKeysOutOfTextBoxes();
    buildControls();
    load();
}

void frmBones::buildControls() {
    setObjectName(QStringLiteral("frmBones"));
    setWindowTitle(QStringLiteral("  Bone Editor"));
    setModal(true);

    lstBoneNames_ = list("lstBoneNames");
    cmdAdd_ = button("cmdAdd", QStringLiteral("&add"));
    cmdDelete_ = button("cmdDelete", QStringLiteral("&del"));
    txtBoneName_ = box("txtBoneName");
    cmdApply_ = button("cmdApply", QStringLiteral("A&pply"));
    // currentRowChanged rather than a click signal, so keyboard moves and setCurrentRow or
    // setCurrentItem also run the handler; places that must not run it block signals.
    connect(lstBoneNames_, &QListWidget::currentRowChanged, this, &frmBones::lstBoneNames_Click);
    connect(cmdAdd_, &QPushButton::clicked, this, &frmBones::cmdAdd_Click);
    connect(cmdDelete_, &QPushButton::clicked, this, &frmBones::cmdDelete_Click);
    connect(cmdApply_, &QPushButton::clicked, this, &frmBones::cmdApply_Click);
    // Enter renames as Apply does; no button is the dialog's default.
    connect(txtBoneName_, &QLineEdit::returnPressed, this, &frmBones::cmdApply_Click);

    auto* namesTab = new QWidget;
    auto* names = new QVBoxLayout(namesTab);
    auto* nameButtons = new QHBoxLayout;
    nameButtons->addStretch();
    nameButtons->addWidget(cmdAdd_);
    nameButtons->addWidget(cmdDelete_);
    names->addLayout(nameButtons);
    names->addWidget(lstBoneNames_);
    auto* nameEdit = new QHBoxLayout;
    nameEdit->addWidget(txtBoneName_);
    nameEdit->addWidget(cmdApply_);
    names->addLayout(nameEdit);

    lstBoneWeights_ = list("lstBoneWeights");
    // Its rows are only list numbers, so a six-digit sample text sizes it.
    fitWidthTo(lstBoneWeights_, QStringLiteral("000000"));
    lstBoneWeightEntry_ = list("lstBoneWeightEntry");
    // The same mnemonics as on the other tab, which is never shown with this one.
    cmdAddEntry_ = button("cmdAddEntry", QStringLiteral("&add"));
    cmdDelEntry_ = button("cmdDelEntry", QStringLiteral("&del"));
    txtBoneWeightEntry1_ = box("txtBoneWeightEntry1");
    txtBoneWeightEntry2_ = box("txtBoneWeightEntry2");
    cmdApplyWeight_ = button("cmdApplyWeight", QStringLiteral("A&pply"));
    connect(lstBoneWeights_, &QListWidget::currentRowChanged, this, &frmBones::lstBoneWeights_Click);
    connect(lstBoneWeightEntry_, &QListWidget::currentRowChanged, this, &frmBones::lstBoneWeightEntry_Click);
    connect(cmdAddEntry_, &QPushButton::clicked, this, &frmBones::cmdAddEntry_Click);
    connect(cmdDelEntry_, &QPushButton::clicked, this, &frmBones::cmdDelEntry_Click);
    connect(cmdApplyWeight_, &QPushButton::clicked, this, &frmBones::cmdApplyWeight_Click);

    auto* weightsTab = new QWidget;
    auto* weights = new QHBoxLayout(weightsTab);
    weights->addWidget(lstBoneWeights_);
    auto* entries = new QVBoxLayout;
    auto* entryButtons = new QHBoxLayout;
    entryButtons->addStretch();
    entryButtons->addWidget(cmdAddEntry_);
    entryButtons->addWidget(cmdDelEntry_);
    entries->addLayout(entryButtons);
    entries->addWidget(lstBoneWeightEntry_);
    auto* entryEdit = new QHBoxLayout;
    entryEdit->addWidget(txtBoneWeightEntry1_);
    entryEdit->addWidget(txtBoneWeightEntry2_);
    entries->addLayout(entryEdit);
    auto* entryApply = new QHBoxLayout;
    entryApply->addStretch();
    entryApply->addWidget(cmdApplyWeight_);
    entries->addLayout(entryApply);
    weights->addLayout(entries);

    SSTab1_ = new QTabWidget;
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    SSTab1_->addTab(namesTab, QStringLiteral("Bone Names"));
    SSTab1_->addTab(weightsTab, QStringLiteral("Bone Weights"));
    // Both captions stay whole: the dialog is made wide enough instead.
    SSTab1_->tabBar()->setUsesScrollButtons(false);
    SSTab1_->tabBar()->setElideMode(Qt::ElideNone);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1_);
    // At least as large as before; larger when the font asks for it.
    resize(sizeHint().expandedTo(QSize(360, 420)));
}

// Each row stores its bone's number in Qt::UserRole. listedBones decides which numbers get rows,
// so a row index and a bone number can differ.
void frmBones::load() {
    for (const int32_t bone : listedBones(mesh_)) {
        auto* item = new QListWidgetItem(meshText(mesh_.boneNames[static_cast<std::size_t>(bone)]), lstBoneNames_);
        item->setData(Qt::UserRole, bone);
    }
    // This runs lstBoneNames_Click, which fills the name box and sets nameBone_; with no bones,
    // nameBone_ stays -1.
    if (lstBoneNames_->count() > 0) lstBoneNames_->setCurrentRow(0);

    // The tab cannot be opened, and its buttons stay disabled because no list is ever chosen.
    if (mesh_.numBoneWeights() <= 0) {
        SSTab1_->setTabEnabled(kBoneWeightsTab, false);
    } else {
        QStringList rows;
        rows.reserve(mesh_.numBoneWeights());
        // The captions count from 1 while the row passed to the core counts from 0: row 0 shows
        // "1".
        for (int32_t i = 1; i <= mesh_.numBoneWeights(); ++i) rows << QString::number(i);
        lstBoneWeights_->addItems(rows);
        // This runs lstBoneWeights_Click(0), which fills the entries and sets weightListChosen_.
        lstBoneWeights_->setCurrentRow(0);
    }
    SSTab1_->setCurrentIndex(kBoneNamesTab);
    updateControls();
}

// The weight buttons follow the two flags, which never reset, not the current rows.
void frmBones::updateControls() {
    cmdAddEntry_->setEnabled(weightListChosen_);
    cmdDelEntry_->setEnabled(weightListChosen_);
    cmdApplyWeight_->setEnabled(weightEntryChosen_);
    // The names follow the bones as they are renamed, added and deleted.
    for (int r = 0; r < lstBoneWeightEntry_->count(); ++r) {
        QListWidgetItem* item = lstBoneWeightEntry_->item(r);
        const std::string entry = entryOf(item);
        // The bone field is weightEntryBoxes(entry).first; for example, "3 0.5" with bone 3 named
        // Arm shows "3 0.5  (Arm)".
        item->setText(QString::fromStdString(entry) + QStringLiteral("  ") +
                      boneCaption(mesh_, weightEntryBoxes(entry).first));
    }
}

int32_t frmBones::selectedBone() const {
    const QListWidgetItem* item = lstBoneNames_->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : -1;
}

// A linear scan over the stored numbers. A bone with no row, such as a deleted one, gives nullptr,
// which hasUnapplied, applyName and selectBoneRow each treat as their nothing-to-do case.
QListWidgetItem* frmBones::rowOfBone(int32_t bone) const {
    for (int r = 0; r < lstBoneNames_->count(); ++r)
        if (lstBoneNames_->item(r)->data(Qt::UserRole).toInt() == bone) return lstBoneNames_->item(r);
    return nullptr;
}

bool frmBones::hasUnapplied() const {
    // A bone deleted meanwhile has no name left to apply.
    if (!rowOfBone(nameBone_)) return false;
    // The box text goes through meshBytes first, so the comparison is against the stored bytes
    // rather than the displayed text.
    return meshBytes(txtBoneName_->text()) != mesh_.boneNames[static_cast<std::size_t>(nameBone_)];
}

bool frmBones::settleUnapplied() {
    if (!hasUnapplied()) return true;
    // The stored name, not the typed one, is quoted in the question and restored on discard.
    const QString name = meshText(mesh_.boneNames[static_cast<std::size_t>(nameBone_)]);
    const QString question = QStringLiteral("Bone '%1' has a name that is not applied.").arg(name);
    switch (desktop_.askUnapplied(this, programTitle(), question)) {
    case Desktop::Unapplied::apply:
        // applyName returns false when renameBone refuses the name, and the caller then stops as
        // it would on cancel.
        return applyName(nameBone_);
    case Desktop::Unapplied::discard:
        txtBoneName_->setText(name);
        return true;
    case Desktop::Unapplied::cancel:
        break;
    }
    return false;
}

void frmBones::reject() {
    if (settleUnapplied()) QDialog::reject();
}

void frmBones::lstBoneNames_Click(int row) {
    const int32_t chosen = selectedBone();
    // Only a change of bone asks; returning to the same bone, as after the blocked revert below,
    // goes straight on.
    if (chosen != nameBone_ && !settleUnapplied()) {
        // Back to the bone whose name is typed.
        const QSignalBlocker quiet(lstBoneNames_);
        lstBoneNames_->setCurrentItem(rowOfBone(nameBone_));
        return;
    }
    // row is -1 when no row is current; the box then keeps its text while nameBone_ becomes -1.
    if (row >= 0) txtBoneName_->setText(lstBoneNames_->item(row)->text());
    nameBone_ = chosen;
    emit boneSelected(chosen);
}

// setCurrentItem emits currentRowChanged, so lstBoneNames_Click updates the box, nameBone_ and
// boneSelected. After a delete, nameBone_ still names the removed bone, whose row is gone, so
// settleUnapplied asks nothing there.
void frmBones::selectBoneRow(int32_t bone) {
    if (QListWidgetItem* item = rowOfBone(bone)) {
        lstBoneNames_->setCurrentItem(item);
        return;
    }
    // No row: neither the name box nor the preview may go on showing a bone
    // that is gone.
    txtBoneName_->clear();
    nameBone_ = -1;
    emit boneSelected(-1);
}

// The question is built on the stack and run through desktop_.runModal, so its widgets live only
// for this call; the combo items carry bone numbers.
int32_t frmBones::askHeir(int32_t bone, std::size_t vertices) {
    QDialog question(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    question.setObjectName(QStringLiteral("frmDeleteBone"));
    question.setWindowTitle(programTitle());
    auto* text = new QLabel(QStringLiteral("The bone \"%1\" has weights on %2.\nDelete it and move them to this bone?")
                                .arg(lstBoneNames_->currentItem()->text(), verticesText(vertices)));
    // Plain text, so that a bone name is never read as markup.
    text->setTextFormat(Qt::PlainText);
    auto* heirs = new QComboBox;
    heirs->setObjectName(QStringLiteral("cboHeir"));
    for (const int32_t b : listedBones(mesh_))
        if (b != bone) heirs->addItem(meshText(mesh_.boneNames[static_cast<std::size_t>(b)]), b);
    // If defaultHeir's bone has no item, findData gives -1 and nothing is chosen; the check below
    // then treats Yes like No.
    heirs->setCurrentIndex(heirs->findData(defaultHeir(mesh_, bone)));
    // Neither button is pressed by a stray Enter; Esc answers No.
    QPushButton* yes = button("cmdYes", QStringLiteral("&Yes"));
    QPushButton* no = button("cmdNo", QStringLiteral("&No"));
    connect(yes, &QPushButton::clicked, &question, &QDialog::accept);
    connect(no, &QPushButton::clicked, &question, &QDialog::reject);
    auto* layout = new QVBoxLayout(&question);
    layout->addWidget(text);
    layout->addWidget(heirs);
    auto* answers = new QHBoxLayout;
    answers->addStretch();
    answers->addWidget(yes);
    answers->addWidget(no);
    layout->addLayout(answers);
    heirs->setFocus();
    desktop_.runModal(question);
    // Closing through the title bar also rejects, giving -1.
    if (question.result() != QDialog::Accepted || heirs->currentIndex() < 0) return -1;
    return heirs->currentData().toInt();
}

void frmBones::cmdAdd_Click() {
    // The new bone's row is selected, which would drop a name typed.
    if (!settleUnapplied()) return;
    // addBone returns the new bone's number, which is used both to read its default name and as
    // the row's data.
    const int32_t bone = addBone(mesh_);
    auto* item = new QListWidgetItem(meshText(mesh_.boneNames[static_cast<std::size_t>(bone)]), lstBoneNames_);
    item->setData(Qt::UserRole, bone);
    // This runs lstBoneNames_Click, which loads the name box and emits boneSelected; after the
    // settle above, its own check passes at once.
    lstBoneNames_->setCurrentItem(item);
    // Refreshes the entry captions, since an entry naming this number may now show a bone.
    updateControls();
    emit meshEdited();
}

void frmBones::cmdDelete_Click() {
    const int32_t bone = selectedBone();
    if (bone < 0) return;
    // Weights never stay behind naming a bone that is gone: another bone
    // takes them over, and without one the bone stays.
    int32_t heir = -1;
    // A count of 0 skips the question, and heir stays -1.
    if (const std::size_t vertices = verticesWeightedTo(mesh_, bone); vertices > 0) {
        if (defaultHeir(mesh_, bone) < 0) {
            desktop_.showMessage(this, programTitle(),
                                 QStringLiteral("The bone \"%1\" has weights on %2 and is the last bone, so it "
                                                "cannot be deleted: no other bone could take its weights over.")
                                     .arg(lstBoneNames_->currentItem()->text(), verticesText(vertices)),
                                 MessageIcon::error);
            return;
        }
        heir = askHeir(bone, vertices);
        if (heir < 0) return;
    }
    // moved is empty when the core refuses; the rows, the signals and the selection then stay
    // untouched.
    const std::optional<std::size_t> moved = deleteBoneMovingWeights(mesh_, bone, heir);
    if (!moved) return;
    // The row goes without signals, so nameBone_ still names the deleted bone until selectBoneRow
    // below.
    removeRow(lstBoneNames_, lstBoneNames_->currentRow());
    // The entries shown are those of the mesh again.
    if (*moved > 0) lstBoneWeights_Click(lstBoneWeights_->currentRow());
    updateControls();
    emit meshEdited();
    // With heir -1 this clears the box and emits boneSelected(-1); otherwise the heir's row
    // becomes current.
    selectBoneRow(heir);
}

// With no row selected, -1 has no row and applyName does nothing.
void frmBones::cmdApply_Click() { applyName(selectedBone()); }

// The row is checked first, so a bone without a row is never renamed. If renameBone refuses, the
// row keeps its text and false goes back to settleUnapplied.
bool frmBones::applyName(int32_t bone) {
    QListWidgetItem* item = rowOfBone(bone);
    if (!item || !renameBone(mesh_, bone, meshBytes(txtBoneName_->text()))) return false;
    // The row shows the name read back from the mesh, not the box text.
    item->setText(meshText(mesh_.boneNames[static_cast<std::size_t>(bone)]));
    updateControls();
    emit meshEdited();
    return true;
}

// Refills the entry rows from the core; cmdDelete_Click also calls it to reload after weights
// moved. The current entry row is lost, but weightEntryChosen_ stays set.
void frmBones::lstBoneWeights_Click(int row) {
    if (row < 0) return;
    lstBoneWeightEntry_->clear();
    for (const std::string& entry : weightEntryRows(mesh_, row)) lstBoneWeightEntry_->addItem(entryItem(entry));
    weightListChosen_ = true;
    updateControls();
}

void frmBones::lstBoneWeightEntry_Click(int row) {
    if (row < 0) return;
    // Splits the stored text into its two fields, for example "3 0.5" into "3" and "0.5".
    const auto [bone, weight] = weightEntryBoxes(entryOf(lstBoneWeightEntry_->item(row)));
    txtBoneWeightEntry1_->setText(QString::fromStdString(bone));
    txtBoneWeightEntry2_->setText(QString::fromStdString(weight));
    weightEntryChosen_ = true;
    updateControls();
}

void frmBones::cmdAddEntry_Click() {
    // currentRow is -1 when no list is current, and it is passed to addWeightEntry as is.
    if (!addWeightEntry(mesh_, lstBoneWeights_->currentRow())) return;
    lstBoneWeightEntry_->addItem(entryItem(weightEntryRow({})));
    // Selecting the new row loads its fields into the boxes and enables Apply.
    lstBoneWeightEntry_->setCurrentRow(lstBoneWeightEntry_->count() - 1);
    updateControls();
    emit meshEdited();
}

// The core rebuilds the whole list from the rows left, so the rows are the source of the remaining
// entries.
void frmBones::cmdDelEntry_Click() {
    const int list = lstBoneWeights_->currentRow();
    const int entry = lstBoneWeightEntry_->currentRow();
    if (list < 0 || entry < 0) return;
    std::vector<std::string> rowsLeft;
    for (int r = 0; r < lstBoneWeightEntry_->count(); ++r)
        if (r != entry) rowsLeft.push_back(entryOf(lstBoneWeightEntry_->item(r)));
    bool rebuilt = false;
    // A failure is reported through feedback_; a false result from rebuildWeightEntries also
    // leaves the row in place.
    if (!runReported(feedback_, {}, [&] { rebuilt = rebuildWeightEntries(mesh_, list, rowsLeft); }) || !rebuilt) return;
    // removeRow blocks signals, so the boxes keep the deleted entry's text.
    removeRow(lstBoneWeightEntry_, entry);
    emit meshEdited();
}

void frmBones::cmdApplyWeight_Click() {
    const int entry = lstBoneWeightEntry_->currentRow();
    std::optional<BoneWeight> stored;
    // The boxes go to the core as raw text; it returns the stored value, or nothing when it
    // refuses.
    const auto apply = [&] {
        stored =
            applyWeightEntry(mesh_, lstBoneWeights_->currentRow(), entry, txtBoneWeightEntry1_->text().toStdString(),
                             txtBoneWeightEntry2_->text().toStdString());
    };
    if (!runReported(feedback_, {}, apply) || !stored) return;
    // The row is rewritten from the stored value, so it shows the core's form of what was typed,
    // and updateControls then redraws its caption.
    lstBoneWeightEntry_->item(entry)->setData(kEntryRole, QString::fromStdString(weightEntryRow(*stored)));
    updateControls();
    emit meshEdited();
}

}  // namespace qmc::gui
