// The parts of the 3D preview that need no OpenGL: the vertex data built
// from a mesh (runs per material, which corners share a vertex, what a
// corner takes when the file's numbers name nothing, scale and bounds), the per-vertex values of the
// weight and take-over views, where texture files are found, and the
// camera's framing. Also that the main window goes on without OpenGL.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "form1.h"
#include "gui_test_support.h"
#include "preview/orbit_camera.h"
#include "preview/preview_geometry.h"
#include "preview/texture_files.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

class PreviewPartsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { isolateSettings(); }
    void trianglesAreGroupedByMaterial_data();
    void trianglesAreGroupedByMaterial();
    void cornersShareAVertexOnlyWhenTheyAgree_data();
    void cornersShareAVertexOnlyWhenTheyAgree();
    void cornersTakeWhatTheFileGives();
    void scaleAndBounds();
    void valuesPerVertex();
    void textureFiles_data();
    void textureFiles();
    void texturesAreReadOnlyFromFiles_data();
    void texturesAreReadOnlyFromFiles();
    void frameHoldsTheWholeMesh_data();
    void frameHoldsTheWholeMesh();
    void withoutOpenGLTheWindowGoesOn();
};

namespace {

// A mesh of `count` positions on the x axis (x = 0, 1, 2, ...).
qmc::MeshRecord line(int count, int materials) {
    qmc::MeshRecord m;
    for (int i = 0; i < count; ++i) m.positionVertices.push_back({static_cast<float>(i), 0, 0});
    m.materials.resize(static_cast<std::size_t>(materials));
    return m;
}

qmc::Triangle triangle(int material, int a, int b, int c) {
    qmc::Triangle t;
    t.materialNr = material;
    t.positionVertexNr = {a, b, c};
    t.normalVertexNr = {-1, -1, -1};
    return t;
}

QString runsText(const PreviewGeometry& g) {
    QStringList runs;
    for (const MaterialRun& r : g.runs) runs << QStringLiteral("%1:%2+%3").arg(r.materialNr).arg(r.first).arg(r.count);
    return runs.join(QLatin1Char(' '));
}

// Of each drawn triangle, the position vertices of its corners, as "a b c | d e f".
QString cornersText(const PreviewGeometry& g) {
    QStringList triangles;
    const auto position = [&](std::size_t k) { return g.vertexPosition[g.indices[k]]; };
    for (std::size_t k = 0; k + 2 < g.indices.size(); k += 3)
        triangles << QStringLiteral("%1 %2 %3").arg(position(k)).arg(position(k + 1)).arg(position(k + 2));
    return triangles.join(QStringLiteral(" | "));
}

// The vertex drawn at corner k (of all drawn triangles, in drawing order).
const PreviewVertex& corner(const PreviewGeometry& g, std::size_t k) { return g.vertices[g.indices[k]]; }

// Per-vertex values seen from the corners.
std::vector<float> perCorner(const PreviewGeometry& g, const std::vector<float>& values) {
    std::vector<float> out;
    for (const std::uint32_t v : g.indices) out.push_back(values.at(v));
    return out;
}

}  // namespace

void PreviewPartsTest::trianglesAreGroupedByMaterial_data() {
    QTest::addColumn<int>("materials");
    QTest::addColumn<QList<QList<int>>>("triangles");  // material, a, b, c
    QTest::addColumn<QString>("runs");                 // material:first+count
    QTest::addColumn<QString>("corners");
    QTest::addColumn<int>("skipped");

    QTest::newRow("in material order, file order within")
        << 2 << QList<QList<int>>{{1, 0, 1, 2}, {0, 1, 2, 3}, {1, 2, 3, 4}} << "0:0+3 1:3+6"
        << "1 2 3 | 0 1 2 | 2 3 4" << 0;
    QTest::newRow("numbers naming no material go last")
        << 1 << QList<QList<int>>{{-1, 0, 1, 2}, {0, 1, 2, 3}, {5, 2, 3, 4}} << "0:0+3 -1:3+6"
        << "1 2 3 | 0 1 2 | 2 3 4" << 0;
    QTest::newRow("a position number out of range is not drawn")
        << 1 << QList<QList<int>>{{0, 0, 1, 9}, {0, -1, 1, 2}, {0, 2, 3, 4}} << "0:0+3"
        << "2 3 4" << 2;
    QTest::newRow("a material without triangles has no run") << 3 << QList<QList<int>>{{2, 0, 1, 2}} << "2:0+3"
                                                             << "0 1 2" << 0;
    QTest::newRow("no triangles") << 1 << QList<QList<int>>{} << ""
                                  << "" << 0;
}

