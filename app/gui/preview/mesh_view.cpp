// The preview's OpenGL view (mesh_view.h).
#include "mesh_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLTexture>
#include <QWheelEvent>
#include <cstddef>

#include "mesh_shaders.h"

namespace qmc::gui {

namespace {

// Where each attribute sits in a PreviewVertex.
const void* offset(std::size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// Converts any image format to RGBA8888 and builds the mipmap chain in the constructor, which the
// trilinear minification filter set below needs; Repeat wrapping tiles coordinates outside 0..1,
// so u = 1.25 samples like u = 0.25.
std::shared_ptr<QOpenGLTexture> makeTexture(const QImage& image) {
    // Rows go up as they are: texture coordinates of the game count v from
    // the top of the picture, as the image's first row is.
    auto texture = std::make_shared<QOpenGLTexture>(image.convertToFormat(QImage::Format_RGBA8888),
                                                    QOpenGLTexture::GenerateMipMaps);
    texture->setMinificationFilter(QOpenGLTexture::LinearMipMapLinear);
    texture->setMagnificationFilter(QOpenGLTexture::Linear);
    texture->setWrapMode(QOpenGLTexture::Repeat);
    return texture;
}

}  // namespace

// The format has to be set before the widget first shows, as that is when the context is made;
// StrongFocus lets clicks and tabbing give it focus, so the F, W and view keys reach
// keyPressEvent.
MeshView::MeshView(QWidget* parent) : QOpenGLWidget(parent) {
    setFormat(preferredFormat());
    setFocusPolicy(Qt::StrongFocus);
}

MeshView::~MeshView() {
    // The base class destroys the context after this object's members are
    // gone: its last signal must not reach them.
    disconnect(contextLost_);
    // Without ready_ nothing was created on the graphics card, or releaseGL already freed it when
    // the context was lost, so there is nothing to free.
    if (!ready_) return;
    makeCurrent();
    releaseGL();
    doneCurrent();
}

// ES is chosen when either the application's default format asks for it or Qt's OpenGL module is
// GLES; the 24-bit depth buffer is what the depth test in paintGL relies on.
QSurfaceFormat MeshView::preferredFormat() {
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    if (format.renderableType() == QSurfaceFormat::OpenGLES ||
        QOpenGLContext::openGLModuleType() == QOpenGLContext::LibGLES) {
        format.setRenderableType(QSurfaceFormat::OpenGLES);
        format.setVersion(3, 0);
        format.setProfile(QSurfaceFormat::NoProfile);
    } else {
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
    }
    format.setDepthBufferSize(24);
    return format;
}

// Only stores and marks: the upload waits for paintGL, where the context is current, so a mesh
// given before initializeGL is not lost.
void MeshView::setMesh(std::shared_ptr<const PreviewGeometry> geometry, std::vector<PreviewMaterial> materials,
                       bool frameIt) {
    geometry_ = std::move(geometry);
    materials_ = std::move(materials);
    meshChanged_ = true;
    if (frameIt) frameAtNextDrawing_ = true;
    update();
}

// Values are checked against the vertex count only when sent, because a new mesh may still be on
// its way.
void MeshView::setValues(std::vector<float> values) {
    values_ = std::move(values);
    valuesChanged_ = true;
    update();
}

// An unchanged mode returns early, so no drawing is asked for.
void MeshView::setMode(PreviewMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    update();
}

void MeshView::setWireframe(bool on) {
    if (on == wireframe_) return;
    wireframe_ = on;
    update();
}

// A zero height counts as 1, so an 800 by 0 view gives 800 rather than a division by zero.
float MeshView::aspect() const { return static_cast<float>(width()) / static_cast<float>(std::max(height(), 1)); }

// Unlike the framing asked for by setMesh, this keeps the current yaw and pitch and only moves and
// distances the camera.
void MeshView::frameMesh() {
    if (!geometry_ || geometry_->bounds.empty) return;
    const Vector3 c = geometry_->bounds.centre();
    camera_.frame(QVector3D(c.x, c.y, c.z), geometry_->bounds.radius(), aspect());
    update();
}

QPointF MeshView::project(const QVector3D& p) const { return camera_.project(p, size()); }

void MeshView::initializeGL() {
    initializeOpenGLFunctions();
    // The window system may take the context away (the view moves to
    // another window); what lived in it goes with it.
    contextLost_ = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        releaseGL();
        doneCurrent();
    });
    // ES needs 3.0 or more, desktop 3.3 or more: desktop 3.2 is refused, ES 3.0 passes.
    const bool es = context()->isOpenGLES();
    const QSurfaceFormat got = context()->format();
    if (got.majorVersion() < 3 || (!es && got.majorVersion() == 3 && got.minorVersion() < 3)) {
        problem_ = tr("The 3D preview needs OpenGL 3.3 or OpenGL ES 3.0; this display offers %1.%2.")
                       .arg(got.majorVersion())
                       .arg(got.minorVersion());
    } else if (!program_.addShaderFromSourceCode(QOpenGLShader::Vertex, meshVertexShader(es)) ||
               !program_.addShaderFromSourceCode(QOpenGLShader::Fragment, meshFragmentShader(es)) || !program_.link()) {
        problem_ = tr("The 3D preview's shaders were refused: %1").arg(program_.log().trimmed());
    }
    // On failure ready_ stays false, so paintGL only clears to the background colour.
    if (!problem_.isEmpty()) {
        emit failed();
        return;
    }
    vao_.create();
    vertexBuffer_.create();
    indexBuffer_.create();
    valueBuffer_.create();
    lineBuffer_.create();
    ready_ = true;
    // Both flags are set so that the first drawing in this context uploads whatever setMesh and
    // setValues gave, also after a lost context was made anew.
    meshChanged_ = valuesChanged_ = true;
}

