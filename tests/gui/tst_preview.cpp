// The 3D preview as a modder sees it, drawn by Mesa's software renderer on
// a display of the test's own (with_xvfb.sh): the colours under known
// vertices and triangles of the example character in the weight, take-over
// and textured views, the bone editor steering the weight view, what the
// mouse and keys do to the camera, and that nothing is drawn or sent to the
// graphics card again without a change. QMC_TEST_OPENGL=es runs it all
// through OpenGL ES 3.0 instead of OpenGL 3.3 core.
//
// Colours are compared by their shade (each channel over the largest): the
// light dims a colour by a factor and keeps its shade.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QOpenGLContext>
#include <QPlainTextEdit>
#include <QSurfaceFormat>
#include <functional>

#include "controls.h"
#include "form1.h"
#include "form2.h"
#include "gui_test_support.h"
#include "mesh_text.h"
#include "model/feedback.h"
#include "operations/export_operations.h"
#include "preview/heat_legend.h"
#include "preview/mesh_view.h"
#include "preview/preview_panel.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

class PreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void weightViewShowsTheHeatOfEachVertex_data();
    void weightViewShowsTheHeatOfEachVertex();
    void boneEditorSteersTheWeightView();
    void takeOverMarksTheVerticesWithCalculatedWeights();
    void texturesAndTheirDiffuseFallback_data();
    void texturesAndTheirDiffuseFallback();
    void importPercentageScalesThePreview();
    void mouseAndKeysMoveTheCamera();
    void viewKeysWorkUnlessATextBoxHasTheFocus_data();
    void viewKeysWorkUnlessATextBoxHasTheFocus();
    void nothingIsDrawnOrSentAgainWithoutAChange();
    void captionStaysOneLineAndTheLegendKeepsItsRoom();
    void everyControlSaysWhatItDoes();
};

namespace {

QVector3D shade(const QColor& c) {
    const float top = std::max({c.redF(), c.greenF(), c.blueF()});
    if (top <= 0) return {};
    return QVector3D(c.redF(), c.greenF(), c.blueF()) / top;
}

QString text(const QVector3D& v) { return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z()); }

// QCOMPARE of shades with a tolerance: the value at a pixel is the vertex's
// value plus what changes over the fraction of a pixel to the vertex.
#define QMC_COMPARE_SHADE(actual, expected)                                                                   \
    do {                                                                                                      \
        const QVector3D a_ = (actual), e_ = (expected);                                                       \
        QVERIFY2((a_ - e_).length() < 0.12f,                                                                  \
                 qPrintable(QStringLiteral("shade ") + text(a_) + QStringLiteral(", expected ") + text(e_))); \
    } while (false)

QVector3D at(const qmc::Vector3& v) { return {v.x, v.y, v.z}; }

QVector3D centre(const qmc::MeshRecord& mesh, const qmc::Triangle& t) {
    QVector3D sum;
    for (const int32_t p : t.positionVertexNr) sum += at(mesh.positionVertices[static_cast<std::size_t>(p)]);
    return sum / 3;
}

// Large enough for the preview's pixels to tell the parts apart.
struct Window : MainWindow {
    Window() {
        form.resize(1400, 900);
        exposed = QTest::qWaitForWindowExposed(&form);
    }

    bool exposed = false;

