// frmBones, the bone editor: bone names on the first tab, per-vertex weight
// entries on the second. Built anew from the mesh each time it is opened;
// every button writes into the mesh at once, and there is no cancel.
//
// The rows of lstBoneNames carry their bone's number (Qt::UserRole), since a
// deleted bone keeps its number but loses its row. The rows of
// lstBoneWeightEntry are the working copy of the selected list's entries:
// each carries the entry as the core writes it ("3 0.5", Qt::UserRole) and
// shows it with the bone's name beside; "del" rebuilds the entries from the
// rows left. A button whose list has no current row changes nothing; one
// that changes the mesh says so through meshEdited(), so that the main
// window knows it has changes not saved. Deleting a bone that weights still
// name asks first which bone takes them over; the last bone keeps them and
// stays. After a delete the heir's row is selected (none without weights),
// and the name box and the preview follow.
//
// A name typed but not applied is never dropped silently: choosing another
// bone, adding one or closing the editor asks first (settleUnapplied()).
#pragma once

#include <QDialog>
#include <cstddef>
#include <cstdint>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace qmc {
class Feedback;
struct MeshRecord;
}  // namespace qmc

namespace qmc::gui {

class Desktop;

class frmBones final : public QDialog {
    Q_OBJECT

public:
    // feedback reports a number out of range; desktop asks before a bone
    // with weights is deleted.
    frmBones(MeshRecord& mesh, Feedback& feedback, Desktop& desktop, QWidget* parent = nullptr);

    // The number of the bone whose row is selected; -1 when none is.
    int32_t selectedBone() const;

    // Whether the name box differs from the name of the bone it shows.
    bool hasUnapplied() const;
    // Before an action that would drop such a name: asks whether to apply
    // it and go on, drop it and go on (both true) or stop (false). True at
    // once without one.
    bool settleUnapplied();

public slots:
    // Esc and the close box: the editor stays open when the user cancels
    // the question about a name not applied.
    void reject() override;

signals:
    void meshEdited();
    // Another row of lstBoneNames was selected (the main window's preview
    // shows that bone's weights while the editor is open).
    void boneSelected(int32_t bone);

private slots:
    void lstBoneNames_Click(int row);
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdApply_Click();
    void lstBoneWeights_Click(int row);
    void lstBoneWeightEntry_Click(int row);
    void cmdAddEntry_Click();
    void cmdDelEntry_Click();
    void cmdApplyWeight_Click();

private:
    void buildControls();
    void load();
    void updateControls();
    // The row of the bone becomes the selected one; with no such row none is,
    // and the name box is emptied.
    void selectBoneRow(int32_t bone);
    // The question before a bone with weights is deleted: the bone chosen to
    // take them over, or -1 for No.
    int32_t askHeir(int32_t bone, std::size_t vertices);
    QListWidgetItem* rowOfBone(int32_t bone) const;
    // The name box becomes the name of bone; true when it was stored.
    bool applyName(int32_t bone);

    MeshRecord& mesh_;
    Feedback& feedback_;
    Desktop& desktop_;
    // Set by the first selection in their list; they stay set.
    bool weightListChosen_ = false;
    bool weightEntryChosen_ = false;
    // The bone whose name the name box shows; -1 for none.
    int32_t nameBone_ = -1;

    QTabWidget* SSTab1_ = nullptr;
    QListWidget* lstBoneNames_ = nullptr;
    QPushButton* cmdAdd_ = nullptr;
    QPushButton* cmdDelete_ = nullptr;
    QLineEdit* txtBoneName_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
    QListWidget* lstBoneWeights_ = nullptr;
    QListWidget* lstBoneWeightEntry_ = nullptr;
    QPushButton* cmdAddEntry_ = nullptr;
    QPushButton* cmdDelEntry_ = nullptr;
    QLineEdit* txtBoneWeightEntry1_ = nullptr;
    QLineEdit* txtBoneWeightEntry2_ = nullptr;
    QPushButton* cmdApplyWeight_ = nullptr;
};

}  // namespace qmc::gui
