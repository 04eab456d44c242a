// The preview's drawing surface: an OpenGL view of one mesh, orbited with
// the mouse. It owns what lives on the graphics card (the vertex buffer, the
// buffer of per-vertex values, the textures) and sends each of them again
// only when the panel hands it something new; it draws only when asked to by
// a change or by the window system, never on a timer.
//
// Mouse: left drag orbits, right or middle drag (or Shift + left) pans, the
// wheel zooms, a double click frames the mesh. Keys: F frames, a view's key
// (preview_views.h) asks for it (modeKeyPressed), W for the wireframe
// (wireframeKeyPressed).
#pragma once

#include <QImage>
#include <QOpenGLBuffer>
#include <QOpenGLExtraFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLVertexArrayObject>
#include <QOpenGLWidget>
#include <memory>
#include <vector>

#include "orbit_camera.h"
#include "preview_geometry.h"
#include "preview_views.h"

class QOpenGLTexture;

namespace qmc::gui {

// What a run of one material is drawn with.
struct PreviewMaterial {
    float diffuse[3] = {0.6f, 0.6f, 0.6f};
    // Null: the diffuse colour in its place.
    QImage texture;
};

class MeshView final : public QOpenGLWidget, protected QOpenGLExtraFunctions {
    Q_OBJECT

public:
    explicit MeshView(QWidget* parent = nullptr);
    ~MeshView() override;

    // The format the view asks for: OpenGL 3.3 core, or OpenGL ES 3.0 where
    // Qt runs on ES or the application's default format asks for ES.
    static QSurfaceFormat preferredFormat();

    // A new mesh (nullptr: none). materials[k] belongs to material number k;
    // one more at the end, when given, to the triangles without a valid
    // material. frameIt: the camera frames the mesh from the front.
    void setMesh(std::shared_ptr<const PreviewGeometry> geometry, std::vector<PreviewMaterial> materials, bool frameIt);
    // One value per vertex of the geometry, for the weight and take-over
    // views; empty draws every vertex as 0.
    void setValues(std::vector<float> values);
    void setMode(PreviewMode mode);
    void setWireframe(bool on);
    void frameMesh();

    const OrbitCamera& camera() const { return camera_; }
    // Where p appears in the view, in its (device-independent) pixels.
    QPointF project(const QVector3D& p) const;
    // Why the view cannot draw (shaders refused), empty while it can.
    const QString& problem() const { return problem_; }
    // How often a mesh went to the graphics card so far, and how often the
    // view drew (the window shows the last drawing again without drawing).
    int meshUploads() const { return meshUploads_; }
    int drawings() const { return drawings_; }

signals:
    void modeKeyPressed(qmc::gui::PreviewMode mode);
    void wireframeKeyPressed();
    // Once the view could not set itself up; problem() says why.
    void failed();

protected:
    void initializeGL() override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void releaseGL();
    void sendMesh();
    void sendValues();
    void sendLines();
    float aspect() const;

    std::shared_ptr<const PreviewGeometry> geometry_;
    std::vector<PreviewMaterial> materials_;
    std::vector<float> values_;
    PreviewMode mode_ = PreviewMode::textured;
    bool wireframe_ = false;
    OrbitCamera camera_;
    // Framing waits for the drawing, when the view has its final size.
    bool frameAtNextDrawing_ = false;

    QMetaObject::Connection contextLost_;
    int meshUploads_ = 0;
    int drawings_ = 0;
    bool ready_ = false;
    bool meshChanged_ = false;
    bool valuesChanged_ = false;
    QString problem_;
    QOpenGLShaderProgram program_;
    QOpenGLVertexArrayObject vao_;
    QOpenGLBuffer vertexBuffer_{QOpenGLBuffer::VertexBuffer};
    QOpenGLBuffer indexBuffer_{QOpenGLBuffer::IndexBuffer};
    QOpenGLBuffer valueBuffer_{QOpenGLBuffer::VertexBuffer};
    // Made when the wireframe is first drawn for a mesh: two vertex numbers per edge.
    QOpenGLBuffer lineBuffer_{QOpenGLBuffer::IndexBuffer};
    std::size_t lineIndices_ = 0;
    bool linesSent_ = false;
    // Of each material, its texture (null: none); shared by materials with the same picture.
    std::vector<std::shared_ptr<QOpenGLTexture>> textures_;
    QPoint lastMouse_;
};

}  // namespace qmc::gui