    MeshView* view() { return get<MeshView>("previewView"); }
    void viewMode(PreviewMode mode) {
        QComboBox* views = get<QComboBox>("cboPreviewView");
        chooseRow(views, views->findData(static_cast<int>(mode)));
    }
    bool chooseBone(const QString& name) {
        QComboBox* bones = get<QComboBox>("cboPreviewBone");
        const int row = bones->findText(name);
        if (row < 0) return false;
        chooseRow(bones, row);
        return bones->currentText() == name;
    }
    QString status() { return get<ElidedLabel>("lblPreviewStatus")->fullText(); }
    QImage frame() { return view()->grabFramebuffer(); }
    // The colour drawn where p appears, in the frame.
    QColor colourAt(const QImage& frame, const QVector3D& p) {
        const QPointF pixel = view()->project(p) * frame.devicePixelRatio();
        return frame.pixelColor(pixel.toPoint());
    }
    // Of the pixels around where vertex p appears, the shade nearest to
    // expected: a vertex's own value is drawn only at the vertex, and the
    // pixel centres nearest to it are up to a pixel away, where a steep
    // slope of the value has changed it already.
    QVector3D shadeAtVertex(const QImage& frame, const QVector3D& p, const QVector3D& expected) {
        const QPoint pixel = (view()->project(p) * frame.devicePixelRatio()).toPoint();
        QVector3D best = shade(frame.pixelColor(pixel));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QVector3D s = shade(frame.pixelColor(pixel + QPoint(dx, dy)));
                if ((s - expected).length() < (best - expected).length()) best = s;
            }
        return best;
    }
    // Of the triangles `which` accepts, the one whose centre is nearest the
    // camera: on the example's round body that one faces it in full view.
    int nearestTriangle(const qmc::MeshRecord& mesh, const std::function<bool(int)>& which) {
        const QMatrix4x4 v = view()->camera().view();
        int best = -1;
        float bestDepth = 0;
        for (int t = 0; t < mesh.numTriangles(); ++t) {
            if (!which(t)) continue;
            const float depth = v.map(centre(mesh, mesh.triangles[static_cast<std::size_t>(t)])).z();
            if (best < 0 || depth > bestDepth) best = t, bestDepth = depth;
        }
        return best;
    }
};

qmc::MeshRecord example(const QString& name) {
    qmc::SilentFeedback quiet;
    return qmc::readGameMesh(pathBytes(examplePath(name)), quiet);
}

void writePng(const QString& path, const QColor& colour) {
    QDir().mkpath(QFileInfo(path).path());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path));
}

}  // namespace

void PreviewTest::initTestCase() {
    isolateSettings();
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QMC_FIND(MeshView, view, &form, "previewView");
    view->grabFramebuffer();
    QVERIFY2(view->context() && view->problem().isEmpty(), qPrintable(view->problem()));
    // The run asked for ES really draws through ES.
    QCOMPARE(view->context()->isOpenGLES(), qgetenv("QMC_TEST_OPENGL") == "es");
}

void PreviewTest::weightViewShowsTheHeatOfEachVertex_data() {
    QTest::addColumn<QString>("bone");
    QTest::addColumn<int>("vertex");
    QTest::addColumn<QVector3D>("heat");
    QTest::addColumn<double>("weight");

    // Weights of examples/character.wms; heat runs blue 0, cyan 0.25,
    // green 0.5, yellow 0.75, red 1.
    QTest::newRow("Head 0.3 at 55") << "Head" << 55 << QVector3D(0, 1, 0.8f) << 0.3;
    QTest::newRow("Head 0.25 at 42") << "Head" << 42 << QVector3D(0, 1, 1) << 0.25;
    QTest::newRow("Head none at 56") << "Head" << 56 << QVector3D(0, 0, 1) << 0.0;
    QTest::newRow("Neck 1 at 56") << "Neck" << 56 << QVector3D(1, 0, 0) << 1.0;
    QTest::newRow("Neck 0.25 at 41") << "Neck" << 41 << QVector3D(0, 1, 1) << 0.25;
    QTest::newRow("Chest 0.75 at 41") << "Chest" << 41 << QVector3D(1, 1, 0) << 0.75;
    QTest::newRow("Chest 0.5 at 42") << "Chest" << 42 << QVector3D(0, 1, 0) << 0.5;
    QTest::newRow("Left Arm 1 at 68") << "Left Arm" << 68 << QVector3D(1, 0, 0) << 1.0;
    QTest::newRow("Left Arm 0.25 at 54") << "Left Arm" << 54 << QVector3D(0, 1, 1) << 0.25;
}

