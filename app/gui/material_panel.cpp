#include "material_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls.h"
#include "desktop.h"
#include "frm_mat_types.h"
#include "mesh_text.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/number_text.h"
#include "run_reported.h"

namespace qmc::gui {

namespace {

QLineEdit* numberBox(const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight);
    fitWidthTo(box, QStringLiteral("-0.000000"));
    return box;
}

std::string boxText(const QLineEdit* box) { return box->text().toStdString(); }

// The three colour buttons, in the order of MaterialPanel::colours_.
struct ColourField {
    const char* name;
    const char* caption;
    Colour MaterialPanelText::*field;
};
constexpr std::array<ColourField, 3> kColourFields = {{
    {"cmdAmbient", "A&mbient", &MaterialPanelText::ambient},
    {"cmdDiffuse", "&Diffuse", &MaterialPanelText::diffuse},
    {"cmdSpecular", "&Specular", &MaterialPanelText::specular},
}};

QColor swatchColour(const Colour& colour) {
    const ColourBytes rgb = colourBytes(colour);
    return QColor(rgb[0], rgb[1], rgb[2]);
}

QIcon swatch(const QColor& colour) {
    QPixmap square(16, 16);
    square.fill(colour);
    return QIcon(square);
}

}  // namespace

MaterialPanel::MaterialPanel(MeshRecord& mesh, Feedback& feedback, Desktop& desktop, QWidget* parent)
    : QWidget(parent), mesh_(&mesh), feedback_(feedback), desktop_(desktop) {
    buildControls();
    flagsDialog_ = new frmMatTypes(feedback_, this);
    connect(flagsDialog_, &frmMatTypes::flagsApplied, this, &MaterialPanel::storeFlagWord);
}

