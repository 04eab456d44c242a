// "Import Meshes": an OBJ (or glTF) file loaded, bones and radiosity taken
// over from game meshes, and the result written as a game mesh ("Convert")
// at the import percentage, which the preview shows too.
#pragma once

#include "mesh_page.h"

class QLabel;
class QPushButton;

namespace qmc::gui {

class ImportPage final : public MeshPage {
    Q_OBJECT

public:
    explicit ImportPage(PageHost& host);

    void updateControls() override;
    QAbstractButton* openButton() const override;
    bool mayOpen(const QString& path) override;
    void load(const QString& path) override;
    bool opens(const QString& path) const override;
    float previewScale() const override;
    QString changesText() const override;

private slots:
    void cmdLoadObj_Click();
    void cmdLoadBones_Click();
    void cmdEditBones_Click();
    void cmdSaveToAMS_Click();
    void cmdImportRadiosity_Click();

private:
    QPushButton* cmdLoadObj_ = nullptr;
    QPushButton* cmdLoadBones_ = nullptr;
    QPushButton* cmdEditBones_ = nullptr;
    QPushButton* cmdSaveToAMS_ = nullptr;
    QPushButton* cmdImportRadiosity_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QLabel* lblFilename_ = nullptr;
};

}  // namespace qmc::gui
