// quorvex-mesh-convertor: the desktop program. It takes no command line.
#include <QApplication>
#include <QIcon>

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
    return app.exec();
}
