// "Edit Meshes": a game mesh opened, its materials and bones edited, and
// saved in its text form (an ".ams" over itself, a ".wms" beside itself).
#pragma once

#include "mesh_page.h"

class QLineEdit;
class QPushButton;

namespace qmc::gui {

class EditPage final : public MeshPage {
    Q_OBJECT

public:
    explicit EditPage(PageHost& host);

    void updateControls() override;
    QAbstractButton* openButton() const override;
    QAbstractButton* saveButton() const override;
    bool mayOpen(const QString& path) override;
    void load(const QString& path) override;
    bool opens(const QString& path) const override;
    QString changesText() const override;

private slots:
    void cmdBrowseEdit_Click();
    void cmdEditBonesEdit_Click();
    void cmdSaveEdit_Click();

private:
    QString savePath() const;

    QPushButton* cmdBrowseEdit_ = nullptr;
    QLineEdit* txtInputFileEdit_ = nullptr;
    QPushButton* cmdEditBonesEdit_ = nullptr;
    QPushButton* cmdSaveEdit_ = nullptr;
};

}  // namespace qmc::gui