void PreviewTest::weightViewShowsTheHeatOfEachVertex() {
    QFETCH(QString, bone);
    QFETCH(int, vertex);
    QFETCH(QVector3D, heat);
    QFETCH(double, weight);
    // The file chosen on "Export Meshes" is read at once for the preview.
    Window w;
    w.tab(kExportTab);
    w.choose("cmdBrowse", examplePath(QStringLiteral("character.wms")));
    w.viewMode(PreviewMode::boneWeights);
    QVERIFY(w.chooseBone(bone));
    const qmc::MeshRecord mesh = example(QStringLiteral("character.wms"));
    const QImage frame = w.frame();
    QMC_COMPARE_SHADE(w.shadeAtVertex(frame, at(mesh.positionVertices[static_cast<std::size_t>(vertex)]), heat), heat);
    // The legend below shows the same colour at that weight.
    QMC_FIND(HeatLegend, legend, &w.form, "previewLegend");
    QVERIFY(legend->isVisible());
    const QImage key = legend->grab().toImage();
    const QRect ramp = legend->ramp();
    const QPoint point(ramp.left() + qRound(weight * (ramp.width() - 1)), ramp.center().y());
    QMC_COMPARE_SHADE(shade(key.pixelColor(point * key.devicePixelRatio())), heat);
    QCOMPARE(w.desktop.unexpected, QString());
    QCOMPARE(w.desktop.messages.size(), 0);
}

void PreviewTest::boneEditorSteersTheWeightView() {
    // An OBJ with the character's positions, its bones taken over exactly.
    Window w;
    const QString obj = makeObjFixture(w.dir, QStringLiteral("obj"));
    w.tab(kImportTab);
    w.choose("cmdLoadObj", obj);
    w.choose("cmdLoadBones", examplePath(QStringLiteral("character.wms")));
    w.desktop.messages.clear();
    const qmc::MeshRecord& mesh = w.form.currentMesh();
    const QVector3D v56 = at(mesh.positionVertices[56]), v68 = at(mesh.positionVertices[68]);
    QComboBox* viewChooser = w.get<QComboBox>("cboPreviewView");
    QCOMPARE(w.form.findChild<PreviewPanel*>()->mode(), PreviewMode::textured);

    // While the editor is open the weight view follows its selected bone.
    QVector3D shadeNeck, shadeLeftArm;
    PreviewMode modeInEditor{};
    bool chooserEnabled = true;
    w.desktop.dialogScripts.push_back([&](QDialog& editor) {
        QListWidget* names = find<QListWidget>(&editor, QStringLiteral("lstBoneNames"));
        clickRow(names, rowTexts(names).indexOf(QStringLiteral("Neck")));
        QImage frame = w.frame();
        shadeNeck = w.shadeAtVertex(frame, v56, QVector3D(1, 0, 0));
        modeInEditor = w.form.findChild<PreviewPanel*>()->mode();
        chooserEnabled = viewChooser->isEnabled();
        clickRow(names, rowTexts(names).indexOf(QStringLiteral("Left Arm")));
        frame = w.frame();
        shadeLeftArm = w.shadeAtVertex(frame, v68, QVector3D(1, 0, 0));
    });
    click(w.get("cmdEditBones"));
    QCOMPARE(modeInEditor, PreviewMode::boneWeights);
    QVERIFY(!chooserEnabled);
    QMC_COMPARE_SHADE(shadeNeck, QVector3D(1, 0, 0));
    QMC_COMPARE_SHADE(shadeLeftArm, QVector3D(1, 0, 0));
    // Closed, the panel's own choice is back.
    QCOMPARE(w.form.findChild<PreviewPanel*>()->mode(), PreviewMode::textured);
    QVERIFY(viewChooser->isEnabled());
    QCOMPARE(w.desktop.unexpected, QString());
}

