// The main window's status bar: what the selected tab works on (its file,
// the last thing worth knowing about its mesh, the counts of the mesh,
// whether it has bones and UV set 2) and the
// percentages the operations will scale by, as the scaling dialog's boxes
// stand. The window hands it all over in showDocument() from its one
// function for what the user sees; the bar keeps nothing of its own.
//
// While an operation runs longer than a moment (LongWork) the bar shows how
// far it is and a Cancel button (Esc) that stops it.
#pragma once

#include <QStatusBar>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qmc {
struct MeshRecord;
}

namespace qmc::gui {

class ElidedLabel;
class LongWork;
struct MeshDocument;

// "123 vertices, 200 triangles, 2 materials; bones: yes; UV set 2: no".
QString meshSummary(const MeshRecord& mesh);

class MeshStatusBar final : public QStatusBar {
    Q_OBJECT

public:
    explicit MeshStatusBar(QWidget* parent = nullptr);

    // scaleToObj and scaleFromObj: the texts of the scaling dialog's boxes.
    void showDocument(const MeshDocument& document, const QString& scaleToObj, const QString& scaleFromObj);

    // The progress and Cancel button of the operations work runs.
    void follow(LongWork& work);

private:
    void showFraction(double fraction);

    ElidedLabel* file_ = nullptr;
    ElidedLabel* note_ = nullptr;
    QWidget* texts_ = nullptr;  // the two above, side by side
    QLabel* mesh_ = nullptr;
    QLabel* scales_ = nullptr;
    QProgressBar* workBar_ = nullptr;
    QPushButton* cmdCancelWork_ = nullptr;
};

}  // namespace qmc::gui
