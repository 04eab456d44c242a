// The scaling dialog Form2 and the stored percentages: what a restart of the
// window shows, and that operations read the boxes as they stand.
#include <QAction>
#include <QFile>
#include <QSettings>
#include <cmath>
#include <memory>

#include "form1.h"
#include "form2.h"
#include "gui_test_support.h"
#include "stored_settings.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// Qt Test calls init() before each slot below.
class ScalingOptionsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void firstRunShowsOneHundred();
    void applyPersistsAcrossARestart_data();
    void applyPersistsAcrossARestart();
    void typedWithoutApplyIsUsedButNotKept();

private:
    // The temporary folder holding this test's settings; each init() replaces it.
    std::unique_ptr<QTemporaryDir> store_;
};

namespace {

// The two scaling box texts as a freshly built window shows them.
struct Boxes {
    QString toObj;
    QString fromObj;
};

// A Form1 built and destroyed here reads only what is stored, so calling this after another window
// is gone shows what a restart would.
Boxes boxesOfANewWindow() {
    ScriptedDesktop desktop;
    Form1 form(desktop);
    return {form.scalingOptions().scaleToObj(), form.scalingOptions().scaleFromObj()};
}

// The largest coordinate of the "v" lines of an OBJ file.
double largestCoordinate(const QString& objPath) {
    QFile file(objPath);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    double largest = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("v ")) continue;
        for (const QByteArray& word : line.mid(2).trimmed().split(' ')) largest = std::max(largest, std::abs(word.toDouble()));
    }
    return largest;
}

}  // namespace

void ScalingOptionsTest::init() {
    // Every test starts as a first run.
    store_ = std::make_unique<QTemporaryDir>();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store_->path());
}

void ScalingOptionsTest::firstRunShowsOneHundred() {
    const Boxes boxes = boxesOfANewWindow();
    QCOMPARE(boxes.toObj, QStringLiteral("100"));
    QCOMPARE(boxes.fromObj, QStringLiteral("100"));
}

void ScalingOptionsTest::applyPersistsAcrossARestart_data() {
    QTest::addColumn<QString>("toObj");
    QTest::addColumn<QString>("fromObj");
    // Each row gives the upper box and the lower box texts.
    QTest::newRow("numbers") << "50" << "250";
    QTest::newRow("empty lower box") << "100" << "";
    // Neither text is a plain number. The rows expect them stored and shown back character for
    // character, spaces and comma included.
    QTest::newRow("kept as typed") << " 12,5 " << "abc";
}

void ScalingOptionsTest::applyPersistsAcrossARestart() {
    QFETCH(QString, toObj);
    QFETCH(QString, fromObj);
    {
        ScriptedDesktop desktop;
        Form1 form(desktop);
        form.show();
        // The Scale menu entry opens the Form2 dialog.
        form.findChild<QAction*>(QStringLiteral("mnuFileScale"))->trigger();
        Form2& dialog = form.scalingOptions();
        QVERIFY(dialog.isVisible());
        QMC_FIND(QLineEdit, upper, &dialog, "txtScaleToObj");
        QMC_FIND(QLineEdit, lower, &dialog, "txtScaleFromObj");
        type(upper, toObj);
        type(lower, fromObj);
        // Command1 is the dialog's Apply button; clicking it stores the texts and closes the
        // dialog.
        QMC_FIND(QPushButton, apply, &dialog, "Command1");
        click(apply);
        QVERIFY(!dialog.isVisible());
        // Hidden, not gone: opening it again shows the same texts.
        form.findChild<QAction*>(QStringLiteral("mnuFileScale"))->trigger();
        QCOMPARE(upper->text(), toObj);
    }
    // The window from the block above has been destroyed by now.
    const Boxes restarted = boxesOfANewWindow();
    QCOMPARE(restarted.toObj, toObj);
    QCOMPARE(restarted.fromObj, fromObj);
    // One store for both programs: the command line reads the same texts.
    QCOMPARE(QString::fromStdString(qmc::settings::readScale(qmc::settings::kScaleFromObj)), fromObj);
}

void ScalingOptionsTest::typedWithoutApplyIsUsedButNotKept() {
    QTemporaryDir dir;
    const QString wms = copyExample(dir, QStringLiteral("mesh"), QStringLiteral("character.wms"));
    // The conversion is expected to write character.obj beside the chosen game mesh.
    const QString obj = dir.filePath(QStringLiteral("mesh/character.obj"));
    ScriptedDesktop desktop;
    desktop.files << wms;
    Form1 form(desktop);
    form.show();
    // Tab 0 is the one holding cmdBrowse and cmdConvertObj.
    clickTab(find<QTabWidget>(&form, QStringLiteral("SSTab1")), 0);
    click(find<QPushButton>(&form, QStringLiteral("cmdBrowse")));
    QMC_FIND(QPushButton, convert, &form, "cmdConvertObj");
    click(convert);
    // The size at the first-run scale of 100.
    const double full = largestCoordinate(obj);
    QVERIFY(full > 0);

    // Typed while the dialog is open, "Apply" not pressed.
    form.findChild<QAction*>(QStringLiteral("mnuFileScale"))->trigger();
    type(find<QLineEdit>(&form.scalingOptions(), QStringLiteral("txtScaleToObj")), QStringLiteral("50"));
    click(convert);
    const double half = largestCoordinate(obj);
    // At 50 the largest coordinate halves, within one part in a million: a full size of 2.0
    // requires a half within 2e-6 of 1.0.
    QVERIFY2(std::abs(half - full / 2) <= 1e-6 * full, qPrintable(QStringLiteral("%1 of %2").arg(half).arg(full)));
    QVERIFY(form.scalingOptions().isVisible());

    // 50 was never applied, so a new window still shows the first-run 100.
    QCOMPARE(boxesOfANewWindow().toObj, QStringLiteral("100"));
}

QTEST_MAIN(ScalingOptionsTest)
#include "tst_scaling_options.moc"
