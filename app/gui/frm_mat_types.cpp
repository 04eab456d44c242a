/*
 * Implements the material flags dialog: one check box per kMaterialFlags entry, placed by that
 * entry's row and column, a disabled value box and Apply. Showing the dialog parses the value box
 * into box states. Each toggle recomputes the value box from all the boxes. Apply emits that text
 * and hides the dialog, so the same instance is reused.
 */
#include "frm_mat_types.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls.h"
#include "model/feedback.h"
#include "model/number_parse.h"
#include "model/number_text.h"

namespace qmc::gui {

frmMatTypes::frmMatTypes(Feedback& feedback, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      feedback_(feedback) {
    keepAltKeysOutOfTextBoxes();
    buildControls();
}

void frmMatTypes::buildControls() {
    setObjectName(QStringLiteral("frmMatTypes"));
    setWindowTitle(QStringLiteral("  Material Flags"));
    setModal(true);

    auto* boxes = new QGridLayout;
    // The loop index is the bit index, so chkFlags_ and FlagBoxes line up entry for entry;
    // flag.row counts from 1 while grid rows count from 0.
    for (int bit = 0; bit < kMaterialFlagCount; ++bit) {
        const MaterialFlag& flag = kMaterialFlags[static_cast<std::size_t>(bit)];
        auto* box = new QCheckBox(QString::fromLatin1(flag.caption));
        box->setObjectName(QStringLiteral("chkFlags%1").arg(bit));
        boxes->addWidget(box, flag.row - 1, static_cast<int>(flag.column));
        // toggled, not clicked: a box changed by the activation recalculates too.
        connect(box, &QCheckBox::toggled, this, &frmMatTypes::reCalcFlags);
        chkFlags_[static_cast<std::size_t>(bit)] = box;
    }

    Text1_ = new QLineEdit;
    Text1_->setObjectName(QStringLiteral("Text1"));
    // Disabled: the value is only set by the panel or computed from the boxes.
    Text1_->setEnabled(false);
    Text1_->setAlignment(Qt::AlignRight);
    cmdApply_ = new QPushButton(QStringLiteral("&Apply"));
    cmdApply_->setObjectName(QStringLiteral("cmdApply"));
    // Enter applies, wherever the focus is among the boxes.
    cmdApply_->setAutoDefault(false);
    cmdApply_->setDefault(true);
    connect(cmdApply_, &QPushButton::clicked, this, &frmMatTypes::cmdApply_Click);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Calculated flags:")));
    bottom->addWidget(Text1_);
    bottom->addStretch();
    bottom->addWidget(cmdApply_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmMatTypes::setValueText(const QString& text) { Text1_->setText(text); }
QString frmMatTypes::valueText() const { return Text1_->text(); }

void frmMatTypes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    activate();
}

void frmMatTypes::activate() {
    // Text that does not parse, or a value flagBoxes rejects, shows the too-large message and
    // clears every box.
    const std::optional<int32_t> value = parseInt32(Text1_->text().toStdString());
    std::optional<FlagBoxes> states = value ? flagBoxes(*value) : std::nullopt;
    if (!states) {
        feedback_.message(tooLargeMessage(kMaterialFlagCount));
        states = FlagBoxes{};
    }
    for (int bit = 0; bit < kMaterialFlagCount; ++bit)
        chkFlags_[static_cast<std::size_t>(bit)]->setChecked((*states)[static_cast<std::size_t>(bit)]);
    setWindowTitle(QStringLiteral("  Material flags for: ") + materialName_);
}

void frmMatTypes::reCalcFlags() {
    FlagBoxes states{};
    for (int bit = 0; bit < kMaterialFlagCount; ++bit)
        states[static_cast<std::size_t>(bit)] = chkFlags_[static_cast<std::size_t>(bit)]->isChecked();
    // The qmc:: prefix selects the core function of the same name rather than this method.
    Text1_->setText(QString::fromStdString(intText(qmc::reCalcFlags(states))));
}

void frmMatTypes::cmdApply_Click() {
    emit flagsApplied(Text1_->text());
    // Hidden rather than closed, so the instance and its box states remain for the next opening.
    hide();
}

}  // namespace qmc::gui
