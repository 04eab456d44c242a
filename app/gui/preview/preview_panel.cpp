// The preview panel beside the main window's tabs (preview_panel.h).
#include "preview_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QOpenGLContext>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "controls.h"
#include "heat_legend.h"
#include "mesh_document.h"
#include "mesh_text.h"
#include "operations/bone_edit.h"
#include "texture_files.h"

namespace qmc::gui {

namespace {

// Asked once per run: a context of the kind the view wants can be made.
bool openGLAvailable() {
    // The probe runs only on the first call, because a function-local static is set up once; it
    // passes only if a context with the view's preferred format can be created and reports OpenGL
    // 3 or later.
    static const bool available = [] {
        QOpenGLContext probe;
        probe.setFormat(MeshView::preferredFormat());
        return probe.create() && probe.format().majorVersion() >= 3;
    }();
    return available;
}

// Four significant digits in the shortest form: 12.3456 gives "12.35" and 123456 gives
// "1.235e+05".
QString number(float value) { return QString::number(static_cast<double>(value), 'g', 4); }

// NaN or infinity becomes 0, and anything else is clamped to 0..1: 1.7 gives 1 and -0.2 gives 0.
float channel(float c) { return std::clamp(std::isfinite(c) ? c : 0.0f, 0.0f, 1.0f); }

}  // namespace

// The controls come first, because the view's connections and the stacked layout below use them.
PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent) {
    buildControls();
    if (openGLAvailable()) {
        view_ = new MeshView;
        view_->setObjectName(QStringLiteral("previewView"));
        view_->setToolTip(
            tr("Drag to turn, Shift+drag or the right button to move, the wheel to zoom; double-click or F frames "
               "the mesh"));
        // Index 0 puts the view ahead of lblNoPreview_, which buildControls added first.
        surface_->insertWidget(0, view_);
        surface_->setCurrentWidget(view_);
        live_ = true;
        // Reported from inside the view's first paint: switched once that is over.
        connect(
            view_, &MeshView::failed, this, [this] { goDark(view_->problem()); }, Qt::QueuedConnection);
        // This keeps the view's keys in step with the chooser. While the chooser is disabled (bone
        // editor or busy mesh) the key is ignored; otherwise the index change reaches
        // cboPreviewView_Click.
        connect(view_, &MeshView::modeKeyPressed, this, [this](PreviewMode m) {
            if (cboPreviewView_->isEnabled())
                cboPreviewView_->setCurrentIndex(cboPreviewView_->findData(static_cast<int>(m)));
        });
        connect(view_, &MeshView::wireframeKeyPressed, chkPreviewWireframe_, &QCheckBox::toggle);
        // This is called only in the live branch, since the F key calls view_ directly.
        addViewKeys();
    } else {
        goDark(tr("No 3D preview: this display offers no OpenGL."));
    }
    // This sets the enabled states and status line for whichever branch was taken.
    updateControls();
}

void PreviewPanel::addViewKeys() {
    // The view's keys work anywhere in the window while the panel shows,
    // not only with the focus in the view; a text box with the focus takes
    // its letters and digits first, so they are typed there as ever.
    const auto key = [this](int k, const std::function<void()>& act) {
        // Each shortcut is a child of the panel, so it goes with it.
        auto* shortcut = new QShortcut(QKeySequence(k), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, act] {
            // The shortcuts outlive goDark, so they check live_ each time; a hidden panel ignores
            // them too.
            if (live_ && isVisible()) act();
        });
    };
    // One shortcut per table row; the mode is copied into the lambda so that each key selects its
    // own row.
    for (const PreviewView& v : kPreviewViews)
        key(v.key, [this, mode = v.mode] {
            if (cboPreviewView_->isEnabled())
                cboPreviewView_->setCurrentIndex(cboPreviewView_->findData(static_cast<int>(mode)));
        });
    key(Qt::Key_F, [this] { view_->frameMesh(); });
    key(Qt::Key_W, [this] { chkPreviewWireframe_->toggle(); });
}

