// "Export Meshes": a game mesh chosen (browse, a drop) and converted beside
// itself to OBJ, glTF or its other game form. The chosen file is read for
// the preview and the status bar only; every conversion reads it again.
#pragma once

#include "mesh_page.h"

class QLineEdit;
class QPushButton;

namespace qmc::gui {

class ExportPage final : public MeshPage {
    Q_OBJECT

public:
    explicit ExportPage(PageHost& host);

    void updateControls() override;
    QAbstractButton* openButton() const override;
    void load(const QString& path) override;
    bool opens(const QString& path) const override;
    bool showsMaterials() const override { return false; }

private slots:
    void cmdBrowse_Click();
    void cmdConvertObj_Click();
    void cmdConvertGltf_Click();
    void cmdConvertMS_Click();

private:
    enum class ConvertMS { untouched, toAms, toWms };

    // Follows the game mesh files chosen (a name that is neither ".ams" nor
    // ".wms" leaves it as it was).
    ConvertMS convertMS_ = ConvertMS::untouched;

    QPushButton* cmdBrowse_ = nullptr;
    QLineEdit* txtInputFile_ = nullptr;
    QPushButton* cmdConvertObj_ = nullptr;
    QPushButton* cmdConvertGltf_ = nullptr;
    QPushButton* cmdConvertMS_ = nullptr;
};

}  // namespace qmc::gui
