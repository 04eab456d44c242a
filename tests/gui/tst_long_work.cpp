// Long work in the main window: a take-over and the conversions run off the
// window's thread with a progress bar and Cancel in the status bar. A
// cancel leaves the mesh and every file as they were; meanwhile the window
// handles its events and keeps everything that could start other work or
// touch the mesh disabled. The meshes are generated big (some hundred
// thousand triangles); the progress is set to show at once, and Cancel is
// clicked at points the work reaches for certain (as it starts, or while a
// message it sent is shown), so nothing depends on how fast the machine is.
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

#include "form1.h"
#include "form2.h"
#include "formats/obj/obj_writer.h"
#include "gui_test_support.h"
#include "long_work.h"
#include "material_panel.h"
#include "mesh_text.h"
#include "operations/import_operations.h"
#include "preview/preview_panel.h"
#include "support/mesh_generator.h"
#include "support/wms_writer.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

class LongWorkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cancelledTakeOverLeavesTheMeshAsItWas_data();
    void cancelledTakeOverLeavesTheMeshAsItWas();
    void cancelledConversionLeavesTheOldOutput_data();
    void cancelledConversionLeavesTheOldOutput();
    void resultShowsWithoutProgress_data();
    void resultShowsWithoutProgress();
    void windowStaysResponsiveAndGuardedWhileWorkRuns();
    void closingWhileWorkRunsCancelsItFirst();

private:
    // A fresh folder holding the bone source "source.wms" and the OBJ file
    // "target.obj" (with its library) of the same mesh without bones.
    QString freshFolder(const QString& name);

    QTemporaryDir dir_;
    qmc::MeshRecord mesh_;
};

namespace {

// Every file in folder with its bytes, hidden ones (temporary files) too.
QMap<QString, QByteArray> filesIn(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(info.filePath());
        files.insert(info.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

QStringList withoutNumBones(QStringList messages) {
    messages.removeIf([](const QString& m) { return m.startsWith(QLatin1String("NumBones")); });
    return messages;
}

// Loads folder/target.obj on "Import Meshes", as a user does.
bool loadTarget(Form1& form, ScriptedDesktop& desktop, const QString& folder) {
    desktop.files << folder + QStringLiteral("/target.obj");
    click(find<QPushButton>(&form, QStringLiteral("cmdLoadObj")));
    return form.currentMesh().numTriangles() > 0;
}

// mesh after the core's take-over from folder/source.wms.
qmc::MeshRecord takenOver(qmc::MeshRecord mesh, const QString& folder) {
    qmc::SilentFeedback quiet;
    qmc::importBones(pathBytes(folder + QStringLiteral("/source.wms")), mesh, qmc::Scale("100"), quiet);
    return mesh;
}

}  // namespace

void LongWorkTest::initTestCase() {
    isolateSettings();
    QVERIFY(dir_.isValid());
    // 100 000 vertices, 200 000 triangles.
    qmc::test::GeneratorOptions options;
    options.rings = 250;
    options.segments = 400;
    mesh_ = qmc::test::generateCharacter(options);
    QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("made"))));
    qmc::test::writeWMSFile(pathBytes(dir_.filePath(QStringLiteral("made/source.wms"))), mesh_);
    qmc::MeshRecord target = mesh_;
    target.boneNames.clear();
    target.boneWeights.clear();
    qmc::SilentFeedback quiet;
    qmc::writeOBJ(target, pathBytes(dir_.filePath(QStringLiteral("made/target"))), quiet);
}

QString LongWorkTest::freshFolder(const QString& name) {
    const QString folder = dir_.filePath(name);
    if (!QDir().mkpath(folder)) return {};
    for (const char* file : {"source.wms", "target.obj", "target.mtl"})
        if (!QFile::copy(dir_.filePath(QStringLiteral("made/")) + QLatin1String(file),
                         folder + QLatin1Char('/') + QLatin1String(file)))
            return {};
    return folder;
}