void PreviewPartsTest::trianglesAreGroupedByMaterial() {
    QFETCH(int, materials);
    QFETCH(QList<QList<int>>, triangles);
    QFETCH(QString, runs);
    QFETCH(QString, corners);
    QFETCH(int, skipped);
    qmc::MeshRecord mesh = line(5, materials);
    for (const QList<int>& t : triangles) mesh.triangles.push_back(triangle(t[0], t[1], t[2], t[3]));
    const PreviewGeometry g = buildPreviewGeometry(mesh);
    QCOMPARE(runsText(g), runs);
    QCOMPARE(cornersText(g), corners);
    QCOMPARE(g.skippedTriangles, skipped);
    QCOMPARE(g.vertices.size(), g.vertexPosition.size());
    // Every vertex sits at the position it stands for.
    for (std::size_t k = 0; k < g.vertices.size(); ++k)
        QCOMPARE(g.vertices[k].position[0], static_cast<float>(g.vertexPosition[k]));
}

void PreviewPartsTest::cornersShareAVertexOnlyWhenTheyAgree_data() {
    QTest::addColumn<QList<int>>("normals");  // of the six corners of two triangles over positions 0 1 2 | 2 1 3
    QTest::addColumn<QList<int>>("uvs");      // texture vertices of UV set 1, likewise
    QTest::addColumn<int>("vertices");

    QTest::newRow("a smooth edge") << QList<int>{0, 1, 2, 2, 1, 3} << QList<int>{0, 1, 2, 2, 1, 3} << 4;
    QTest::newRow("a hard edge: other normals") << QList<int>{0, 1, 2, 4, 5, 3} << QList<int>{0, 1, 2, 2, 1, 3} << 6;
    QTest::newRow("a seam: other texture vertices")
        << QList<int>{0, 1, 2, 2, 1, 3} << QList<int>{0, 1, 2, 4, 1, 3} << 5;
    QTest::newRow("numbers that name nothing agree as none")
        << QList<int>{-1, 9, 2, 2, -5, 3} << QList<int>{0, 1, 2, 2, 1, 3} << 4;
}

void PreviewPartsTest::cornersShareAVertexOnlyWhenTheyAgree() {
    QFETCH(QList<int>, normals);
    QFETCH(QList<int>, uvs);
    QFETCH(int, vertices);
    qmc::MeshRecord mesh = line(4, 1);
    mesh.normalVertices.assign(6, {0, 0, 1});
    mesh.textureVertexArrays.resize(1);
    mesh.textureVertexArrays[0].entries.resize(6);
    mesh.textureTriangleArrays.resize(1);
    mesh.triangles = {triangle(0, 0, 1, 2), triangle(0, 2, 1, 3)};
    for (std::size_t t = 0; t < 2; ++t) {
        for (std::size_t c = 0; c < 3; ++c) mesh.triangles[t].normalVertexNr[c] = normals[int(3 * t + c)];
        mesh.textureTriangleArrays[0].entries.push_back({{uvs[int(3 * t)], uvs[int(3 * t + 1)], uvs[int(3 * t + 2)]}});
    }
    const PreviewGeometry g = buildPreviewGeometry(mesh);
    QCOMPARE(int(g.vertices.size()), vertices);
    QCOMPARE(cornersText(g), QStringLiteral("0 1 2 | 2 1 3"));
    // The wireframe: the three edges of each triangle.
    const std::vector<std::uint32_t> edges = wireframeIndices(g);
    QCOMPARE(edges.size(), std::size_t(12));
    QCOMPARE((std::vector<std::uint32_t>(edges.begin(), edges.begin() + 6)),
             (std::vector<std::uint32_t>{g.indices[0], g.indices[1], g.indices[1], g.indices[2], g.indices[2],
                                         g.indices[0]}));
}

