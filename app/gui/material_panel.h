// The material panel of the main window: the material list, the frame with
// one box per editable field, the texture name, three colour buttons,
// "Flags..." and "Apply". It edits the materials of the mesh the main
// window gives it (the imported OBJ on "Import Meshes", the opened game mesh
// on "Edit Meshes"); row r of the list is materials[r] of that mesh.
// Edits live in the boxes and on the colour buttons until "Apply", after
// which the boxes show what was stored. Choosing another row asks first
// while they differ from the stored material (settleUnapplied(), which the
// main window calls before its own actions that would drop them); showing
// the other mesh drops them. A number box whose text the number rule does
// not read whole is marked while it is so, and "Apply" says what it stored
// from it (noted()). What reaches the mesh
// ("Apply", and the flags dialog's "Apply", which stores the flag word at
// once) is announced by meshEdited(), so that the main window knows the mesh
// shown has changes that are not saved.
#pragma once

#include <QHash>
#include <QWidget>
#include <array>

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

    // Shows the materials of mesh, on the row last chosen in it (row 0 the
    // first time). Nothing happens when mesh is the one shown.
    void setMesh(MeshRecord& mesh);
    bool isShowing(const MeshRecord& mesh) const { return &mesh == mesh_; }
    // After mesh was loaded anew: its first row is the one to show; at once
    // when it is the mesh shown.
    void meshReplaced(const MeshRecord& mesh);
    // Puts material row into the boxes and onto the colour buttons.
    void showMaterial(int row);

    // Whether the boxes and colour buttons differ from the stored material of
    // the row shown.
    bool hasUnapplied() const;
    // Before an action that would drop such edits: asks whether to apply
    // them and go on (true once they are stored; false when "Apply" refuses
    // them, having said why), drop them and go on (true; the boxes show the
    // stored material again) or stop (false). True at once without edits.
    bool settleUnapplied();

    void setFrameEnabled(bool enabled);
    void setListEnabled(bool enabled);

    frmMatTypes& flagsDialog() { return *flagsDialog_; }

signals:
    // The mesh shown has changed.
    void meshEdited();
    // A line about what "Apply" stored that was not typed as such ("srcBlend:
    // 'abc' is not a number, stored 0"), sent before meshEdited().
    void noted(const QString& line);

private slots:
    void materialList_Click(int row);
    void cmdMatApply_Click();
    void cmdShowFlags_Click();
    void storeFlagWord(const QString& valueText);

private:
    void buildControls();
    // The colour button `which` (ambient, diffuse, specular) clicked.
    void chooseColour(int which);
    void fill(int row);
    // The panel's "Apply" on the current row; true when it stored.
    bool apply();
    // Marks the number box of that field while its text is not read whole.
    void markBox(std::size_t field);
    // What the boxes hold for row when nothing was typed: the stored
    // material as shown and read back.
    MaterialPanelText storedText(int row) const;
    void showColours();
    MaterialPanelText panelText() const;

    MeshRecord* mesh_;
    // The row the boxes show; -1 when none (a mesh without materials).
    int shownRow_ = -1;
    // The row last chosen in the mesh not shown.
    QHash<const MeshRecord*, int> rowOf_;
    Feedback& feedback_;
    Desktop& desktop_;
    frmMatTypes* flagsDialog_ = nullptr;
    bool flagsApplied_ = false;
    // What the colour buttons stand for, exactly: a colour the user leaves
    // alone is applied unchanged, not through the 8 bits its swatch shows.
    std::array<Colour, 3> colours_{};

    QComboBox* materialList_ = nullptr;
    QGroupBox* frameMatProps_ = nullptr;
    QLineEdit* txtName_ = nullptr;
    QPushButton* cmdShowFlags_ = nullptr;
    QLabel* lblFlags_ = nullptr;
    // The box of each field the panel shows as text, by its row in
    // kMaterialFields (nullptr for the others).
    std::array<QWidget*, kMaterialFieldCount> boxes_{};
    std::array<QPushButton*, 3> colourButtons_{};
    QPushButton* cmdMatApply_ = nullptr;
};

}  // namespace qmc::gui