void PreviewTest::takeOverMarksTheVerticesWithCalculatedWeights() {
    // The edited character: six hat vertices moved up, the rest in place.
    Window w;
    const QString obj = copyExample(w.dir, QStringLiteral("edit"), QStringLiteral("character_edit.obj"));
    copyExample(w.dir, QStringLiteral("edit"), QStringLiteral("character_edit.mtl"));
    w.tab(kImportTab);
    w.choose("cmdLoadObj", obj);
    w.viewMode(PreviewMode::takeOver);
    const qmc::MeshRecord& mesh = w.form.currentMesh();
    const auto moved = [&](int32_t v) { return mesh.positionVertices[static_cast<std::size_t>(v)].y > 22.6f; };
    const auto allMoved = [&](int t) {
        const auto& p = mesh.triangles[static_cast<std::size_t>(t)].positionVertexNr;
        return moved(p[0]) && moved(p[1]) && moved(p[2]);
    };
    const auto noneMoved = [&](int t) {
        const auto& p = mesh.triangles[static_cast<std::size_t>(t)].positionVertexNr;
        return !moved(p[0]) && !moved(p[1]) && !moved(p[2]);
    };
    const int hat = w.nearestTriangle(mesh, allMoved), body = w.nearestTriangle(mesh, noneMoved);
    QVERIFY(hat >= 0 && body >= 0);
    const QVector3D orange(1, 0.45f, 0), grey(1, 1, 1);

    // Before the take-over nothing is marked.
    QImage frame = w.frame();
    QMC_COMPARE_SHADE(shade(w.colourAt(frame, centre(mesh, mesh.triangles[hat]))), grey);

    w.choose("cmdLoadBones", examplePath(QStringLiteral("character.wms")));
    QVERIFY2(w.status().contains(QStringLiteral("6 vertices took calculated weights")), qPrintable(w.status()));
    frame = w.frame();
    QMC_COMPARE_SHADE(shade(w.colourAt(frame, centre(mesh, mesh.triangles[hat]))), orange);
    QMC_COMPARE_SHADE(shade(w.colourAt(frame, centre(mesh, mesh.triangles[body]))), grey);

    // Loading the file again starts without marks.
    w.desktop.answers.push_back(true);  // drop the imported bones
    w.choose("cmdLoadObj", obj);
    frame = w.frame();
    QMC_COMPARE_SHADE(shade(w.colourAt(frame, centre(mesh, mesh.triangles[hat]))), grey);
    QCOMPARE(w.desktop.unexpected, QString());
}

void PreviewTest::texturesAndTheirDiffuseFallback_data() {
    QTest::addColumn<QString>("skinFile");

    // The game finds "..\texture\skin.png" from the mesh's folder "meshes".
    QTest::newRow("game layout") << "texture/skin.png";
    QTest::newRow("any letter case") << "TEXTURE/Skin.PNG";
    QTest::newRow("texture folder beside the mesh") << "meshes/texture/skin.png";
}

