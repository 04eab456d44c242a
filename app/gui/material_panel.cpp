/*
 * Edits the materials of one mesh at a time through a list, a frame of boxes and three colour
 * buttons, with edits held in the widgets until "Apply". buildControls() puts each box into boxes_
 * at its row in kMaterialFields, and that index links every later step. fill() and showMaterial()
 * write a stored material into the boxes. panelText() reads the boxes back, and storedText() reads
 * the stored material the same way, so hasUnapplied() can compare the two. apply(),
 * settleUnapplied() and the list's click handler all act on the list's current index, which the
 * click handler puts back to the shown row before it asks about edits.
 */
#include "material_panel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "controls.h"
#include "desktop.h"
#include "frm_mat_types.h"
#include "mesh_text.h"
#include "model/feedback.h"
#include "model/mesh_record.h"
#include "model/number_text.h"
#include "program_title.h"
#include "run_reported.h"

namespace qmc::gui {

namespace {

// A right-aligned line box for a number, sized to fit "-0.000000", a signed value with six
// decimals.
QLineEdit* numberBox(const char* name) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setAlignment(Qt::AlignRight);
    fitWidthTo(box, QStringLiteral("-0.000000"));
    return box;
}

// The three colour buttons, in the order of MaterialPanel::colours_.
struct ColourField {
    // Object name of the button; tests and the layout find it by this name.
    const char* name;
    // Button text; the '&' marks its mnemonic, and chooseColour() strips it for the dialog title.
    const char* caption;
    // The key given to MaterialPanelText::colour() to reach this colour.
    std::string_view field;
};
constexpr std::array<ColourField, 3> kColourFields = {{
    {"cmdAmbient", "A&mbient", "ambient"},
    {"cmdDiffuse", "&Diffuse", "diffuse"},
    {"cmdSpecular", "&Specular", "specular"},
}};

// A field's box: a line to type in, or the flag word's label, which the
// flags dialog sets. Text fields hold the game's bytes, numbers plain text.
QString shownText(const MaterialField& f, const std::string& text) {
    // Text and texture fields carry the mesh's raw bytes and go through meshText(); numbers and
    // the flag word are plain text.
    const bool bytes = f.kind == MaterialFieldKind::text || f.kind == MaterialFieldKind::texture;
    return bytes ? meshText(text) : QString::fromStdString(text);
}

// The inverse of shownText() for the same field kinds; storedText() chains the two so both sides
// of a comparison pass through the same conversion.
std::string typedText(const MaterialField& f, const QString& text) {
    const bool bytes = f.kind == MaterialFieldKind::text || f.kind == MaterialFieldKind::texture;
    return bytes ? meshBytes(text) : text.toStdString();
}

// Every box is either a QLineEdit or the flags QLabel, so any box that is not a line is cast to a
// label.
QString boxText(const QWidget* box) {
    if (const auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
    return static_cast<const QLabel*>(box)->text();
}

void setBoxText(QWidget* box, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(box))
        line->setText(text);
    else
        static_cast<QLabel*>(box)->setText(text);
}

bool isNumber(const MaterialField& f) {
    return f.kind == MaterialFieldKind::whole || f.kind == MaterialFieldKind::real;
}

// What a marked box's tooltip says.
QString unreadTip(const UnreadNumber& box) {
    // Whitespace alone counts as empty, so "  " gives "The box is empty".
    const bool blank = QString::fromStdString(box.typed).trimmed().isEmpty();
    const QString what =
        blank ? QStringLiteral("The box is empty") : QStringLiteral("'%1' is not a number").arg(meshText(box.typed));
    // Without a stored value, unreadNumber() found no number Apply could keep, and the tip gives
    // the range as the reason.
    if (!box.stored) return what + QStringLiteral(", and the number it starts with is beyond the field's range");
    return what + QStringLiteral(": Apply stores ") + QString::fromStdString(*box.stored);
}

QColor swatchColour(const Colour& colour) {
    // The swatch uses the 8-bit bytes of the colour; colours_ keeps the exact value.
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
    // The controls are built before the flags dialog, and the dialog's flagsApplied goes to
    // storeFlagWord(), which stores the word at once.
    keepAltKeysOutOfTextBoxes();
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
    QLineEdit* const txtSrcBlend = numberBox("txtSrcBlend");
    QLineEdit* const txtDstBlend = numberBox("txtDstBlend");
    QLineEdit* const txtPower = numberBox("txtPower");
    QLineEdit* const uOffset = numberBox("uOffset");
    QLineEdit* const vOffset = numberBox("vOffset");
    QLineEdit* const uRepeat = numberBox("uRepeat");
    QLineEdit* const vRepeat = numberBox("vRepeat");
    QLineEdit* const txtTexture = new QLineEdit;
    txtTexture->setObjectName(QStringLiteral("txtTexture"));
    const std::pair<std::string_view, QWidget*> boxes[] = {
        {"name", txtName_},   {"flags", lblFlags_},    {"srcBlend", txtSrcBlend}, {"dstBlend", txtDstBlend},
        {"power", txtPower},  {"uOffset", uOffset},    {"vOffset", vOffset},      {"uRepeat", uRepeat},
        {"vRepeat", vRepeat}, {"texture", txtTexture},
    };
    // Each box goes to the slot of its field's row in kMaterialFields, so the order of the boxes
    // array does not matter.
    for (const auto& [field, box] : boxes) {
        const std::size_t row = materialFieldRow(field);
        boxes_[row] = box;
        // Only number fields typed in a line box are checked as they change; the flags label and
        // the text fields are never marked.
        if (auto* line = qobject_cast<QLineEdit*>(box); line && isNumber(kMaterialFields[row]))
            connect(line, &QLineEdit::textChanged, this, [this, row] { markBox(row); });
    }
    // A field with a label but no box would be applied as an empty box.
    for (std::size_t row = 0; row < kMaterialFieldCount; ++row)
        Q_ASSERT_X(!boxed(kMaterialFields[row]) || boxes_[row], "MaterialPanel", "a material field has no box");
    auto* colourRow = new QHBoxLayout;
    for (std::size_t i = 0; i < kColourFields.size(); ++i) {
        QPushButton* b = button(kColourFields[i].name, QString::fromLatin1(kColourFields[i].caption));
        // Each button captures its index i, the same index used in colours_ and colourButtons_.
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
    grid->addWidget(txtSrcBlend, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("dstBlend:")), 3, 0);
    grid->addWidget(txtDstBlend, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Power:")), 4, 0);
    grid->addWidget(txtPower, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("U")), 2, 3, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(new QLabel(QStringLiteral("V")), 2, 4, Qt::AlignHCenter | Qt::AlignBottom);
    grid->addWidget(new QLabel(QStringLiteral("Offset:")), 3, 2, Qt::AlignRight);
    grid->addWidget(uOffset, 3, 3);
    grid->addWidget(vOffset, 3, 4);
    grid->addWidget(new QLabel(QStringLiteral("Repeat:")), 4, 2, Qt::AlignRight);
    grid->addWidget(uRepeat, 4, 3);
    grid->addWidget(vRepeat, 4, 4);
    grid->addWidget(new QLabel(QStringLiteral("Texture:")), 5, 0);
    grid->addWidget(txtTexture, 5, 1, 1, 3);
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
    // The current index of the outgoing mesh is remembered, -1 if it had no materials; fill()
    // later turns that into row 0. Unapplied edits in the boxes are dropped here without asking.
    rowOf_.insert(mesh_, materialList_->currentIndex());
    mesh_ = &mesh;
    // A mesh seen for the first time opens on row 0.
    fill(rowOf_.value(mesh_, 0));
}

void MaterialPanel::meshReplaced(const MeshRecord& mesh) {
    // A reloaded mesh may have other materials, so its remembered row is forgotten.
    rowOf_.remove(&mesh);
    if (&mesh == mesh_) fill(0);
}

void MaterialPanel::fill(int row) {
    // Clearing and refilling the list changes the current index but does not emit activated, so
    // materialList_Click() is not called here.
    materialList_->clear();
    for (const Material& m : mesh_->materials) materialList_->addItem(meshText(m.name));
    // A mesh without materials leaves nothing behind from the one before.
    if (mesh_->materials.empty()) {
        // -1 makes hasUnapplied() false and stops the click handler from settling edits for a row
        // that does not exist.
        shownRow_ = -1;
        for (QWidget* box : boxes_)
            if (box) setBoxText(box, {});
        colours_ = {};
        for (QPushButton* b : colourButtons_) b->setIcon({});
        return;
    }
    // A remembered row past the end, for example 5 in a mesh now holding 3 materials, falls back
    // to 0.
    if (row < 0 || row >= mesh_->numMaterials()) row = 0;
    // The index is set before the boxes are filled, because setting a number box fires markBox(),
    // and markBox() checks against the list's current row.
    materialList_->setCurrentIndex(row);
    showMaterial(row);
}

void MaterialPanel::showMaterial(int row) {
    // Out-of-range rows are ignored, leaving shownRow_ and the boxes as they were.
    if (row < 0 || row >= mesh_->numMaterials()) return;
    shownRow_ = row;
    const MaterialPanelText text = materialPanelText(mesh_->materials[static_cast<std::size_t>(row)]);
    for (std::size_t field = 0; field < kMaterialFieldCount; ++field)
        if (boxes_[field]) setBoxText(boxes_[field], shownText(kMaterialFields[field], text.texts[field]));
    for (std::size_t i = 0; i < kColourFields.size(); ++i) colours_[i] = text.colour(kColourFields[i].field);
    showColours();
}

void MaterialPanel::showColours() {
    for (std::size_t i = 0; i < kColourFields.size(); ++i)
        colourButtons_[i]->setIcon(swatch(swatchColour(colours_[i])));
}

MaterialPanelText MaterialPanel::panelText() const {
    MaterialPanelText text;
    for (std::size_t field = 0; field < kMaterialFieldCount; ++field)
        if (boxes_[field]) text.texts[field] = typedText(kMaterialFields[field], boxText(boxes_[field]));
    for (std::size_t i = 0; i < kColourFields.size(); ++i) text.colour(kColourFields[i].field) = colours_[i];
    return text;
}

MaterialPanelText MaterialPanel::storedText(int row) const {
    // Shown and read back, exactly as panelText() would read boxes nobody has touched, so an
    // untouched panel compares equal even when its bytes do not survive the conversion.
    MaterialPanelText text = materialPanelText(mesh_->materials[static_cast<std::size_t>(row)]);
    for (std::size_t field = 0; field < kMaterialFieldCount; ++field)
        if (boxes_[field])
            text.texts[field] = typedText(kMaterialFields[field], shownText(kMaterialFields[field], text.texts[field]));
    return text;
}

bool MaterialPanel::hasUnapplied() const {
    // With no row shown, for example a mesh with no materials, there is nothing to apply.
    if (shownRow_ < 0 || shownRow_ >= mesh_->numMaterials()) return false;
    return panelText() != storedText(shownRow_);
}

bool MaterialPanel::settleUnapplied() {
    if (!hasUnapplied()) return true;
    const QString name = meshText(mesh_->materials[static_cast<std::size_t>(shownRow_)].name);
    const QString question = QStringLiteral("Material '%1' has changes that are not applied.").arg(name);
    switch (desktop_.askUnapplied(this, programTitle(), question)) {
    case Desktop::Unapplied::apply:
        // If Apply refuses, for example on a failure that runReported reports, the caller stops
        // and the edits stay in the boxes.
        return apply();
    case Desktop::Unapplied::discard:
        // Discard writes the stored material back into the boxes, which also clears any marks.
        showMaterial(shownRow_);
        return true;
    case Desktop::Unapplied::cancel:
        break;
    }
    return false;
}

void MaterialPanel::markBox(std::size_t field) {
    auto* box = qobject_cast<QLineEdit*>(boxes_[field]);
    if (!box) return;
    const int row = materialList_->currentIndex();
    std::optional<UnreadNumber> unread;
    // Without a valid row nothing is checked, so the box goes back to unmarked.
    if (row >= 0 && row < mesh_->numMaterials())
        unread = unreadNumber(field, typedText(kMaterialFields[field], box->text()),
                              mesh_->materials[static_cast<std::size_t>(row)]);
    if (unread) {
        QPalette marked = box->palette();
        // A marked box gets a light red base, and its tooltip explains what Apply would store.
        marked.setColor(QPalette::Base, QColor(255, 214, 214));
        box->setPalette(marked);
        box->setToolTip(unreadTip(*unread));
    } else {
        // A default QPalette undoes the red base.
        box->setPalette(QPalette());
        box->setToolTip({});
    }
}

// Going back first matters because apply() stores into the list's current index. Without it,
// choosing "apply" in the dialog would write the shown row's edits into the newly chosen material.
void MaterialPanel::materialList_Click(int row) {
    // The list already shows the row chosen; it goes back while the edits of
    // the row shown are settled, and stays there when the user cancels.
    if (row != shownRow_ && shownRow_ >= 0) {
        {
            const QSignalBlocker quiet(materialList_);
            materialList_->setCurrentIndex(shownRow_);
        }
        // On cancel the list stays on the old row and its boxes keep their edits.
        if (!settleUnapplied()) return;
        const QSignalBlocker quiet(materialList_);
        materialList_->setCurrentIndex(row);
    }
    showMaterial(row);
}

void MaterialPanel::cmdMatApply_Click() { apply(); }

bool MaterialPanel::apply() {
    const int row = materialList_->currentIndex();
    const MaterialPanelText typed = panelText();
    std::vector<UnreadNumber> unread;
    // The unread numbers are gathered against the material as it was before applying. After
    // applyMaterialPanel() runs, the stored values would no longer match what was typed.
    if (row >= 0 && row < mesh_->numMaterials())
        unread = unreadNumbers(typed, mesh_->materials[static_cast<std::size_t>(row)]);
    bool applied = false;
    // Either failure returns false: runReported fails (it takes the feedback, which reports the
    // failure), or applyMaterialPanel() declines to store.
    if (!runReported(feedback_, {}, [&] { applied = applyMaterialPanel(*mesh_, row, typed); }) || !applied)
        return false;
    // The list entry takes the stored name, which may differ from the typed text.
    materialList_->setItemText(row, meshText(mesh_->materials[static_cast<std::size_t>(row)].name));
    // What was stored can differ from what was typed (2.5 is stored as 2).
    showMaterial(row);
    if (!unread.empty()) {
        QStringList notes;
        for (const UnreadNumber& box : unread) notes << meshText(unreadNumberNote(box));
        // All notes go in one line, joined by "; ", and it is sent before meshEdited() as the
        // header promises.
        emit noted(notes.join(QStringLiteral("; ")));
    }
    emit meshEdited();
    return true;
}

void MaterialPanel::cmdShowFlags_Click() {
    const int row = materialList_->currentIndex();
    if (row < 0 || row >= mesh_->numMaterials()) return;
    // The dialog opens with the flag word stored in the mesh, not the label's text, while the name
    // comes from the box and may not be applied yet.
    flagsDialog_->setValueText(QString::fromStdString(intText(mesh_->materials[static_cast<std::size_t>(row)].flags)));
    flagsDialog_->setMaterialName(txtName_->text());
    // Reset before the modal run; storeFlagWord() sets it if the dialog's Apply succeeds while it
    // is open.
    flagsApplied_ = false;
    desktop_.runModal(*flagsDialog_);
    // Closed with its close box, the dialog stored nothing: the label keeps
    // the word. Else it shows the word stored, as the boxes do after "Apply".
    if (flagsApplied_)
        lblFlags_->setText(QString::fromStdString(intText(mesh_->materials[static_cast<std::size_t>(row)].flags)));
}

void MaterialPanel::chooseColour(int which) {
    const auto i = static_cast<std::size_t>(which);
    if (materialList_->currentIndex() < 0 || materialList_->currentIndex() >= mesh_->numMaterials()) return;
    // For example, "A&mbient" with the name "rock" gives the title "Ambient colour of rock".
    const QString title = QString::fromLatin1(kColourFields[i].caption).remove(QLatin1Char('&')) +
                          QStringLiteral(" colour of ") + txtName_->text();
    const std::optional<QColor> chosen = desktop_.chooseColour(this, swatchColour(colours_[i]), title);
    if (!chosen) return;
    // Only the button changes here; the mesh gets the colour on the next Apply. chosenColour()
    // gets the old exact value along with the picked bytes.
    colours_[i] = chosenColour(colours_[i], {chosen->red(), chosen->green(), chosen->blue()});
    showColours();
}

void MaterialPanel::storeFlagWord(const QString& valueText) {
    bool stored = false;
    // The flag word is stored straight into the mesh's current row, without waiting for the
    // panel's Apply.
    const auto store = [&] { stored = applyFlagWord(*mesh_, materialList_->currentIndex(), valueText.toStdString()); };
    if (!runReported(feedback_, {}, store)) return;
    // Set once runReported succeeds, even when nothing was stored, so the label then shows the
    // stored word again. meshEdited() follows only for a real change.
    flagsApplied_ = true;
    if (stored) emit meshEdited();
}

}  // namespace qmc::gui