void PreviewPanel::buildControls() {
    setObjectName(QStringLiteral("previewPanel"));
    cboPreviewView_ = new QComboBox;
    cboPreviewView_->setObjectName(QStringLiteral("cboPreviewView"));
    // Each row reads like "1  Textured" and stores the mode as its int data, which mode() reads
    // back.
    for (const PreviewView& view : kPreviewViews)
        cboPreviewView_->addItem(QKeySequence(view.key).toString() + QStringLiteral("  ") + tr(view.label),
                                 static_cast<int>(view.mode));
    cboPreviewBone_ = new QComboBox;
    cboPreviewBone_->setObjectName(QStringLiteral("cboPreviewBone"));
    // Bone names can be long; the list opens as wide as they are.
    cboPreviewBone_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The box keeps room for at least ten characters even when the names are short.
    cboPreviewBone_->setMinimumContentsLength(10);
    chkPreviewWireframe_ = new QCheckBox(tr("Wireframe"));
    chkPreviewWireframe_->setObjectName(QStringLiteral("chkPreviewWireframe"));
    // These connections are made after the rows are added, so the first row becoming current never
    // reaches the slot.
    connect(cboPreviewView_, &QComboBox::currentIndexChanged, this, &PreviewPanel::cboPreviewView_Click);
    connect(cboPreviewBone_, &QComboBox::currentIndexChanged, this, &PreviewPanel::cboPreviewBone_Click);
    connect(chkPreviewWireframe_, &QCheckBox::toggled, this, &PreviewPanel::chkPreviewWireframe_Click);

    lblNoPreview_ = new QLabel;
    lblNoPreview_->setObjectName(QStringLiteral("lblNoPreview"));
    lblNoPreview_->setAlignment(Qt::AlignCenter);
    lblNoPreview_->setWordWrap(true);
    // One line, whatever it says, so that the view above never changes size
    // with it: shortened to the width, whole in its tooltip.
    lblPreviewStatus_ = new ElidedLabel("lblPreviewStatus");
    legend_ = new HeatLegend;
    // Its room is kept while another view hides it, for the same reason.
    QSizePolicy keepRoom = legend_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    legend_->setSizePolicy(keepRoom);
    cboPreviewView_->setToolTip(tr("What the preview shows (keys 1 to 5 on the preview)"));
    cboPreviewBone_->setToolTip(tr("The bone whose weights the \"Bone weights\" view shows"));
    chkPreviewWireframe_->setToolTip(tr("Draw the edges of the triangles over the mesh (W on the preview)"));

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(tr("View:")));
    controls->addWidget(cboPreviewView_);
    controls->addWidget(new QLabel(tr("Bone:")));
    controls->addWidget(cboPreviewBone_, 1);
    controls->addWidget(chkPreviewWireframe_);
    // The stack holds only the label until the constructor inserts the view.
    surface_ = new QStackedLayout;
    surface_->addWidget(lblNoPreview_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(controls);
    // A stretch of 1 gives every spare pixel of height to the surface.
    layout->addLayout(surface_, 1);
    auto* below = new QHBoxLayout;
    below->addWidget(lblPreviewStatus_, 1);
    below->addWidget(legend_);
    layout->addLayout(below);
}

bool PreviewPanel::isLive() const { return live_; }

QSize PreviewPanel::sizeHint() const { return QWidget::sizeHint().expandedTo(QSize(520, 480)); }

QSize PreviewPanel::minimumSizeHint() const { return QWidget::minimumSizeHint().expandedTo(QSize(320, 300)); }

// view_ is kept but hidden. With live_ false, show() and sendValues do nothing and view() returns
// nullptr.
void PreviewPanel::goDark(const QString& why) {
    live_ = false;
    geometry_.reset();
    lblNoPreview_->setText(why);
    surface_->setCurrentWidget(lblNoPreview_);
    updateControls();
}

PreviewMode PreviewPanel::mode() const {
    // A bone followed from the editor forces the weight view, whatever the chooser says.
    return editorBone_ ? PreviewMode::boneWeights : static_cast<PreviewMode>(cboPreviewView_->currentData().toInt());
}

std::int32_t PreviewPanel::boneShown() const {
    if (editorBone_) return *editorBone_;
    // An empty bone list has index -1, which gives -1 here.
    return cboPreviewBone_->currentIndex() < 0 ? -1 : cboPreviewBone_->currentData().toInt();
}