void PreviewTest::texturesAndTheirDiffuseFallback() {
    QFETCH(QString, skinFile);
    // Only "skin" exists, a green picture; "cloth" and "boots" are missing.
    Window w;
    const QString wms = copyExample(w.dir, QStringLiteral("meshes"), QStringLiteral("character.wms"));
    writePng(w.dir.filePath(skinFile), QColor(0, 200, 0));
    w.tab(kEditTab);
    w.choose("cmdBrowseEdit", wms);
    const qmc::MeshRecord& mesh = w.form.editMesh();
    const auto ofMaterial = [&](int m) {
        return [&mesh, m](int t) { return mesh.triangles[static_cast<std::size_t>(t)].materialNr == m; };
    };
    const int skin = w.nearestTriangle(mesh, ofMaterial(0)), cloth = w.nearestTriangle(mesh, ofMaterial(1));
    QVERIFY(skin >= 0 && cloth >= 0);
    const auto diffuse = [&](int m) {
        const qmc::Colour& c = mesh.materials[static_cast<std::size_t>(m)].diffuse;
        return shade(QColor::fromRgbF(c[0], c[1], c[2]));
    };

    QImage frame = w.frame();
    QMC_COMPARE_SHADE(shade(w.colourAt(frame, centre(mesh, mesh.triangles[skin]))), QVector3D(0, 1, 0));
    QMC_COMPARE_SHADE(shade(w.colourAt(frame, centre(mesh, mesh.triangles[cloth]))), diffuse(1));
    // Each missing texture is listed once, whatever is drawn or changed after.
    const auto missingLines = [&] {
        QStringList lines = boxLines(w.get<QPlainTextEdit>("Text1")->toPlainText());
        return lines.filter(QStringLiteral("Preview: texture"));
    };
    QCOMPARE(missingLines().size(), 2);
    QVERIFY(missingLines().filter(QStringLiteral("cloth.png")).size() == 1);
    QVERIFY(missingLines().filter(QStringLiteral("boots.png")).size() == 1);
    type(w.get<QLineEdit>("txtName"), QStringLiteral("Renamed"));
    click(w.get("cmdMatApply"));
    w.viewMode(PreviewMode::flat);
    w.viewMode(PreviewMode::textured);
    w.tab(kImportTab);
    w.tab(kEditTab);
    frame = w.frame();
    QCOMPARE(missingLines().size(), 2);
    // Opened again, they are missing again.
    w.desktop.answers.push_back(true);  // the material change is dropped
    w.choose("cmdBrowseEdit", wms);
    QCOMPARE(missingLines().size(), 4);
    // The material colours view shows the diffuse colour of the skin too.
    w.viewMode(PreviewMode::flat);
    frame = w.frame();
    QMC_COMPARE_SHADE(shade(w.colourAt(frame, centre(mesh, mesh.triangles[skin]))), diffuse(0));
    QCOMPARE(w.desktop.unexpected, QString());
}

void PreviewTest::importPercentageScalesThePreview() {
    // "Import Meshes" shows the mesh as "Convert" will write it: typing
    // another percentage in the scaling options scales the preview at once,
    // around the origin, the camera staying where it is.
    Window w;
    w.tab(kImportTab);
    w.choose("cmdLoadObj", makeObjFixture(w.dir, QStringLiteral("obj")));
    MeshView* view = w.view();
    const qmc::MeshRecord& mesh = w.form.currentMesh();
    QVector3D hat;  // the middle of the hat, the six vertices from 117
    for (std::size_t v = 117; v < 123; ++v) hat += at(mesh.positionVertices[v]) / 6;
    const QVector3D body = centre(mesh, mesh.triangles[w.nearestTriangle(mesh, [](int) { return true; })]);
    const QImage whole = w.frame();
    const QColor background = whole.pixelColor(0, 0);  // the corner shows no mesh
    QVERIFY(w.colourAt(whole, hat) != background);
    QVERIFY2(w.status().contains(QStringLiteral("20.17 × 22.83 × 20.52")), qPrintable(w.status()));
    const float distance = view->camera().distance();

    w.form.findChild<QAction*>(QStringLiteral("mnuFileScale"))->trigger();
    type(find<QLineEdit>(&w.form.scalingOptions(), QStringLiteral("txtScaleFromObj")), QStringLiteral("50"));
    w.form.scalingOptions().hide();
    const QImage frame = w.frame();
    QVERIFY2(w.status().contains(QStringLiteral("10.09 × 11.42 × 10.26")), qPrintable(w.status()));
    QCOMPARE(view->camera().distance(), distance);
    QCOMPARE(w.colourAt(frame, hat), background);
    QVERIFY(w.colourAt(frame, body / 2) != background);
    // The other tabs show their meshes as they are.
    w.tab(kEditTab);
    QVERIFY2(w.status().contains(QStringLiteral("No mesh")), qPrintable(w.status()));
    QCOMPARE(w.desktop.unexpected, QString());
}

