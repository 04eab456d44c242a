// Measures the preview by hand (numbers for the README and for reviews, not
// a test: the machine decides them): how long a mesh of about a million
// triangles takes from being handed to the preview until its first frame is
// on the screen, split into building the vertex data and the rest, and how
// many frames a second orbiting gives.
//
//   quorvex-preview-timing [TRIANGLES]     (run it on a display; under
//                                           Xvfb it measures Mesa's
//                                           software renderer)
#include <sys/resource.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QOpenGLContext>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "mesh_document.h"
#include "mesh_view.h"
#include "preview_geometry.h"
#include "preview_panel.h"

namespace {

// A bumpy sphere of rings x segments quads, about TRIANGLES triangles: three
// materials in bands, both UV sets, normals and two bone weights per vertex.
qmc::MeshRecord sphere(int triangles) {
    const int segments = std::max(8, static_cast<int>(std::sqrt(triangles)));
    const int rings = std::max(4, triangles / (2 * segments));
    qmc::MeshRecord m;
    m.materials.resize(3);
    m.boneNames = {"Low", "High"};
    m.textureVertexArrays.resize(2);
    m.textureTriangleArrays.resize(2);
    for (int r = 0; r <= rings; ++r) {
        const float theta = static_cast<float>(M_PI) * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * static_cast<float>(M_PI) * static_cast<float>(s) / static_cast<float>(segments);
            const float bump = 1 + 0.03f * std::sin(phi * 17) * std::sin(theta * 13);
            const qmc::Vector3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            m.positionVertices.push_back({n.x * bump * 10, n.y * bump * 10, n.z * bump * 10});
            m.normalVertices.push_back(n);
            const float u = static_cast<float>(s) / static_cast<float>(segments);
            const float v = static_cast<float>(r) / static_cast<float>(rings);
            for (auto& set : m.textureVertexArrays) set.entries.push_back({u, v, 0});
            m.boneWeights.addList({{0, 1 - v}, {1, v}});
        }
    }
    const int row = segments + 1;
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            for (const std::array<int, 3>& corners : {std::array<int, 3>{a, c, b}, std::array<int, 3>{b, c, d}}) {
                qmc::Triangle t;
                t.materialNr = 3 * r / rings;
                t.positionVertexNr = corners;
                t.normalVertexNr = corners;
                m.triangles.push_back(t);
                for (auto& set : m.textureTriangleArrays) set.entries.push_back({corners});
            }
        }
    }
    return m;
}

// Processor time of the whole process (every thread, Mesa's included) in
// ms: on a machine busy with other work the wall clock says little.
double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int wanted = argc > 1 ? std::atoi(argv[1]) : 1000000;
    qmc::gui::MeshDocument document;
    document.replace(sphere(wanted), QStringLiteral("timing.wms"));
    std::printf("mesh: %d triangles, %d vertices\n", document.mesh.numTriangles(), document.mesh.numPositionVertices());

    QElapsedTimer clock;
    clock.start();
    double cpu = cpuMs();
    const qmc::gui::PreviewGeometry alone = qmc::gui::buildPreviewGeometry(document.mesh);
    std::printf("vertex data alone: %lld ms (%.0f ms processor time; %zu vertices)\n",
                static_cast<long long>(clock.elapsed()), cpuMs() - cpu, alone.vertices.size());

    qmc::gui::PreviewPanel panel;
    panel.resize(900, 700);
    panel.QWidget::show();
    qmc::gui::MeshView* view = panel.view();
    if (!view) {
        std::fprintf(stderr, "quorvex-preview-timing: no OpenGL on this display\n");
        return 1;
    }
    int frames = 0;
    QObject::connect(view, &QOpenGLWidget::frameSwapped, [&frames] { ++frames; });
    const auto waitForFrame = [&frames](int count) {
        while (frames < count) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    waitForFrame(1);

    frames = 0;
    clock.restart();
    cpu = cpuMs();
    panel.show(&document);
    waitForFrame(1);
    std::printf("handed over to first frame on screen: %lld ms (%.0f ms processor time)\n",
                static_cast<long long>(clock.elapsed()), cpuMs() - cpu);

    // Orbiting: a drag step, then wait for its frame, 30 times.
    const QPoint middle = view->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, middle, view->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    frames = 0;
    clock.restart();
    cpu = cpuMs();
    constexpr int kFrames = 30;
    for (int i = 1; i <= kFrames; ++i) {
        const QPoint at = middle + QPoint(4 * i, 0);
        QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        waitForFrame(i);
    }
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    std::printf("orbiting: %.1f frames a second (%d frames in %.2f s; %.0f ms processor time a frame)\n",
                kFrames / seconds, kFrames, seconds, (cpuMs() - cpu) / kFrames);
    return 0;
}