void PreviewPanel::show(const MeshDocument* document, float scale) {
    if (!live_) return;
    // The same pointer with a different loads count is a reload, which counts as another document
    // and so reframes the camera.
    const bool another = document != document_ || (document && document->loads != loads_);
    // Nothing is done when the document, its load, its revision (any revision when there is no
    // document) and the scale all match. If the revision of the same load goes from 4 to 5,
    // rebuild(false) runs and the camera stays where it is.
    if (!another && (!document || document->revision == revision_) && scale == scale_) return;
    document_ = document;
    revision_ = document ? document->revision : 0;
    loads_ = document ? document->loads : 0;
    scale_ = scale;
    rebuild(another);
}

void PreviewPanel::rebuild(bool newLoad) {
    // Every rebuild makes a new pointer, so the ValuesKey check in sendValues always sees a change
    // and resends.
    geometry_ =
        document_ ? std::make_shared<const PreviewGeometry>(buildPreviewGeometry(document_->mesh, scale_)) : nullptr;
    // The view gets its mesh first. fillBoneList changes the list under a signal blocker, so
    // sendValues has to be called here to send the values for the new geometry and bone.
    view_->setMesh(geometry_, materials(), newLoad);
    fillBoneList(newLoad);
    sendValues();
    updateControls();
}

std::vector<PreviewMaterial> PreviewPanel::materials() {
    std::vector<PreviewMaterial> out;
    if (!document_) return out;
    // Each file is read once, so materials with one picture share it.
    QHash<QString, QImage> read;
    for (const Material& m : document_->mesh.materials) {
        PreviewMaterial& p = out.emplace_back();
        // There is one entry per material, in material order, even when it has no texture, so the
        // vector's index matches the material number.
        for (int c = 0; c < 3; ++c) p.diffuse[c] = channel(m.diffuse[static_cast<std::size_t>(c)]);
        const QString name = textureName(m.texture);
        // A material without a texture name keeps its diffuse colour and adds no debug line.
        if (name.isEmpty()) continue;
        const QString file = findTextureFile(document_->path, name);
        // A file that was not found (an empty path) is never read; read.value then gives a null
        // image.
        if (!file.isEmpty() && !read.contains(file)) read.insert(file, readTextureImage(file));
        p.texture = read.value(file);
        // Once per load of a document, however often the tabs change.
        const QString listed =
            QStringLiteral("%1 %2 ").arg(reinterpret_cast<quintptr>(document_)).arg(document_->loads) + name;
        // A line is sent only for a null texture, and at most once for each document address, load
        // and name.
        if (!p.texture.isNull() || missingListed_.contains(listed)) continue;
        missingListed_ << listed;
        emit debugLine(file.isEmpty() ? tr("Preview: texture %1.png is in neither ..\\texture nor texture beside the "
                                           "mesh; its materials show their diffuse colour")
                                            .arg(name)
                                      : tr("Preview: texture %1 cannot be read; its materials show their diffuse "
                                           "colour")
                                            .arg(file));
    }
    return out;
}

void PreviewPanel::fillBoneList(bool newLoad) {
    // The previous choice is saved before the list is cleared. The blocker keeps clear() and
    // addItem() from calling cboPreviewBone_Click.
    const int before = boneShown();
    const QString beforeName = cboPreviewBone_->currentText();
    const QSignalBlocker quiet(cboPreviewBone_);
    cboPreviewBone_->clear();
    if (!document_) return;
    const MeshRecord& mesh = document_->mesh;
    for (const std::int32_t bone : listedBones(mesh))
        cboPreviewBone_->addItem(meshText(mesh.boneNames[static_cast<std::size_t>(bone)]), bone);
    // The same bone again after an edit; after a load, the bone of that name.
    int row = newLoad ? cboPreviewBone_->findText(beforeName) : cboPreviewBone_->findData(before);
    // When the old bone is missing, for example a name no longer in the reloaded file, the first
    // row is chosen; an empty list leaves row -1.
    if (row < 0 && cboPreviewBone_->count() > 0) row = 0;
    cboPreviewBone_->setCurrentIndex(row);
}