void PreviewTest::mouseAndKeysMoveTheCamera() {
    Window w;
    w.tab(kEditTab);
    w.choose("cmdBrowseEdit", examplePath(QStringLiteral("character.wms")));
    MeshView* view = w.view();
    w.frame();
    const OrbitCamera start = view->camera();

    // A drag with the left button orbits; the target stays.
    const QPoint middle = view->rect().center();
    QTest::mousePress(view, Qt::LeftButton, {}, middle);
    QMouseEvent drag(QEvent::MouseMove, middle + QPoint(50, 20), view->mapToGlobal(middle + QPoint(50, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &drag);
    QTest::mouseRelease(view, Qt::LeftButton, {}, middle + QPoint(50, 20));
    QVERIFY(view->camera().yaw() != start.yaw() && view->camera().pitch() != start.pitch());
    QCOMPARE(view->camera().target(), start.target());
    const float yaw = view->camera().yaw();

    // The wheel comes closer; F or a double click frames again from where
    // the camera is.
    QWheelEvent wheel(QPointF(middle), view->mapToGlobal(QPointF(middle)), {}, QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    QVERIFY(view->camera().distance() < start.distance());
    QTest::keyClick(view, Qt::Key_F);
    QCOMPARE(view->camera().distance(), start.distance());
    QCOMPARE(view->camera().yaw(), yaw);
    QApplication::sendEvent(view, &wheel);
    QTest::mouseDClick(view, Qt::LeftButton, {}, middle);
    QCOMPARE(view->camera().distance(), start.distance());

    // Each view's key chooses it, and the chooser's row names that key; W
    // the wireframe.
    QComboBox* views = w.get<QComboBox>("cboPreviewView");
    for (const PreviewView& shown : {kPreviewViews.back(), kPreviewViews.front(), kPreviewViews[3]}) {
        QTest::keyClick(view, shown.key);
        QCOMPARE(w.form.findChild<PreviewPanel*>()->mode(), shown.mode);
        QVERIFY(views->currentText().startsWith(QKeySequence(shown.key).toString() + QStringLiteral("  ")));
    }
    QTest::keyClick(view, Qt::Key_W);
    QVERIFY(w.get<QCheckBox>("chkPreviewWireframe")->isChecked());

    // Another load frames it from the front again.
    w.desktop.files << examplePath(QStringLiteral("character.ams"));
    click(w.get("cmdBrowseEdit"));
    w.frame();
    QCOMPARE(view->camera().yaw(), start.yaw());
    QCOMPARE(view->camera().pitch(), start.pitch());
    QCOMPARE(w.desktop.unexpected, QString());
}

void PreviewTest::viewKeysWorkUnlessATextBoxHasTheFocus_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("keysReachThePreview");
    QTest::newRow("a button of the tab") << "cmdLoadObj" << true;
    QTest::newRow("a button of the material panel") << "cmdMatApply" << true;
    QTest::newRow("the material's name box: typed there") << "txtName" << false;
}

void PreviewTest::viewKeysWorkUnlessATextBoxHasTheFocus() {
    QFETCH(QString, focus);
    QFETCH(bool, keysReachThePreview);
    Window w;
    w.tab(kImportTab);
    w.choose("cmdLoadObj", makeObjFixture(w.dir, QStringLiteral("obj")));
    QApplication::setActiveWindow(&w.form);
    QWidget* focused = w.get<QWidget>(focus.toLatin1().constData());
    QVERIFY(focused);
    focused->setFocus();
    QLineEdit* name = w.get<QLineEdit>("txtName");
    const QString nameBefore = name->text();
    auto* panel = w.form.findChild<PreviewPanel*>();
    QCOMPARE(panel->mode(), PreviewMode::textured);

    QTest::keyClick(w.form.windowHandle(), previewView(PreviewMode::flat).key);
    QTest::keyClick(w.form.windowHandle(), Qt::Key_W);

    QCOMPARE(panel->mode(), keysReachThePreview ? PreviewMode::flat : PreviewMode::textured);
    QCOMPARE(w.get<QCheckBox>("chkPreviewWireframe")->isChecked(), keysReachThePreview);
    QCOMPARE(name->text(), keysReachThePreview
                               ? nameBefore
                               : nameBefore + QKeySequence(previewView(PreviewMode::flat).key).toString().toLower() +
                                     QStringLiteral("w"));
    QCOMPARE(w.desktop.unexpected, QString());
}

void PreviewTest::nothingIsDrawnOrSentAgainWithoutAChange() {
    Window w;
    w.tab(kEditTab);
    w.choose("cmdBrowseEdit", examplePath(QStringLiteral("character.wms")));
    MeshView* view = w.view();
    // Once the drawings the opening asked for are done, the window is shown
    // again (a cursor blinks) without the view drawing.
    for (int before = -1, round = 0; before != view->drawings(); ++round) {
        QVERIFY2(round < 20, "the view keeps drawing");
        before = view->drawings();
        QTest::qWait(300);
    }
    const int drawings = view->drawings(), uploads = view->meshUploads();
    QTest::qWait(1200);
    QCOMPARE(view->drawings(), drawings);

    // Views and the camera draw again without sending the mesh.
    w.viewMode(PreviewMode::flat);
    QTest::keyClick(view, Qt::Key_F);
    w.frame();
    QCOMPARE(view->meshUploads(), uploads);
    // Another tab's mesh and back: sent when drawn, once.
    w.tab(kImportTab);
    w.tab(kEditTab);
    w.frame();
    QCOMPARE(view->meshUploads(), uploads + 1);
    // An edit of the mesh sends it once.
    type(w.get<QLineEdit>("txtName"), QStringLiteral("Renamed"));
    click(w.get("cmdMatApply"));
    w.frame();
    w.frame();
    QCOMPARE(view->meshUploads(), uploads + 2);
}

// However long the line under the preview and however narrow the window,
// the line stays one line high and the view keeps its size; the legend
// shows in the weight view only, and its room stays when it hides.
void PreviewTest::captionStaysOneLineAndTheLegendKeepsItsRoom() {
    Window w;
    w.tab(kImportTab);
    w.choose("cmdLoadObj", makeObjFixture(w.dir, QStringLiteral("caption")));
    QMC_FIND(ElidedLabel, caption, &w.form, "lblPreviewStatus");
    QMC_FIND(HeatLegend, legend, &w.form, "previewLegend");
    // Near the smallest: a little over, so that nothing else makes it grow.
    w.form.resize(w.form.minimumSize() + QSize(20, 20));
    QCoreApplication::processEvents();
    const QSize viewSize = w.view()->size();
    const int lineHeight = caption->height();
    QVERIFY(lineHeight < 2 * caption->fontMetrics().lineSpacing());
    QVERIFY(!legend->isVisible());
    const QRect legendRoom = legend->geometry();

    // The take-over view says the most: longer than the line is wide.
    for (const PreviewMode mode : {PreviewMode::takeOver, PreviewMode::boneWeights, PreviewMode::textured}) {
        w.viewMode(mode);
        QCoreApplication::processEvents();
        QCOMPARE(legend->isVisible(), mode == PreviewMode::boneWeights);
        QCOMPARE(legend->geometry(), legendRoom);
        QCOMPARE(caption->height(), lineHeight);
        QCOMPARE(w.view()->size(), viewSize);
        if (mode == PreviewMode::takeOver) {
            QVERIFY2(caption->fontMetrics().horizontalAdvance(w.status()) > caption->width(), qPrintable(w.status()));
            QCOMPARE(caption->toolTip(), w.status());
        }
    }
    QCOMPARE(w.desktop.unexpected, QString());
}

void PreviewTest::everyControlSaysWhatItDoes() {
    Window w;
    for (const char* name :
         {"cboPreviewView", "cboPreviewBone", "chkPreviewWireframe", "previewView", "previewLegend"}) {
        QWidget* control = w.get<QWidget>(name);
        QVERIFY2(control, name);
        QVERIFY2(!control->toolTip().isEmpty(), name);
    }
}

int main(int argc, char** argv) {
    // The run for OpenGL ES asks for it as an application would.
    if (qgetenv("QMC_TEST_OPENGL") == "es") {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGLES);
        QSurfaceFormat::setDefaultFormat(format);
    }
    QApplication app(argc, argv);
    PreviewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview.moc"