void PreviewPartsTest::cornersTakeWhatTheFileGives() {
    // Triangle 0: its own normals and both UV sets; triangle 1: a normal
    // number out of range, a zero normal and UV numbers that name nothing.
    qmc::MeshRecord mesh = line(3, 1);
    mesh.normalVertices = {{0, 2, 0}, {0, 0, 0}};
    mesh.triangles = {triangle(0, 0, 1, 2), triangle(0, 0, 1, 2)};
    mesh.triangles[0].normalVertexNr = {0, 0, 0};
    mesh.triangles[1].normalVertexNr = {7, 1, -1};
    mesh.textureVertexArrays = {{{{0.25f, 0.5f, 0}, {1, 1, 0}}}, {{{0.75f, 0.125f, 0}}}};
    mesh.textureTriangleArrays = {{{{{0, 1, 1}}, {{5, -1, 1}}}}, {{{{0, 0, 0}}}}};
    const PreviewGeometry g = buildPreviewGeometry(mesh);
    QVERIFY(g.hasUv1 && g.hasUv2);
    QCOMPARE(g.indices.size(), std::size_t(6));
    const auto normal = [&](std::size_t k) {
        const PreviewVertex& v = corner(g, k);
        return QList<int>{v.normal[0], v.normal[1], v.normal[2]};
    };
    QCOMPARE(normal(0), QList<int>({0, 127, 0}));  // unit length from (0, 2, 0)
    // None that points anywhere: zero, and the shader takes the face's.
    for (std::size_t k = 3; k < 6; ++k) QCOMPARE(normal(k), QList<int>({0, 0, 0}));
    QCOMPARE(corner(g, 0).uv1[0], 0.25f);
    QCOMPARE(corner(g, 0).uv1[1], 0.5f);
    QCOMPARE(corner(g, 1).uv1[0], 1.0f);
    QCOMPARE(corner(g, 0).uv2[0], 0.75f);
    QCOMPARE(corner(g, 0).uv2[1], 0.125f);
    QCOMPARE(corner(g, 3).uv1[0], 0.0f);  // texture vertex 5 of 2
    QCOMPARE(corner(g, 4).uv1[1], 0.0f);  // -1
    QCOMPARE(corner(g, 5).uv1[0], 1.0f);
    QCOMPARE(corner(g, 3).uv2[0], 0.0f);  // set 2 has no entry for triangle 1

    // Without UV sets every corner takes (0, 0).
    mesh.textureVertexArrays.clear();
    mesh.textureTriangleArrays.clear();
    const PreviewGeometry bare = buildPreviewGeometry(mesh);
    QVERIFY(!bare.hasUv1 && !bare.hasUv2);
    QCOMPARE(corner(bare, 0).uv1[0], 0.0f);
}

void PreviewPartsTest::scaleAndBounds() {
    qmc::MeshRecord mesh = line(4, 1);
    mesh.positionVertices = {{-1, 2, 3}, {4, -5, 6}, {0, 0, -7}, {100, 100, 100}};  // the last one is not used
    mesh.triangles = {triangle(0, 0, 1, 2)};
    const PreviewGeometry half = buildPreviewGeometry(mesh, 0.5f);
    QVERIFY(!half.bounds.empty);
    QCOMPARE(half.bounds.min, (qmc::Vector3{-0.5f, -2.5f, -3.5f}));
    QCOMPARE(half.bounds.max, (qmc::Vector3{2, 1, 3}));
    QCOMPARE(corner(half, 1).position[1], -2.5f);
    // A position that is not a number leaves its triangles out of view and bounds.
    mesh.positionVertices.push_back({NAN, 0, 0});
    mesh.triangles.push_back(triangle(0, 0, 1, 4));
    const PreviewGeometry withNan = buildPreviewGeometry(mesh, 0.5f);
    QCOMPARE(withNan.skippedTriangles, 1);
    QCOMPARE(withNan.bounds.max, half.bounds.max);
    QVERIFY(buildPreviewGeometry(line(3, 0)).bounds.empty);
}

