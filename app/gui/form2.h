// Form2, the scaling options: the export and import percentages as the texts
// of two boxes. Modeless; the operations read the boxes as they stand, and
// only "Apply" stores them (in the store the command line reads too).
#pragma once

#include <QDialog>

#include "model/scale.h"

class QLineEdit;
class QPushButton;

namespace qmc::gui {

class Form2 final : public QDialog {
    Q_OBJECT

public:
    // Reads both percentages from the settings store; stays hidden.
    explicit Form2(QWidget* parent = nullptr);

    // The export percentage ("Converting to OBJ") and the import percentage
    // ("Converting OBJ to AMS"), exactly as typed.
    QString scaleToObj() const;
    QString scaleFromObj() const;
    // The same, read as the operations take them.
    Scale exportScale() const;
    Scale importScale() const;

signals:
    // A box's text changed (typed, not yet applied).
    void scalesEdited();

private slots:
    void Command1_Click();

private:
    void buildControls();

    QLineEdit* txtScaleToObj_ = nullptr;
    QLineEdit* txtScaleFromObj_ = nullptr;
    QPushButton* Command1_ = nullptr;
};

}  // namespace qmc::gui
