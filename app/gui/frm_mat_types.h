// frmMatTypes, the material flags dialog: the flag word of one material as
// 30 named check boxes. Kept (hidden) for the whole run by the material
// panel, so its boxes keep their states between openings.
//
// Order matters here: the panel puts the flag word into the value box
// (setValueText) and shows the dialog; showing it sets the boxes from that
// number, and a box that changes state recalculates the value box, as a click
// would. "Apply" hands the value box to the panel (flagsApplied), which
// stores it at once, and hides the dialog.
#pragma once

#include <QDialog>
#include <array>

#include "operations/material_edit.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qmc {
class Feedback;
}

namespace qmc::gui {

class frmMatTypes final : public QDialog {
    Q_OBJECT

public:
    // feedback shows the message of a flag word too large for the boxes.
    explicit frmMatTypes(Feedback& feedback, QWidget* parent = nullptr);

    void setValueText(const QString& text);
    QString valueText() const;
    // The name for the caption (the panel's name box, applied or not).
    void setMaterialName(const QString& name) { materialName_ = name; }

    // Computes the flag word from the boxes into the value box.
    void reCalcFlags();

signals:
    void flagsApplied(const QString& valueText);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void cmdApply_Click();

private:
    void buildControls();
    void activate();

    Feedback& feedback_;
    QString materialName_;
    std::array<QCheckBox*, kMaterialFlagCount> chkFlags_{};
    QLineEdit* Text1_ = nullptr;
    QPushButton* cmdApply_ = nullptr;
};

}  // namespace qmc::gui
