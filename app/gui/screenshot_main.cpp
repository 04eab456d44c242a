// Draws the real main window into the PNGs of the README:
//   main-window.png           "Export Meshes" right after "Convert to OBJ" on
//                             a copy of a sample mesh, the preview showing
//                             it with its textures;
//   preview-head-weights.png  the sample opened on "Edit Meshes", the
//                             preview showing the weights of the bone "Head".
//
//   quorvex-screenshot FOLDER SAMPLE.wms
//
// The preview needs OpenGL: run it on a display (scripts/screenshot.sh runs
// it under Xvfb). It copies the sample, and the "texture" folder beside it,
// into a temporary folder and keeps its settings there too.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstdio>

#include "desktop.h"
#include "form1.h"

namespace {

// Answers the file dialogs with the sample and lets every message pass.
class SampleDesktop final : public qmc::gui::Desktop {
public:
    explicit SampleDesktop(QString sample) : sample_(std::move(sample)) {}
    QString chooseFile(QWidget*, const QString&) override { return sample_; }
    void showMessage(QWidget*, const QString&, const QString&, qmc::gui::MessageIcon) override {}
    bool ask(QWidget*, const QString&, const QString&) override { return false; }
    Unapplied askUnapplied(QWidget*, const QString&, const QString&) override { return Unapplied::cancel; }
    std::optional<QColor> chooseColour(QWidget*, const QColor&, const QString&) override { return std::nullopt; }
    void runModal(QDialog&) override {}

private:
    QString sample_;
};

bool copySample(const QString& sample, const QDir& work) {
    const QFileInfo from(sample);
    if (!QFile::copy(sample, work.filePath(from.fileName()))) return false;
    const QDir textures(from.dir().filePath(QStringLiteral("texture")));
    work.mkpath(QStringLiteral("texture"));
    for (const QString& png : textures.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (!QFile::copy(textures.filePath(png), work.filePath(QStringLiteral("texture/") + png))) return false;
    return true;
}

template <class T>
T* control(const QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromLatin1(name));
}

bool save(QWidget& window, const QString& path) {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    if (window.grab().save(path)) {
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    std::fprintf(stderr, "quorvex-screenshot: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvex-screenshot FOLDER SAMPLE.wms\n");
        return 2;
    }
    const QDir output(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir work;
    if (!work.isValid() || !copySample(QString::fromLocal8Bit(argv[2]), QDir(work.path()))) {
        std::fprintf(stderr, "quorvex-screenshot: cannot copy %s\n", argv[2]);
        return 1;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());
    QCoreApplication::setApplicationName(QStringLiteral("quorvex-mesh-convertor"));

    SampleDesktop desktop(QDir(work.path()).filePath(QFileInfo(QString::fromLocal8Bit(argv[2])).fileName()));
    qmc::gui::Form1 window(desktop);
    window.resize(1120, 660);
    window.show();
    if (!control<QWidget>(window, "previewView")) {
        std::fprintf(stderr, "quorvex-screenshot: no OpenGL on this display, so no preview to show\n");
        return 1;
    }
    auto* tabs = control<QTabWidget>(window, "SSTab1");
    tabs->setCurrentIndex(0);
    control<QPushButton>(window, "cmdBrowse")->click();
    control<QPushButton>(window, "cmdConvertObj")->click();
    if (!save(window, output.filePath(QStringLiteral("main-window.png")))) return 1;

    tabs->setCurrentIndex(2);
    control<QPushButton>(window, "cmdBrowseEdit")->click();
    control<QComboBox>(window, "cboPreviewView")->setCurrentIndex(3);
    auto* bones = control<QComboBox>(window, "cboPreviewBone");
    bones->setCurrentIndex(bones->findText(QStringLiteral("Head")));
    if (!save(window, output.filePath(QStringLiteral("preview-head-weights.png")))) return 1;
    return 0;
}