void PreviewPartsTest::valuesPerVertex() {
    // Vertex 0 has bone 2 twice, vertex 1 bone 1 only, vertex 2 no list.
    qmc::MeshRecord mesh = line(3, 0);
    mesh.boneWeights = {{{2, 0.25f}, {1, 0.5f}, {2, 0.25f}}, {{1, 1.0f}}};
    mesh.triangles = {triangle(0, 0, 1, 2), triangle(0, 2, 1, 0)};
    const PreviewGeometry g = buildPreviewGeometry(mesh);
    QCOMPARE(perCorner(g, boneWeightPerVertex(mesh, g, 2)), (std::vector<float>{0.5f, 0, 0, 0, 0, 0.5f}));
    QCOMPARE(perCorner(g, boneWeightPerVertex(mesh, g, 1)), (std::vector<float>{0.5f, 1, 0, 0, 1, 0.5f}));
    QCOMPARE(perCorner(g, boneWeightPerVertex(mesh, g, 7)), std::vector<float>(6, 0.0f));
    // Flags of fewer vertices than the mesh has mark only those.
    QCOMPARE(perCorner(g, flagPerVertex({0, 1}, g)), (std::vector<float>{0, 1, 0, 0, 1, 0}));
    QCOMPARE(perCorner(g, flagPerVertex({}, g)), std::vector<float>(6, 0.0f));
}

void PreviewPartsTest::textureFiles_data() {
    QTest::addColumn<QString>("texture");    // the material's texture text
    QTest::addColumn<QStringList>("files");  // made in the folder "game", the mesh is game/meshes/m.wms
    QTest::addColumn<QString>("found");      // relative to "game"

    QTest::newRow("game path") << "..\\texture\\skin.png" << QStringList{"texture/skin.png"} << "texture/skin.png";
    QTest::newRow("folder and file in other letter cases")
        << "..\\texture\\skin.png" << QStringList{"Texture/SKIN.png"} << "Texture/SKIN.png";
    QTest::newRow("exact spelling first")
        << "..\\texture\\skin.png" << QStringList{"texture/SKIN.png", "texture/skin.png"} << "texture/skin.png";
    QTest::newRow("a name with dots is kept whole")
        << "..\\texture\\dark.wood.png" << QStringList{"texture/dark.png", "texture/dark.wood.png"}
        << "texture/dark.wood.png";
    QTest::newRow("bare map name of a library") << "skin" << QStringList{"texture/skin.png"} << "texture/skin.png";
    QTest::newRow("another path's file name")
        << "C:\\maps\\stone.tga" << QStringList{"texture/stone.png"} << "texture/stone.png";
    QTest::newRow("texture folder beside the mesh")
        << "..\\texture\\skin.png" << QStringList{"meshes/texture/skin.png"} << "meshes/texture/skin.png";
    QTest::newRow("the game's folder first")
        << "..\\texture\\skin.png" << QStringList{"meshes/texture/skin.png", "texture/skin.png"} << "texture/skin.png";
    QTest::newRow("missing") << "..\\texture\\skin.png" << QStringList{"texture/cloth.png"} << "";
    QTest::newRow("a folder of that name is no file")
        << "..\\texture\\skin.png" << QStringList{"texture/skin.png/x"} << "";
    QTest::newRow("no name") << "..\\texture\\.png" << QStringList{"texture/.png"} << "";
    QTest::newRow("empty") << "" << QStringList{"texture/.png"} << "";
    QTest::newRow("a name that leaves the folder")
        << "..\\texture\\..\\meshes\\m.png" << QStringList{"meshes/m.png"} << "";
}