void MaterialPanel::buildControls() {
    setObjectName(QStringLiteral("materialPanel"));

    materialList_ = new QComboBox;
    materialList_->setObjectName(QStringLiteral("materialList"));
    materialList_->setMinimumWidth(220);
    connect(materialList_, &QComboBox::activated, this, &MaterialPanel::materialList_Click);

    txtName_ = new QLineEdit;
    txtName_->setObjectName(QStringLiteral("txtName"));
    lblFlags_ = new QLabel;
    lblFlags_->setObjectName(QStringLiteral("lblFlags"));
    txtSrcBlend_ = numberBox("txtSrcBlend");
    txtDstBlend_ = numberBox("txtDstBlend");
    txtPower_ = numberBox("txtPower");
    uOffset_ = numberBox("uOffset");
    vOffset_ = numberBox("vOffset");
    uRepeat_ = numberBox("uRepeat");
    vRepeat_ = numberBox("vRepeat");
    txtTexture_ = new QLineEdit;
    txtTexture_->setObjectName(QStringLiteral("txtTexture"));
    auto* colourRow = new QHBoxLayout;
    for (std::size_t i = 0; i < kColourFields.size(); ++i) {
        QPushButton* b = button(kColourFields[i].name, QString::fromLatin1(kColourFields[i].caption));
        connect(b, &QPushButton::clicked, this, [this, i] { chooseColour(static_cast<int>(i)); });
        colourButtons_[i] = b;
        colourRow->addWidget(b);
    }
    colourRow->addStretch();
    // Mnemonics apart from the menu's and from the buttons of "Import Meshes".
    cmdShowFlags_ = button("cmdShowFlags", QStringLiteral("Fla&gs..."));
    cmdMatApply_ = button("cmdMatApply", QStringLiteral("&Apply"));
    connect(cmdShowFlags_, &QPushButton::clicked, this, &MaterialPanel::cmdShowFlags_Click);
    connect(cmdMatApply_, &QPushButton::clicked, this, &MaterialPanel::cmdMatApply_Click);

    frameMatProps_ = new QGroupBox;
    frameMatProps_->setObjectName(QStringLiteral("frameMatProps"));
    auto* grid = new QGridLayout(frameMatProps_);
    grid->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
    grid->addWidget(txtName_, 0, 1, 1, 3);
    grid->addWidget(cmdShowFlags_, 0, 4);
    grid->addWidget(new QLabel(QStringLiteral("Flags:")), 1, 0);
    grid->addWidget(lblFlags_, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("srcBlend:")), 2, 0);
    grid->addWidget(txtSrcBlend_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("dstBlend:")), 3, 0);
    grid->addWidget(txtDstBlend_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Power:")), 4, 0);
    grid->addWidget(txtPower_, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("U")), 2, 3, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(new QLabel(QStringLiteral("V")), 2, 4, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(new QLabel(QStringLiteral("Offset:")), 3, 2, Qt::AlignRight);
    grid->addWidget(uOffset_, 3, 3);
    grid->addWidget(vOffset_, 3, 4);
    grid->addWidget(new QLabel(QStringLiteral("Repeat:")), 4, 2, Qt::AlignRight);
    grid->addWidget(uRepeat_, 4, 3);
    grid->addWidget(vRepeat_, 4, 4);
    grid->addWidget(new QLabel(QStringLiteral("Texture:")), 5, 0);
    grid->addWidget(txtTexture_, 5, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Colours:")), 6, 0);
    grid->addLayout(colourRow, 6, 1, 1, 3);
    grid->setRowStretch(7, 1);
    grid->addWidget(cmdMatApply_, 6, 4);
    grid->setColumnStretch(2, 1);

    auto* listRow = new QHBoxLayout;
    listRow->addWidget(new QLabel(QStringLiteral("Materials: ")));
    listRow->addWidget(materialList_);
    listRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(listRow);
    layout->addWidget(frameMatProps_);
}

void MaterialPanel::setFrameEnabled(bool enabled) { frameMatProps_->setEnabled(enabled); }
void MaterialPanel::setListEnabled(bool enabled) { materialList_->setEnabled(enabled); }

void MaterialPanel::setMesh(MeshRecord& mesh) {
    if (&mesh == mesh_) return;
    rowOf_.insert(mesh_, materialList_->currentIndex());
    mesh_ = &mesh;
    fill(rowOf_.value(mesh_, 0));
}

void MaterialPanel::meshReplaced(const MeshRecord& mesh) {
    rowOf_.remove(&mesh);
    if (&mesh == mesh_) fill(0);
}

void MaterialPanel::fill(int row) {
    materialList_->clear();
    for (const Material& m : mesh_->materials) materialList_->addItem(meshText(m.name));
    // A mesh without materials leaves nothing behind from the one before.
    if (mesh_->materials.empty()) {
        for (QLineEdit* box :
             {txtName_, txtSrcBlend_, txtDstBlend_, txtPower_, uOffset_, vOffset_, uRepeat_, vRepeat_, txtTexture_})
            box->clear();
        lblFlags_->clear();
        colours_ = {};
        for (QPushButton* b : colourButtons_) b->setIcon({});
        return;
    }
    if (row < 0 || row >= mesh_->numMaterials()) row = 0;
    materialList_->setCurrentIndex(row);
    showMaterial(row);
}

void MaterialPanel::showMaterial(int row) {
    if (row < 0 || row >= mesh_->numMaterials()) return;
    const MaterialPanelText text = materialPanelText(mesh_->materials[static_cast<std::size_t>(row)]);
    txtName_->setText(meshText(text.name));
    lblFlags_->setText(QString::fromStdString(text.flags));
    txtSrcBlend_->setText(QString::fromStdString(text.srcBlend));
    txtDstBlend_->setText(QString::fromStdString(text.dstBlend));
    txtPower_->setText(QString::fromStdString(text.power));
    uOffset_->setText(QString::fromStdString(text.uOffset));
    vOffset_->setText(QString::fromStdString(text.vOffset));
    uRepeat_->setText(QString::fromStdString(text.uRepeat));
    vRepeat_->setText(QString::fromStdString(text.vRepeat));
    txtTexture_->setText(meshText(text.texture));
    for (std::size_t i = 0; i < kColourFields.size(); ++i) colours_[i] = text.*kColourFields[i].field;
    showColours();
}

void MaterialPanel::showColours() {
    for (std::size_t i = 0; i < kColourFields.size(); ++i)
        colourButtons_[i]->setIcon(swatch(swatchColour(colours_[i])));
}

MaterialPanelText MaterialPanel::panelText() const {
    MaterialPanelText text{
        meshBytes(txtName_->text()), lblFlags_->text().toStdString(),
        boxText(txtSrcBlend_),       boxText(txtDstBlend_),
        boxText(txtPower_),          boxText(uOffset_),
        boxText(vOffset_),           boxText(uRepeat_),
        boxText(vRepeat_),           meshBytes(txtTexture_->text()),
    };
    for (std::size_t i = 0; i < kColourFields.size(); ++i) text.*kColourFields[i].field = colours_[i];
    return text;
}

void MaterialPanel::materialList_Click(int row) { showMaterial(row); }

void MaterialPanel::cmdMatApply_Click() {
    const int row = materialList_->currentIndex();
    bool applied = false;
    if (!runReported(feedback_, {}, [&] { applied = applyMaterialPanel(*mesh_, row, panelText()); }) || !applied)
        return;
    materialList_->setItemText(row, meshText(mesh_->materials[static_cast<std::size_t>(row)].name));
    // What was stored can differ from what was typed (2.5 is stored as 2).
    showMaterial(row);
    emit meshEdited();
}

void MaterialPanel::cmdShowFlags_Click() {
    const int row = materialList_->currentIndex();
    if (row < 0 || row >= mesh_->numMaterials()) return;
    flagsDialog_->setValueText(QString::fromStdString(intText(mesh_->materials[static_cast<std::size_t>(row)].flags)));
    flagsDialog_->setMaterialName(txtName_->text());
    flagsApplied_ = false;
    desktop_.runModal(*flagsDialog_);
    // Closed with its close box, the dialog stored nothing: the label keeps the word.
    if (flagsApplied_) lblFlags_->setText(flagsDialog_->valueText());
}

void MaterialPanel::chooseColour(int which) {
    const auto i = static_cast<std::size_t>(which);
    if (materialList_->currentIndex() < 0 || materialList_->currentIndex() >= mesh_->numMaterials()) return;
    const QString title = QString::fromLatin1(kColourFields[i].caption).remove(QLatin1Char('&')) +
                          QStringLiteral(" colour of ") + txtName_->text();
    const std::optional<QColor> chosen = desktop_.chooseColour(this, swatchColour(colours_[i]), title);
    if (!chosen) return;
    colours_[i] = chosenColour(colours_[i], {chosen->red(), chosen->green(), chosen->blue()});
    showColours();
}

void MaterialPanel::storeFlagWord(const QString& valueText) {
    bool stored = false;
    const auto store = [&] { stored = applyFlagWord(*mesh_, materialList_->currentIndex(), valueText.toStdString()); };
    if (!runReported(feedback_, {}, store)) return;
    flagsApplied_ = true;
    if (stored) emit meshEdited();
}

}  // namespace qmc::gui
