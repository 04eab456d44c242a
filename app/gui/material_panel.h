// The material panel of the main window: the material list, the frame with
// one box per editable field, "Flags..." and "Apply". It edits the materials
// of the main window's currentMesh; row r of the list is materials[r].
// Edits live in the boxes until "Apply"; choosing another row drops them.
#pragma once

#include <QWidget>

#include "operations/material_edit.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qmc {
class Feedback;
struct MeshRecord;
}  // namespace qmc

namespace qmc::gui {

class Desktop;
class frmMatTypes;

class MaterialPanel final : public QWidget {
    Q_OBJECT

public:
    MaterialPanel(MeshRecord& mesh, Feedback& feedback, Desktop& desktop, QWidget* parent = nullptr);

    // After "Load OBJ File": the list holds every material's name; the first
    // row is selected and shown. The list is usable only when there is one.
    void fill();
    // Puts material row into the boxes.
    void showMaterial(int row);

    void setFrameEnabled(bool enabled);
    void setListEnabled(bool enabled);

    frmMatTypes& flagsDialog() { return *flagsDialog_; }

private slots:
    void materialList_Click(int row);
    void cmdMatApply_Click();
    void cmdShowFlags_Click();
    void storeFlagWord(const QString& valueText);

private:
    void buildControls();
    MaterialPanelText panelText() const;

    MeshRecord& mesh_;
    Feedback& feedback_;
    Desktop& desktop_;
    frmMatTypes* flagsDialog_ = nullptr;
    bool flagsApplied_ = false;

    QComboBox* materialList_ = nullptr;
    QGroupBox* frameMatProps_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QPushButton* cmdShowFlags_ = nullptr;
    QLabel* lblFlags_ = nullptr;
    QLineEdit* txtSrcBlend_ = nullptr;
    QLineEdit* txtDstBlend_ = nullptr;
    QLineEdit* txtPower_ = nullptr;
    QLineEdit* uOffset_ = nullptr;
    QLineEdit* vOffset_ = nullptr;
    QLineEdit* uRepeat_ = nullptr;
    QLineEdit* vRepeat_ = nullptr;
    QPushButton* cmdMatApply_ = nullptr;
};

}  // namespace qmc::gui