// Must run with the context current: the textures and buffers are freed in it. Removing the
// shaders lets initializeGL add them to program_ again.
void MeshView::releaseGL() {
    textures_.clear();
    vertexBuffer_.destroy();
    indexBuffer_.destroy();
    valueBuffer_.destroy();
    lineBuffer_.destroy();
    vao_.destroy();
    program_.removeAllShaders();
    ready_ = false;
}

// Everything here runs with the vertex array bound, so it records the attribute layout and the
// index buffer; paintGL then needs only to bind it. Normals are signed bytes, normalised, so 127
// reads as 1.0 and -127 as -1.0.
void MeshView::sendMesh() {
    meshChanged_ = false;
    ++meshUploads_;
    const QOpenGLVertexArrayObject::Binder bound(&vao_);
    vertexBuffer_.bind();
    const std::size_t count = geometry_ ? geometry_->vertices.size() : 0;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(PreviewVertex)),
                 count ? geometry_->vertices.data() : nullptr, GL_STATIC_DRAW);
    constexpr auto stride = static_cast<GLsizei>(sizeof(PreviewVertex));
    glEnableVertexAttribArray(aPosition);
    glVertexAttribPointer(aPosition, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(PreviewVertex, position)));
    glEnableVertexAttribArray(aNormal);
    glVertexAttribPointer(aNormal, 3, GL_BYTE, GL_TRUE, stride, offset(offsetof(PreviewVertex, normal)));
    glEnableVertexAttribArray(aUv1);
    glVertexAttribPointer(aUv1, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(PreviewVertex, uv1)));
    glEnableVertexAttribArray(aUv2);
    glVertexAttribPointer(aUv2, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(PreviewVertex, uv2)));
    vertexBuffer_.release();
    indexBuffer_.bind();
    const std::size_t indices = geometry_ ? geometry_->indices.size() : 0;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices * sizeof(std::uint32_t)),
                 indices ? geometry_->indices.data() : nullptr, GL_STATIC_DRAW);
    // New indices make the old wireframe lines stale: they are rebuilt at the next wireframe
    // drawing.
    linesSent_ = false;

    // Materials that share a picture share its texture.
    textures_.clear();
    // textures_ always has one slot per material, so paintGL's textures_[k] is valid for every k
    // it accepts.
    textures_.resize(materials_.size());
    for (std::size_t k = 0; k < materials_.size(); ++k) {
        const QImage& image = materials_[k].texture;
        if (image.isNull()) continue;
        // A texture is shared by pictures with the same cache key: if materials 0 and 2 hold one
        // image, material 2 takes 0's texture and uploads nothing.
        for (std::size_t j = 0; j < k && !textures_[k]; ++j)
            if (materials_[j].texture.cacheKey() == image.cacheKey()) textures_[k] = textures_[j];
        if (!textures_[k]) textures_[k] = makeTexture(image);
    }
    // The values belong to the vertices: new vertices, values sent again.
    valuesChanged_ = true;
}

// Values that do not match the vertex count one for one are not sent; the attribute is disabled
// with a constant 0, so 10 values for 12 vertices draw all 12 as 0.
void MeshView::sendValues() {
    valuesChanged_ = false;
    const QOpenGLVertexArrayObject::Binder bound(&vao_);
    const bool fits = geometry_ && !values_.empty() && values_.size() == geometry_->vertices.size();
    if (!fits) {
        glDisableVertexAttribArray(aValue);
        glVertexAttrib1f(aValue, 0.0f);
        return;
    }
    valueBuffer_.bind();
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(values_.size() * sizeof(float)), values_.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(aValue);
    glVertexAttribPointer(aValue, 1, GL_FLOAT, GL_FALSE, sizeof(float), nullptr);
    valueBuffer_.release();
}

// Called from paintGL with the vertex array bound, so binding lineBuffer_ replaces its index
// buffer; paintGL binds indexBuffer_ back. Each triangle gives its three edges, so an edge shared
// by two triangles is drawn twice.
void MeshView::sendLines() {
    linesSent_ = true;
    const std::vector<std::uint32_t> lines = geometry_ ? wireframeIndices(*geometry_) : std::vector<std::uint32_t>();
    lineIndices_ = lines.size();
    lineBuffer_.bind();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(std::uint32_t)),
                 lines.empty() ? nullptr : lines.data(), GL_STATIC_DRAW);
}

