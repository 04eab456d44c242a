// The main window's status bar (mesh_status_bar.h).
#include "mesh_status_bar.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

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

// The file and the note side by side in the room the counts and the
// percentages leave. Both are whole while both fit; else the shorter is
// whole when it fits in half the room and the other has the rest, and only
// when neither does each has half. A layout's stretch would halve the room
// even for a note that is empty. Asks for no width, as its labels do.
class TextPair final : public QWidget {
public:
    TextPair(ElidedLabel* first, ElidedLabel* second) : first_(first), second_(second) {
        setObjectName(QStringLiteral("statusTexts"));
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        first_->setParent(this);
        second_->setParent(this);
    }

    QSize sizeHint() const override { return {0, std::max(first_->sizeHint().height(), second_->sizeHint().height())}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    void arrange() {
        const int gap = second_->fullText().isEmpty() ? 0 : style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
        const int room = std::max(width() - std::max(gap, 0), 0);
        const int half = room / 2;
        const int firstNeeds = needs(first_), secondNeeds = needs(second_);
        int firstWidth = half;
        if (firstNeeds + secondNeeds <= room || firstNeeds <= half)
            firstWidth = firstNeeds;
        else if (secondNeeds <= half)
            firstWidth = room - secondNeeds;
        firstWidth = std::min(firstWidth, room);
        first_->setGeometry(0, 0, firstWidth, height());
        second_->setGeometry(firstWidth + std::max(gap, 0), 0, room - firstWidth, height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        arrange();
    }

private:
    // The label's width for its whole text: ElidedLabel keeps a character's
    // room beside it, and eliding measures the text a pixel wider at times
    // than its advance (fractional widths rounded up).
    static int needs(const ElidedLabel* label) {
        if (label->fullText().isEmpty()) return 0;
        const QMargins m = label->contentsMargins();
        const QFontMetrics metrics = label->fontMetrics();
        return metrics.horizontalAdvance(label->fullText()) + metrics.averageCharWidth() + 2 + m.left() + m.right() +
               2 * label->margin();
    }

    ElidedLabel* first_;
    ElidedLabel* second_;
};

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
    texts_ = new TextPair(file_, note_);
    addWidget(texts_, 1);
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
    static_cast<TextPair*>(texts_)->arrange();
    mesh_->setVisible(document.isOpen());
    scales_->setText(QStringLiteral("Scale to OBJ: %1 %, OBJ to AMS: %2 %")
                         .arg(percentText(scales_, scaleToObj), percentText(scales_, scaleFromObj)));
    scales_->setToolTip(
        QStringLiteral("Converting to OBJ: %1 %\nConverting OBJ to AMS: %2 %").arg(scaleToObj, scaleFromObj));
}

}  // namespace qmc::gui