void PreviewPanel::sendValues() {
    if (!live_) return;
    const PreviewMode m = mode();
    // The bone is part of the key only in the weight view, so changing the bone while in another
    // view sends nothing.
    const ValuesKey key{geometry_.get(), m, m == PreviewMode::boneWeights ? boneShown() : -1};
    if (key == valuesSent_) return;
    valuesSent_ = key;
    std::vector<float> values;
    // Views without per-vertex values send an empty vector.
    if (geometry_ && m == PreviewMode::boneWeights)
        values = boneWeightPerVertex(document_->mesh, *geometry_, key.bone);
    else if (geometry_ && m == PreviewMode::takeOver)
        values = flagPerVertex(document_->calculatedWeights, *geometry_);
    view_->setValues(std::move(values));
}

void PreviewPanel::followBoneEditor(std::optional<std::int32_t> bone) {
    // The mode and the bone are read again through mode() and boneShown(), which now follow the
    // editor.
    editorBone_ = bone;
    sendValues();
    updateControls();
}

void PreviewPanel::setMeshBusy(bool busy) {
    // A repeated call with the same state does nothing.
    if (busy == meshBusy_) return;
    meshBusy_ = busy;
    updateControls();
}

void PreviewPanel::cboPreviewView_Click(int) {
    sendValues();
    updateControls();
}

void PreviewPanel::cboPreviewBone_Click(int) {
    sendValues();
    updateControls();
}

void PreviewPanel::chkPreviewWireframe_Click(bool) { updateControls(); }

void PreviewPanel::updateControls() {
    const PreviewMode m = mode();
    // The view and bone choices wait while the editor leads or an operation holds the mesh; the
    // wireframe switch stays usable.
    const bool choosing = live_ && !editorBone_ && !meshBusy_;
    cboPreviewView_->setEnabled(choosing);
    // The bone list is enabled only in the weight view and only when it has rows.
    cboPreviewBone_->setEnabled(choosing && m == PreviewMode::boneWeights && cboPreviewBone_->count() > 0);
    chkPreviewWireframe_->setEnabled(live_);
    // The legend hides outside the weight view, but its room is kept, as set in buildControls.
    legend_->setVisible(live_ && m == PreviewMode::boneWeights);
    // Stopping here also keeps the code below from using view_, which is null when OpenGL was
    // never available.
    if (!live_) {
        lblPreviewStatus_->setFullText({});
        return;
    }
    view_->setMode(m);
    view_->setWireframe(chkPreviewWireframe_->isChecked());
    // The line below tells of the mesh, which is the operation's meanwhile.
    if (meshBusy_) return;

    QString status;
    if (!document_ || !document_->isOpen()) {
        status = tr("No mesh on this tab yet.");
    } else if (!document_->readProblem.isEmpty()) {
        status = tr("Cannot show this file: %1").arg(document_->readProblem);
    } else if (geometry_) {
        const Vector3 lo = geometry_->bounds.min, hi = geometry_->bounds.max;
        status = tr("%1 triangles, %2 vertices")
                     .arg(document_->mesh.numTriangles())
                     .arg(document_->mesh.numPositionVertices());
        // Sizes are scaled extents, shown only when some position was kept; 10 by 2 by 0.5 gives
        // "10 × 2 × 0.5 units".
        if (!geometry_->bounds.empty)
            status += tr("; %1 × %2 × %3 units").arg(number(hi.x - lo.x), number(hi.y - lo.y), number(hi.z - lo.z));
        if (geometry_->skippedTriangles > 0)
            status += tr("; %1 triangles not drawn (a vertex number out of range or not a number)")
                          .arg(geometry_->skippedTriangles);
        if (m == PreviewMode::uvSet2 && !geometry_->hasUv2) status += tr("; no UV set 2");
        if (m == PreviewMode::boneWeights && editorBone_)
            status += tr("; the bone selected in the bone editor");
        else if (m == PreviewMode::boneWeights && cboPreviewBone_->count() == 0)
            status += tr("; no bones");
        if (m == PreviewMode::takeOver) {
            const auto& flags = document_->calculatedWeights;
            // Only bytes equal to 1 are counted as vertices that took calculated weights.
            status += flags.empty() ? tr("; after Import Bones the vertices with calculated weights show in orange")
                                    : tr("; %1 vertices took calculated weights (orange)")
                                          .arg(std::count(flags.begin(), flags.end(), std::uint8_t{1}));
        }
    }
    lblPreviewStatus_->setFullText(status);
}

}  // namespace qmc::gui