// The clear comes before the readiness check, so a failed or empty view still shows its
// background.
void MeshView::paintGL() {
    ++drawings_;
    glClearColor(0.16f, 0.18f, 0.21f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ready_ || !geometry_) return;
    // The request is used up even for empty bounds, so a later mesh does not reframe unless asked.
    if (frameAtNextDrawing_) {
        frameAtNextDrawing_ = false;
        if (!geometry_->bounds.empty) {
            const Vector3 c = geometry_->bounds.centre();
            camera_.frameFromFront(QVector3D(c.x, c.y, c.z), geometry_->bounds.radius(), aspect());
        }
    }
    // The mesh goes first: sendMesh marks the values changed, and sendValues then sends them for
    // the new vertices.
    if (meshChanged_) sendMesh();
    if (valuesChanged_) sendValues();

    glEnable(GL_DEPTH_TEST);
    // LEQUAL lets the lines pass where their depth equals the faces' depth.
    glDepthFunc(GL_LEQUAL);
    // No culling: both sides of every face are drawn.
    glDisable(GL_CULL_FACE);
    program_.bind();
    program_.setUniformValue("uView", camera_.view());
    program_.setUniformValue("uProjection", camera_.projection(aspect()));
    program_.setUniformValue("uMode", previewView(mode_).shaderMode);
    program_.setUniformValue("uLines", 0);
    // Texture unit 0, the one each run's texture is bound to below.
    program_.setUniformValue("uTexture", 0);
    const QOpenGLVertexArrayObject::Binder bound(&vao_);
    indexBuffer_.bind();
    // The lines of the wireframe lie on the faces: the faces step back a little.
    if (wireframe_) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.0f, 1.0f);
    }
    // Runs without a known material are drawn with the default grey and no texture.
    const PreviewMaterial none;
    for (const MaterialRun& run : geometry_->runs) {
        const auto k = static_cast<std::size_t>(run.materialNr);
        const bool known = run.materialNr >= 0 && k < materials_.size();
        const PreviewMaterial& material = known ? materials_[k] : none;
        QOpenGLTexture* texture = known ? textures_[k].get() : nullptr;
        program_.setUniformValue("uDiffuse", material.diffuse[0], material.diffuse[1], material.diffuse[2]);
        program_.setUniformValue("uHasTexture", texture ? 1 : 0);
        if (texture) texture->bind(0);
        // run.first counts indices; the byte offset is four per index, so first 300 starts at byte
        // 1200.
        glDrawElements(GL_TRIANGLES, run.count, GL_UNSIGNED_INT,
                       offset(static_cast<std::size_t>(run.first) * sizeof(std::uint32_t)));
        if (texture) texture->release(0);
    }
    // Disabled even when it was not enabled, so the lines are drawn without the offset.
    glDisable(GL_POLYGON_OFFSET_FILL);
    if (wireframe_) {
        if (!linesSent_) sendLines();
        lineBuffer_.bind();
        program_.setUniformValue("uLines", 1);
        glDrawElements(GL_LINES, static_cast<GLsizei>(lineIndices_), GL_UNSIGNED_INT, nullptr);
        // The vertex array keeps the triangles' numbers between frames.
        indexBuffer_.bind();
    }
    program_.release();
}

// Storing the press point makes the first move's delta start from it.
void MeshView::mousePressEvent(QMouseEvent* event) {
    lastMouse_ = event->position().toPoint();
    setFocus(Qt::MouseFocusReason);
}

void MeshView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QPoint d = at - lastMouse_;
    lastMouse_ = at;
    const Qt::MouseButtons buttons = event->buttons();
    // Shift turns a left drag into a pan; any other held button pans too, and a move without
    // buttons draws nothing.
    if (buttons & Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier))
        camera_.orbit(static_cast<float>(d.x()), static_cast<float>(d.y()));
    else if (buttons & (Qt::LeftButton | Qt::RightButton | Qt::MiddleButton))
        camera_.pan(static_cast<float>(d.x()), static_cast<float>(d.y()), height());
    else
        return;
    update();
}

void MeshView::mouseDoubleClickEvent(QMouseEvent*) { frameMesh(); }

void MeshView::wheelEvent(QWheelEvent* event) {
    // One wheel notch of 120 units is one step; each step brings the camera to 0.85 of its
    // distance.
    camera_.zoom(static_cast<float>(event->angleDelta().y()) / 120.0f);
    update();
}

void MeshView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Keys not taken here go to the base class, so they can reach the parent widgets.
    if (const PreviewView* view = previewViewOfKey(key))
        emit modeKeyPressed(view->mode);
    else if (key == Qt::Key_F)
        frameMesh();
    else if (key == Qt::Key_W)
        emit wireframeKeyPressed();
    else
        QOpenGLWidget::keyPressEvent(event);
}

}  // namespace qmc::gui
