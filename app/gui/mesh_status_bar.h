// The main window's status bar: what the selected tab works on (its file,
// the last thing worth knowing about its mesh, the counts of the mesh,
// whether it has bones and UV set 2) and the
// percentages the operations will scale by, as the scaling dialog's boxes
// stand. The window hands it all over in showDocument() from its one
// function for what the user sees; the bar keeps nothing of its own.
#pragma once

#include <QStatusBar>

class QLabel;

namespace qmc {
struct MeshRecord;
}

namespace qmc::gui {

class ElidedLabel;
struct MeshDocument;

// "123 vertices, 200 triangles, 2 materials; bones: yes; UV set 2: no".
QString meshSummary(const MeshRecord& mesh);

class MeshStatusBar final : public QStatusBar {
    Q_OBJECT

public:
    explicit MeshStatusBar(QWidget* parent = nullptr);

    // scaleToObj and scaleFromObj: the texts of the scaling dialog's boxes.
    void showDocument(const MeshDocument& document, const QString& scaleToObj, const QString& scaleFromObj);

private:
    ElidedLabel* file_ = nullptr;
    ElidedLabel* note_ = nullptr;
    QLabel* mesh_ = nullptr;
    QLabel* scales_ = nullptr;
};

}  // namespace qmc::gui
