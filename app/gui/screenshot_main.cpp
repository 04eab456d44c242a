// Draws the real main window into a PNG for the documentation: the
// "Export Meshes" tab right after "Convert to OBJ" on a copy of a sample
// mesh, so that the debug box shows what a modder sees.
//
//   quorvex-screenshot OUTPUT.png SAMPLE.wms
//
// Run it on the offscreen platform (scripts/screenshot.sh does). It keeps its
// settings and the converted files in a temporary folder.
#include <QApplication>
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

// Answers the file dialog with the sample and lets every message pass.
class SampleDesktop final : public qmc::gui::Desktop {
public:
    explicit SampleDesktop(QString sample) : sample_(std::move(sample)) {}
    QString chooseFile(QWidget*, const QString&) override { return sample_; }
    void showMessage(QWidget*, const QString&, const QString&) override {}
    bool ask(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QColor> chooseColour(QWidget*, const QColor&, const QString&) override { return std::nullopt; }
    void runModal(QDialog&) override {}

private:
    QString sample_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorvex-screenshot OUTPUT.png SAMPLE.wms\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir work;
    const QString sample = work.filePath(QFileInfo(QString::fromLocal8Bit(argv[2])).fileName());
    if (!work.isValid() || !QFile::copy(QString::fromLocal8Bit(argv[2]), sample)) {
        std::fprintf(stderr, "quorvex-screenshot: cannot copy %s\n", argv[2]);
        return 1;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, work.path());
    QCoreApplication::setApplicationName(QStringLiteral("quorvex-mesh-convertor"));

    SampleDesktop desktop(sample);
    qmc::gui::Form1 window(desktop);
    window.show();
    window.findChild<QTabWidget*>(QStringLiteral("SSTab1"))->setCurrentIndex(0);
    window.findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->click();
    window.findChild<QPushButton*>(QStringLiteral("cmdConvertObj"))->click();
    QApplication::processEvents();

    if (!window.grab().save(output)) {
        std::fprintf(stderr, "quorvex-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s\n", argv[1]);
    return 0;
}