void LongWorkTest::cancelledTakeOverLeavesTheMeshAsItWas_data() {
    QTest::addColumn<bool>("whileNumBonesShows");  // else as soon as it starts
    QTest::newRow("as it starts") << false;
    QTest::newRow("after the source is read") << true;
}

void LongWorkTest::cancelledTakeOverLeavesTheMeshAsItWas() {
    QFETCH(bool, whileNumBonesShows);
    const QString folder = freshFolder(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(!folder.isEmpty());
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    form.longWork().setShowAfter(0);
    QVERIFY(loadTarget(form, desktop, folder));
    const qmc::MeshRecord before = form.currentMesh();
    const auto filesBefore = filesIn(folder);
    QMC_FIND(QPushButton, cancel, &form, "cmdCancelWork");
    QMC_FIND(QProgressBar, bar, &form, "prgWork");
    QVERIFY(!cancel->isVisible());

    int cancelClicks = 0;
    const auto clickCancel = [&] {
        if (!cancel->isVisible() || !cancel->isEnabled()) return;
        click(cancel);
        ++cancelClicks;
    };
    QMetaObject::Connection atStart;
    if (whileNumBonesShows)
        desktop.whileMessageShows = [&](const QString& text) {
            if (text.startsWith(QLatin1String("NumBones"))) clickCancel();
        };
    else
        atStart = connect(&form.longWork(), &LongWork::progressShown, clickCancel);
    desktop.files << folder + QStringLiteral("/source.wms");
    click(find<QPushButton>(&form, QStringLiteral("cmdLoadBones")));

    QCOMPARE(cancelClicks, 1);
    QVERIFY(form.currentMesh() == before);
    QCOMPARE(form.currentMesh().numBoneNames(), 0);
    QVERIFY(!find<QPushButton>(&form, QStringLiteral("cmdEditBones"))->isEnabled());
    QCOMPARE(withoutNumBones(desktop.messageTexts()), QStringList());
    QVERIFY(form.statusBar()->currentMessage().startsWith(QLatin1String("Cancelled")));
    QVERIFY(!cancel->isVisible());
    QVERIFY(!bar->isVisible());
    QCOMPARE(filesIn(folder), filesBefore);

    // Nothing of the cancel stays behind: the next take-over completes.
    desktop.whileMessageShows = nullptr;
    disconnect(atStart);
    desktop.files << folder + QStringLiteral("/source.wms");
    click(find<QPushButton>(&form, QStringLiteral("cmdLoadBones")));
    QVERIFY(form.currentMesh() == takenOver(before, folder));
    QVERIFY(find<QPushButton>(&form, QStringLiteral("cmdEditBones"))->isEnabled());
    QCOMPARE(desktop.unexpected, QString());
}

void LongWorkTest::cancelledConversionLeavesTheOldOutput_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("scaleBox");  // set to 0, for the warning during which Cancel is clicked
    QTest::addColumn<QStringList>("outputs");
    QTest::newRow("Convert to OBJ") << "cmdConvertObj"
                                    << "txtScaleToObj" << QStringList{"source.obj", "source.mtl"};
    QTest::newRow("Convert to glTF") << "cmdConvertGltf"
                                     << "txtScaleToObj" << QStringList{"source.glb"};
    QTest::newRow("Convert") << "cmdSaveToAMS"
                             << "txtScaleFromObj" << QStringList{"target.ams"};
}

