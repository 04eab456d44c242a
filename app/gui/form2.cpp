/*
 * Shows the export and import percentages in two text boxes, filled from the settings store when
 * the dialog is made. Every edit emits scalesEdited at once, so readers see the typed text before
 * it is applied. Apply writes both texts back to the store and hides the dialog. exportScale and
 * importScale parse whatever each box holds when they are called.
 */
#include "form2.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls.h"
#include "stored_settings.h"

namespace qmc::gui {

namespace {

// The store keeps bytes, so text goes through the local 8-bit encoding here and in store.
QString stored(const char* key) { return QString::fromLocal8Bit(qmc::settings::readScale(key)); }

void store(const char* key, const QString& text) { qmc::settings::writeScale(key, text.toLocal8Bit().toStdString()); }

// "Scale to: [box] %" inside a framed group.
QGroupBox* scaleGroup(const QString& caption, QLineEdit* box) {
    auto* group = new QGroupBox(caption);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Scale to:")));
    row->addWidget(box);
    row->addWidget(new QLabel(QStringLiteral("%")));
    return group;
}

}  // namespace

Form2::Form2(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    keepAltKeysOutOfTextBoxes();
    buildControls();
    // Filled after buildControls, so setText already emits scalesEdited, but no receiver outside
    // the constructor can be connected yet.
    txtScaleToObj_->setText(stored(qmc::settings::kScaleToObj));
    txtScaleFromObj_->setText(stored(qmc::settings::kScaleFromObj));
}

QString Form2::scaleToObj() const { return txtScaleToObj_->text(); }
QString Form2::scaleFromObj() const { return txtScaleFromObj_->text(); }
// Parsed from the box as it stands on each call, so unapplied typing counts too.
Scale Form2::exportScale() const { return Scale(scaleToObj().toStdString()); }
Scale Form2::importScale() const { return Scale(scaleFromObj().toStdString()); }

void Form2::buildControls() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("  Scaling Options"));
    setModal(false);

    txtScaleToObj_ = new QLineEdit;
    txtScaleToObj_->setObjectName(QStringLiteral("txtScaleToObj"));
    txtScaleFromObj_ = new QLineEdit;
    txtScaleFromObj_->setObjectName(QStringLiteral("txtScaleFromObj"));
    for (QLineEdit* box : {txtScaleToObj_, txtScaleFromObj_}) {
        box->setAlignment(Qt::AlignRight);
        // Each box is wide enough to show "10000.0" whole.
        fitWidthTo(box, QStringLiteral("10000.0"));
        connect(box, &QLineEdit::textChanged, this, &Form2::scalesEdited);
    }
    Command1_ = new QPushButton(QStringLiteral("&Apply"));
    Command1_->setObjectName(QStringLiteral("Command1"));
    // Enter in either box applies, as it does in a dialog with one button.
    Command1_->setAutoDefault(false);
    Command1_->setDefault(true);
    connect(Command1_, &QPushButton::clicked, this, &Form2::Command1_Click);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scaleGroup(QStringLiteral("Converting to OBJ"), txtScaleToObj_));
    layout->addWidget(scaleGroup(QStringLiteral("Converting OBJ to AMS"), txtScaleFromObj_));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1_);
    layout->addLayout(buttons);
    // The dialog keeps exactly the size its layout needs and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void Form2::Command1_Click() {
    // Both are written on every "Apply", changed or not.
    store(qmc::settings::kScaleToObj, txtScaleToObj_->text());
    store(qmc::settings::kScaleFromObj, txtScaleFromObj_->text());
    // Hidden, not destroyed, so the boxes keep their texts for later reads and the next show().
    hide();
}

}  // namespace qmc::gui
