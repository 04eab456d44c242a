// quorvex-mesh-convertor [FILE...]: the desktop program. Each FILE opens as
// a drop of it would (an .obj on "Import Meshes", a game mesh on "Export
// Meshes"); the desktop entry passes the files a user opens with it.
#include <QApplication>
#include <QIcon>
#include <QTimer>

#include "desktop.h"
#include "form1.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The settings store and the desktop entry go by this name.
    QCoreApplication::setApplicationName(QStringLiteral("quorvex-mesh-convertor"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvex-mesh-convertor"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/quorvex-mesh-convertor.svg")));

    qmc::gui::SystemDesktop desktop;
    qmc::gui::Form1 window(desktop);
    window.show();
    // Opened once the window is on the screen, so that a big file does not
    // keep it from appearing.
    const QStringList files = QCoreApplication::arguments().mid(1);
    QTimer::singleShot(0, &window, [&window, files] { window.openFiles(files); });
    return app.exec();
}