void PreviewPartsTest::textureFiles() {
    QFETCH(QString, texture);
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    QTemporaryDir dir;
    const QDir game(dir.filePath(QStringLiteral("game")));
    QVERIFY(QDir().mkpath(game.filePath(QStringLiteral("meshes"))));
    for (const QString& f : files) {
        QVERIFY(QDir().mkpath(QFileInfo(game.filePath(f)).path()));
        QFile file(game.filePath(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QString mesh = game.filePath(QStringLiteral("meshes/m.wms"));
    const QString file = findTextureFile(mesh, textureName(texture.toStdString()));
    QCOMPARE(file.isEmpty() ? QString() : QDir::cleanPath(game.relativeFilePath(file)), found);
}

void PreviewPartsTest::texturesAreReadOnlyFromFiles_data() {
    QTest::addColumn<QString>("kind");   // what stands under the texture's name
    QTest::addColumn<QSize>("picture");  // what is read; empty: nothing
    QTest::newRow("a picture") << "png" << QSize(3, 2);
    QTest::newRow("a file that is no picture") << "text" << QSize();
    QTest::newRow("missing") << "none" << QSize();
#ifndef _WIN32
    // Reading either would never end, and the window would hang.
    QTest::newRow("a named pipe") << "fifo" << QSize();
    QTest::newRow("a link to a device") << "device" << QSize();
#endif
}

void PreviewPartsTest::texturesAreReadOnlyFromFiles() {
    QFETCH(QString, kind);
    QFETCH(QSize, picture);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("skin.png"));
    if (kind == QLatin1String("png")) {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(file));
    } else if (kind == QLatin1String("text")) {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
#ifndef _WIN32
    } else if (kind == QLatin1String("fifo")) {
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        QCOMPARE(symlink("/dev/zero", QFile::encodeName(file).constData()), 0);
#endif
    }
    const QImage read = readTextureImage(file);
    QCOMPARE(read.isNull() ? QSize() : read.size(), picture);
}

void PreviewPartsTest::frameHoldsTheWholeMesh_data() {
    QTest::addColumn<QSize>("viewport");
    QTest::newRow("wide") << QSize(800, 300);
    QTest::newRow("tall") << QSize(300, 800);
    QTest::newRow("square") << QSize(500, 500);
}

void PreviewPartsTest::frameHoldsTheWholeMesh() {
    QFETCH(QSize, viewport);
    // From the front and after any orbit, every point of the sphere shows,
    // and it fills the narrower side of the view (not a dot in the middle).
    const QVector3D centre(10, -4, 2);
    const float radius = 7;
    OrbitCamera camera;
    camera.frameFromFront(centre, radius, float(viewport.width()) / float(viewport.height()));
    for (int turn = 0; turn < 2; ++turn) {
        float smallest = 1e9f, largest = -1e9f;
        for (const QVector3D& axis : {QVector3D(1, 0, 0), QVector3D(0, 1, 0), QVector3D(0, 0, 1)}) {
            for (const float sign : {-1.0f, 1.0f}) {
                const QPointF p = camera.project(centre + sign * radius * axis, viewport);
                QVERIFY2(p.x() >= 0 && p.x() <= viewport.width() && p.y() >= 0 && p.y() <= viewport.height(),
                         qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())));
                const double across = viewport.width() < viewport.height() ? p.x() : p.y();
                smallest = std::min(smallest, float(across));
                largest = std::max(largest, float(across));
            }
        }
        QVERIFY(largest - smallest > 0.6f * std::min(viewport.width(), viewport.height()));
        camera.orbit(123, -45);
        camera.frame(centre, radius, float(viewport.width()) / float(viewport.height()));
    }
    QCOMPARE(camera.project(centre, viewport), QPointF(viewport.width() / 2.0, viewport.height() / 2.0));
}

void PreviewPartsTest::withoutOpenGLTheWindowGoesOn() {
    // Qt's offscreen platform has no OpenGL: the panel says so, and a
    // chosen file is left to the export to read.
    ScriptedDesktop desktop;
    desktop.files << QStringLiteral("/nonexistent/mesh.wms");
    Form1 form(desktop);
    form.show();
    QMC_FIND(QLabel, why, &form, "lblNoPreview");
    QVERIFY(why->isVisible());
    QVERIFY(why->text().contains(QStringLiteral("OpenGL")));
    QVERIFY(!find<QWidget>(&form, QStringLiteral("previewView")));
    clickTab(find<QTabWidget>(&form, QStringLiteral("SSTab1")), 0);
    click(find<QPushButton>(&form, QStringLiteral("cmdBrowse")));
    QCOMPARE(desktop.messages.size(), 0);
    QVERIFY(!find<QComboBox>(&form, QStringLiteral("cboPreviewView"))->isEnabled());
}

QTEST_MAIN(PreviewPartsTest)
#include "tst_preview_parts.moc"
