// The main window's status bar (mesh_status_bar.h).
#include "mesh_status_bar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "controls.h"
#include "long_work.h"
#include "mesh_document.h"
#include "model/mesh_record.h"

namespace qmc::gui {

namespace {

QLabel* label(const char* name) {
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

QString yesNo(bool yes) { return yes ? QStringLiteral("yes") : QStringLiteral("no"); }

// A percentage as typed, shortened to what its box shows, so that whatever
// is typed there never widens the window.
QString percentText(const QLabel* on, const QString& typed) {
    const QFontMetrics metrics = on->fontMetrics();
    return metrics.elidedText(typed.trimmed(), Qt::ElideRight, metrics.horizontalAdvance(QStringLiteral("10000.0")));
}

}  // namespace

QString meshSummary(const MeshRecord& mesh) {
    // UV set 2 as "Import Radiosity" asks it of its source: a second set of
    // texture triangles with its vertices.
    const bool uv2 = mesh.numTextureTriangleArrays() >= 2 && mesh.numTextureVertexArrays() >= 2;
    return QStringLiteral("%1 vertices, %2 triangles, %3 materials; bones: %4; UV set 2: %5")
        .arg(mesh.numPositionVertices())
        .arg(mesh.numTriangles())
        .arg(mesh.numMaterials())
        .arg(yesNo(mesh.numBoneNames() > 0), yesNo(uv2));
}

MeshStatusBar::MeshStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusBar"));
    setSizeGripEnabled(false);
    file_ = new ElidedLabel("lblStatusFile");
    mesh_ = label("lblStatusMesh");
    scales_ = label("lblStatusScales");
    note_ = new ElidedLabel("lblStatusNote");
    addWidget(file_, 1);
    addWidget(note_, 1);
    addPermanentWidget(mesh_);
    addPermanentWidget(scales_);

    workBar_ = new QProgressBar;
    workBar_->setObjectName(QStringLiteral("prgWork"));
    workBar_->setMaximumWidth(workBar_->fontMetrics().horizontalAdvance(QStringLiteral("M")) * 12);
    cmdCancelWork_ = button("cmdCancelWork", QStringLiteral("Cancel"));
    cmdCancelWork_->setShortcut(Qt::Key_Escape);
    cmdCancelWork_->setToolTip(QStringLiteral("Stop the operation; the mesh and the files stay as they were (Esc)"));
    addPermanentWidget(workBar_);
    addPermanentWidget(cmdCancelWork_);
    workBar_->hide();
    cmdCancelWork_->hide();
}

void MeshStatusBar::follow(LongWork& work) {
    connect(&work, &LongWork::progressShown, this, [this] {
        showFraction(-1.0);
        cmdCancelWork_->setEnabled(true);
        workBar_->show();
        cmdCancelWork_->show();
    });
    connect(&work, &LongWork::progressed, this, &MeshStatusBar::showFraction);
    const auto hideProgress = [this] {
        workBar_->hide();
        cmdCancelWork_->hide();
    };
    connect(&work, &LongWork::progressHidden, this, hideProgress);
    connect(&work, &LongWork::ended, this, hideProgress);
    connect(cmdCancelWork_, &QPushButton::clicked, this, [this, &work] {
        // Pressed once is enough: the work ends at its next check.
        cmdCancelWork_->setEnabled(false);
        work.cancel();
    });
}

void MeshStatusBar::showFraction(double fraction) {
    constexpr int kSteps = 1000;
    if (fraction < 0) {
        workBar_->setRange(0, 0);  // moving to and fro: how far is not known
        return;
    }
    workBar_->setRange(0, kSteps);
    workBar_->setValue(static_cast<int>(fraction * kSteps));
}

void MeshStatusBar::showDocument(const MeshDocument& document, const QString& scaleToObj, const QString& scaleFromObj) {
    file_->setFullText(document.isOpen() ? document.path : QStringLiteral("No file"));
    if (!document.isOpen())
        mesh_->clear();
    else if (!document.readProblem.isEmpty())
        mesh_->setText(QStringLiteral("cannot be read"));
    else
        mesh_->setText(meshSummary(document.mesh));
    mesh_->setToolTip(document.readProblem);
    note_->setFullText(document.note);
    mesh_->setVisible(document.isOpen());
    scales_->setText(QStringLiteral("Scale to OBJ: %1 %, OBJ to AMS: %2 %")
                         .arg(percentText(scales_, scaleToObj), percentText(scales_, scaleFromObj)));
    scales_->setToolTip(
        QStringLiteral("Converting to OBJ: %1 %\nConverting OBJ to AMS: %2 %").arg(scaleToObj, scaleFromObj));
}

}  // namespace qmc::gui
