// The 3D preview beside the main window's tabs: the mesh of the selected
// tab in one of five views, with the view chooser, the bone list of the
// weight view and the wireframe switch above it and a line of what it shows
// below it.
//
// The main window says which document to show (show()) from its one
// function for what the user sees, as often as it likes: the panel builds
// the vertex data again only when the document, its revision or the scale
// differ from what it shows, and the camera frames the mesh again only
// when it is another load. Building is plain work on the MeshRecord
// (preview_geometry.h); only MeshView touches OpenGL.
//
// Where the display offers no OpenGL (Qt's offscreen platform, an old
// driver) the panel shows a line saying so instead, reads nothing and
// builds nothing; isLive() tells the main window so.
#pragma once

#include <QSet>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "mesh_view.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedLayout;

namespace qmc::gui {

struct MeshDocument;
class ElidedLabel;
class HeatLegend;

class PreviewPanel final : public QWidget {
    Q_OBJECT

public:
    explicit PreviewPanel(QWidget* parent = nullptr);

    // True while the panel draws (an OpenGL view that works).
    bool isLive() const;
    // Room for the mesh before the window is made larger.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The mesh of document (nullptr: none), positions multiplied by scale.
    void show(const MeshDocument* document, float scale = 1.0f);

    // While the bone editor is open: the weight view of its selected bone
    // (-1: none selected), whatever was chosen here; nullopt gives the
    // panel's own choice back.
    void followBoneEditor(std::optional<std::int32_t> bone);

    // While an operation works on the mesh shown, the choices that would
    // read it (view, bone) wait; the camera still moves.
    void setMeshBusy(bool busy);

    PreviewMode mode() const;
    // The view, or nullptr while the panel is not live.
    MeshView* view() const { return live_ ? view_ : nullptr; }

signals:
    // A line for the debug box: a texture that is missing, once per load.
    void debugLine(const QString& line);

private slots:
    void cboPreviewView_Click(int index);
    void cboPreviewBone_Click(int index);
    void chkPreviewWireframe_Click(bool on);

private:
    void buildControls();
    void addViewKeys();
    void goDark(const QString& why);
    void rebuild(bool newLoad);
    std::vector<PreviewMaterial> materials();
    void fillBoneList(bool newLoad);
    std::int32_t boneShown() const;
    void sendValues();
    void updateControls();

    bool live_ = false;
    const MeshDocument* document_ = nullptr;
    std::uint64_t revision_ = 0;
    std::uint64_t loads_ = 0;
    float scale_ = 1.0f;
    std::shared_ptr<const PreviewGeometry> geometry_;
    // The textures listed in the debug box, with the document and load
    // they were missing for.
    QSet<QString> missingListed_;
    std::optional<std::int32_t> editorBone_;
    bool meshBusy_ = false;
    // What the values sent to the view stand for, so that they are sent again only when that changes.
    struct ValuesKey {
        const PreviewGeometry* geometry = nullptr;
        PreviewMode mode = PreviewMode::textured;
        std::int32_t bone = -1;
        bool operator==(const ValuesKey&) const = default;
    } valuesSent_;

    QComboBox* cboPreviewView_ = nullptr;
    QComboBox* cboPreviewBone_ = nullptr;
    QCheckBox* chkPreviewWireframe_ = nullptr;
    ElidedLabel* lblPreviewStatus_ = nullptr;
    HeatLegend* legend_ = nullptr;
    QStackedLayout* surface_ = nullptr;
    MeshView* view_ = nullptr;
    QLabel* lblNoPreview_ = nullptr;
};

}  // namespace qmc::gui