void LongWorkTest::cancelledConversionLeavesTheOldOutput() {
    QFETCH(QString, button);
    QFETCH(QString, scaleBox);
    QFETCH(QStringList, outputs);
    const QString folder = freshFolder(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_'));
    QVERIFY(!folder.isEmpty());
    for (const QString& name : outputs) {
        QFile old(folder + QLatin1Char('/') + name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("written before: " + name.toUtf8());
    }
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    form.longWork().setShowAfter(0);
    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    if (button == QLatin1String("cmdSaveToAMS")) {
        QVERIFY(loadTarget(form, desktop, folder));
    } else {
        clickTab(tabs, 0);
        desktop.files << folder + QStringLiteral("/source.wms");
        click(find<QPushButton>(&form, QStringLiteral("cmdBrowse")));
    }
    type(find<QLineEdit>(&form.scalingOptions(), scaleBox), QStringLiteral("0"));
    const auto filesBefore = filesIn(folder);
    QMC_FIND(QPushButton, cancel, &form, "cmdCancelWork");

    // The warning that every position would be at 0 comes after the input
    // is read and before anything is written: the user cancels there.
    int cancelClicks = 0;
    desktop.whileMessageShows = [&](const QString&) {
        if (!cancel->isVisible() || !cancel->isEnabled()) return;
        click(cancel);
        ++cancelClicks;
    };
    auto* convert = find<QPushButton>(&form, button);
    QVERIFY(convert && convert->isEnabled());
    click(convert);

    QCOMPARE(cancelClicks, 1);
    QCOMPARE(desktop.messages.size(), 1);
    QVERIFY(form.statusBar()->currentMessage().startsWith(QLatin1String("Cancelled")));
    QCOMPARE(filesIn(folder), filesBefore);
    QCOMPARE(desktop.unexpected, QString());
}

void LongWorkTest::resultShowsWithoutProgress_data() {
    QTest::addColumn<QString>("button");
    // Words of each message in order, and whether the progress and Cancel
    // show beside it.
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("progress");
    QTest::newRow("Load Bones") << "cmdLoadBones" << QStringList{"NumBones", "Exact weights"}
                                << QStringList{"shown", "hidden"};
    QTest::newRow("Convert to OBJ") << "cmdConvertObj" << QStringList{"File written as"} << QStringList{"hidden"};
    QTest::newRow("Convert") << "cmdSaveToAMS" << QStringList{"target.ams written"} << QStringList{"hidden"};
}

// The take-over's first message comes while its matching is still to do,
// so Cancel stays; the last tells the result, when nothing is left to stop.
void LongWorkTest::resultShowsWithoutProgress() {
    QFETCH(QString, button);
    QFETCH(QStringList, words);
    QFETCH(QStringList, progress);
    const QString folder = freshFolder(QStringLiteral("result_") + button);
    QVERIFY(!folder.isEmpty());
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    form.longWork().setShowAfter(0);
    QMC_FIND(QPushButton, cancel, &form, "cmdCancelWork");
    QMC_FIND(QProgressBar, bar, &form, "prgWork");
    if (button == QLatin1String("cmdConvertObj")) {
        clickTab(find<QTabWidget>(&form, QStringLiteral("SSTab1")), 0);
        desktop.files << folder + QStringLiteral("/source.wms");
        click(find<QPushButton>(&form, QStringLiteral("cmdBrowse")));
    } else {
        QVERIFY(loadTarget(form, desktop, folder));
    }
    if (button == QLatin1String("cmdLoadBones")) desktop.files << folder + QStringLiteral("/source.wms");
    QStringList shown;
    bool together = true;
    desktop.whileMessageShows = [&](const QString&) {
        together = together && bar->isVisible() == cancel->isVisible();
        shown << (bar->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden"));
    };
    click(find<QPushButton>(&form, button));

    const QStringList texts = desktop.messageTexts();
    QCOMPARE(texts.size(), words.size());
    for (qsizetype i = 0; i < texts.size(); ++i) QVERIFY2(texts[i].contains(words[i]), qPrintable(texts[i]));
    QCOMPARE(shown, progress);
    QVERIFY(together);
    QVERIFY(!bar->isVisible());
    QCOMPARE(desktop.unexpected, QString());
}

void LongWorkTest::windowStaysResponsiveAndGuardedWhileWorkRuns() {
    const QString folder = freshFolder(QStringLiteral("responsive"));
    QVERIFY(!folder.isEmpty());
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    form.longWork().setShowAfter(0);
    QVERIFY(loadTarget(form, desktop, folder));
    const qmc::MeshRecord before = form.currentMesh();
    QMC_FIND(QPushButton, loadObj, &form, "cmdLoadObj");
    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    QMC_FIND(MaterialPanel, panel, &form, "materialPanel");
    QMC_FIND(QComboBox, view, &form, "cboPreviewView");
    QMC_FIND(QPushButton, cancel, &form, "cmdCancelWork");

    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    QSignalSpy ended(&form.longWork(), &LongWork::ended);
    bool clickReturned = false;
    // Counted when the work has ended, before the click returns: the first
    // message may come before the event loop turned once (a worker thread
    // that runs while the window's thread waits for a core), but the work
    // after it takes many turns.
    int ticksWhenEnded = -1;
    connect(&form.longWork(), &LongWork::ended, [&] {
        if (!clickReturned) ticksWhenEnded = ticks;
    });

    // Seen while the take-over waits for its first message to be read.
    struct During {
        bool seen = false;
        bool clickReturned = true;
        bool running = false;
        bool cancelShown = false;
        bool tabs = true, loadObj = true, panel = true, view = true, dropTaken = true;
    } during;
    desktop.whileMessageShows = [&](const QString& text) {
        if (!text.startsWith(QLatin1String("NumBones"))) return;
        during = {true,
                  clickReturned,
                  form.longWork().isRunning(),
                  cancel->isVisible(),
                  tabs->isEnabled(),
                  loadObj->isEnabled(),
                  panel->isEnabled(),
                  view->isEnabled(),
                  dropFile(&form, folder + QStringLiteral("/target.obj"))};
    };
    desktop.files << folder + QStringLiteral("/source.wms");
    click(find<QPushButton>(&form, QStringLiteral("cmdLoadBones")));
    clickReturned = true;

    QVERIFY(during.seen);
    QVERIFY2(ticksWhenEnded > 0, "the timer never fired while the work ran");
    QVERIFY(!during.clickReturned);
    QVERIFY(during.running);
    QVERIFY(during.cancelShown);
    QVERIFY(!during.tabs);
    QVERIFY(!during.loadObj);
    QVERIFY(!during.panel);
    QVERIFY(!during.view);
    QVERIFY(!during.dropTaken);
    QCOMPARE(ended.size(), 1);
    // It completed, and everything is back.
    QVERIFY(form.currentMesh() == takenOver(before, folder));
    QVERIFY(tabs->isEnabled());
    QVERIFY(loadObj->isEnabled());
    QVERIFY(panel->isEnabled());
    QVERIFY(!cancel->isVisible());
    QCOMPARE(desktop.unexpected, QString());
}

void LongWorkTest::closingWhileWorkRunsCancelsItFirst() {
    const QString folder = freshFolder(QStringLiteral("closing"));
    QVERIFY(!folder.isEmpty());
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    QVERIFY(loadTarget(form, desktop, folder));
    const qmc::MeshRecord before = form.currentMesh();
    bool closedAtOnce = true;
    desktop.whileMessageShows = [&](const QString& text) {
        if (text.startsWith(QLatin1String("NumBones"))) closedAtOnce = form.close();
    };
    desktop.files << folder + QStringLiteral("/source.wms");
    click(find<QPushButton>(&form, QStringLiteral("cmdLoadBones")));

    QVERIFY(!closedAtOnce);
    QVERIFY(form.currentMesh() == before);
    // Nothing was changed, so nothing is asked: the window goes.
    QTRY_VERIFY(!form.isVisible());
    QCOMPARE(desktop.questions, QStringList());
    QCOMPARE(withoutNumBones(desktop.messageTexts()), QStringList());
}

QTEST_MAIN(LongWorkTest)
#include "tst_long_work.moc"
