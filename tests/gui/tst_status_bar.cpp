// The main window's status bar: the selected tab's file and what its mesh
// holds, the percentages in force as the scaling dialog's boxes stand, and
// that no path or percentage, however long, makes the window wider. What an
// import took over and a material library not read leave a line there and
// in the debug box.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QStatusBar>

#include "controls.h"
#include "form1.h"
#include "form2.h"
#include "gui_test_support.h"
#include "mesh_document.h"
#include "mesh_status_bar.h"
#include "mesh_text.h"
#include "operations/export_operations.h"
#include "operations/import_operations.h"
#include "support/recording_feedback.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// initTestCase runs once before every test below.
class StatusBarTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { isolateSettings(); }
    void showsTheFileAndMeshOfTheSelectedTab_data();
    void showsTheFileAndMeshOfTheSelectedTab();
    void percentagesFollowTheBoxesAsTyped();
    void longTextsNeverWidenTheWindow();
    void textsAreWholeWhileThereIsRoom_data();
    void textsAreWholeWhileThereIsRoom();
    void notesGoToTheDebugBoxAndTheStatusBar_data();
    void notesGoToTheDebugBoxAndTheStatusBar();
};

namespace {

// What the status bar says of a mesh, from the core's own reading of the file.
QString summary(const qmc::MeshRecord& m, bool bones, bool uv2) {
    return QStringLiteral("%1 vertices, %2 triangles, %3 materials; bones: %4; UV set 2: %5")
        .arg(m.numPositionVertices())
        .arg(m.numTriangles())
        .arg(m.numMaterials())
        .arg(bones ? "yes" : "no", uv2 ? "yes" : "no");
}

// The expected figures come from reading the file directly in the core library, not from the
// window.
qmc::MeshRecord gameMesh(const QString& path) {
    qmc::SilentFeedback quiet;
    return qmc::readGameMesh(pathBytes(path), quiet);
}

// The loader's return value is ignored; whatever it filled into mesh is returned.
qmc::MeshRecord loadedObj(const QString& path) {
    qmc::SilentFeedback quiet;
    qmc::MeshRecord mesh;
    qmc::loadOBJFile(pathBytes(path), mesh, quiet);
    return mesh;
}

struct Window : MainWindow {
    // fullText() is the label's whole text, even while the label displays a shortened form.
    QString file() { return get<ElidedLabel>("lblStatusFile")->fullText(); }
    QString note() { return get<ElidedLabel>("lblStatusNote")->fullText(); }
    QLabel* mesh() { return get<QLabel>("lblStatusMesh"); }
    QString scales() { return get<QLabel>("lblStatusScales")->text(); }
};

}  // namespace

void StatusBarTest::showsTheFileAndMeshOfTheSelectedTab_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("tab");
    // "obj", "wms", "ams", "broken" or "" for none.
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("bones");
    QTest::addColumn<bool>("uv2");

    QTest::newRow("nothing loaded") << QStringList() << kImportTab << "" << false << false;
    QTest::newRow("OBJ loaded") << QStringList{"load obj"} << kImportTab << "obj" << false << false;
    QTest::newRow("bones imported") << QStringList{"load obj", "bones"} << kImportTab << "obj" << true << false;
    QTest::newRow("radiosity imported") << QStringList{"load obj", "radiosity"} << kImportTab << "obj" << false << true;
    // Loading the OBJ again drops the imported bones and radiosity, so both are expected "no".
    QTest::newRow("both, then loaded again")
        << QStringList{"load obj", "bones", "radiosity", "load obj again"} << kImportTab << "obj" << false << false;
    // The example game mesh itself has bones and a second UV set.
    QTest::newRow("game mesh chosen for export") << QStringList{"browse wms"} << kExportTab << "wms" << true << true;
    QTest::newRow("a file that cannot be read")
        << QStringList{"browse broken"} << kExportTab << "broken" << false << false;
    QTest::newRow("game mesh opened") << QStringList{"open ams"} << kEditTab << "ams" << true << true;
    QTest::newRow("each tab its own: export shown")
        << QStringList{"load obj", "open ams", "browse wms"} << kExportTab << "wms" << true << true;
    QTest::newRow("each tab its own: import shown")
        << QStringList{"load obj", "open ams", "browse wms"} << kImportTab << "obj" << false << false;
    // Edit shows "No file" because only Import and Export were given files.
    QTest::newRow("each tab its own: nothing on edit")
        << QStringList{"load obj", "browse wms"} << kEditTab << "" << false << false;
}

void StatusBarTest::showsTheFileAndMeshOfTheSelectedTab() {
    QFETCH(QStringList, steps);
    QFETCH(int, tab);
    QFETCH(QString, file);
    QFETCH(bool, bones);
    QFETCH(bool, uv2);

    Window w;
    const QString obj = makeObjFixture(w.dir, QStringLiteral("obj"));
    const QString wms = copyExample(w.dir, QStringLiteral("game"), QStringLiteral("character.wms"));
    const QString ams = copyExample(w.dir, QStringLiteral("source"), QStringLiteral("character.ams"));
    const QString broken = w.dir.filePath(QStringLiteral("broken.wms"));
    {
        QFile f(broken);
        // A file that exists but holds no mesh, so reading it fails.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a mesh") > 0);
    }
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("load obj"))) {
            // Again: "drop them?" answered "Yes".
            if (step.endsWith(QLatin1String("again"))) w.desktop.answers.push_back(true);
            w.tab(kImportTab);
            w.choose("cmdLoadObj", obj);
        } else if (step == QLatin1String("bones")) {
            // Bones and radiosity are taken from ams on whatever tab is current, which is Import
            // after a "load obj" step.
            w.choose("cmdLoadBones", ams);
        } else if (step == QLatin1String("radiosity")) {
            w.choose("cmdImportRadiosity", ams);
        } else if (step.startsWith(QLatin1String("browse"))) {
            w.tab(kExportTab);
            w.choose("cmdBrowse", step.endsWith(QLatin1String("broken")) ? broken : wms);
        } else if (step == QLatin1String("open ams")) {
            w.tab(kEditTab);
            w.choose("cmdBrowseEdit", ams);
        } else {
            QFAIL(qPrintable(QStringLiteral("no step ") + step));
        }
    }
    // The status bar follows the selected tab, so the tab under test is selected last.
    w.tab(tab);

    const QHash<QString, QString> paths = {{"obj", obj}, {"wms", wms}, {"ams", ams}, {"broken", broken}};
    QCOMPARE(w.file(), file.isEmpty() ? QStringLiteral("No file") : paths.value(file));
    // With no file, the mesh label is hidden, not left blank.
    QCOMPARE(w.mesh()->isVisible(), !file.isEmpty());
    if (file == QLatin1String("broken")) {
        QCOMPARE(w.mesh()->text(), QStringLiteral("cannot be read"));
        // The failure's details go in the tooltip, not in the label text.
        QVERIFY(!w.mesh()->toolTip().isEmpty());
    } else if (!file.isEmpty()) {
        const qmc::MeshRecord read = file == QLatin1String("obj") ? loadedObj(obj) : gameMesh(paths.value(file));
        QCOMPARE(w.mesh()->text(), summary(read, bones, uv2));
    }
    QCOMPARE(w.desktop.unexpected, QString());
}

void StatusBarTest::percentagesFollowTheBoxesAsTyped() {
    Window w;
    // Both percentages start at 100 in the isolated store.
    QCOMPARE(w.scales(), QStringLiteral("Scale to OBJ: 100 %, OBJ to AMS: 100 %"));
    w.form.findChild<QAction*>(QStringLiteral("mnuFileScale"))->trigger();
    Form2& dialog = w.form.scalingOptions();
    type(find<QLineEdit>(&dialog, QStringLiteral("txtScaleToObj")), QStringLiteral("50"));
    QCOMPARE(w.scales(), QStringLiteral("Scale to OBJ: 50 %, OBJ to AMS: 100 %"));
    // "%2" must come out as typed, not treated as a placeholder and replaced with something else.
    type(find<QLineEdit>(&dialog, QStringLiteral("txtScaleFromObj")), QStringLiteral("%2"));
    QCOMPARE(w.scales(), QStringLiteral("Scale to OBJ: 50 %, OBJ to AMS: %2 %"));
    // Closed without "Apply": the boxes are still what the operations use.
    dialog.close();
    QCOMPARE(w.scales(), QStringLiteral("Scale to OBJ: 50 %, OBJ to AMS: %2 %"));
    QCOMPARE(w.desktop.unexpected, QString());
}

void StatusBarTest::longTextsNeverWidenTheWindow() {
    Window w;
    // The window's minimum width before any long text is shown.
    const int narrowest = w.form.minimumSizeHint().width();
    // A path of a few hundred characters, and a percentage as long.
    const QString folder = QStringLiteral("a folder with a long name, as modders name them/").repeated(6);
    QVERIFY(QDir(w.dir.path()).mkpath(folder));
    const QString wms = w.dir.filePath(folder + QStringLiteral("character.wms"));
    QVERIFY(QFile::copy(examplePath(QStringLiteral("character.wms")), wms));
    w.tab(kExportTab);
    w.choose("cmdBrowse", wms);
    w.form.findChild<QAction*>(QStringLiteral("mnuFileScale"))->trigger();
    // A 300-digit percentage in the upper box.
    type(find<QLineEdit>(&w.form.scalingOptions(), QStringLiteral("txtScaleToObj")), QString(300, QLatin1Char('9')));
    // Lets pending layout updates run before the widths are measured.
    QCoreApplication::processEvents();

    // The long path and percentage leave the window's minimum width unchanged.
    QCOMPARE(w.form.minimumSizeHint().width(), narrowest);
    QCOMPARE(w.file(), wms);
    auto* shown = w.get<ElidedLabel>("lblStatusFile");
    // The label displays a shortened path but keeps the whole path as its full text and tooltip.
    QVERIFY(shown->text().size() < wms.size());
    // The label asks for no more width than it already has.
    QVERIFY(shown->sizeHint().width() <= shown->width());
    QCOMPARE(shown->toolTip(), wms);
    QCOMPARE(w.desktop.unexpected, QString());
}

void StatusBarTest::textsAreWholeWhileThereIsRoom_data() {
    // The widths of the file's and the note's texts, in parts of the room
    // the two have together, and which of them show whole.
    QTest::addColumn<double>("file");
    QTest::addColumn<double>("note");
    QTest::addColumn<bool>("fileWhole");
    QTest::addColumn<bool>("noteWhole");
    QTest::newRow("a long path, no note") << 0.8 << 0.0 << true << false;
    QTest::newRow("a long path and a short note") << 0.6 << 0.3 << true << true;
    QTest::newRow("a short path and a long note") << 0.2 << 0.7 << true << true;
    QTest::newRow("a long path and a note too long for the rest") << 0.7 << 0.4 << false << true;
    QTest::newRow("both too long") << 0.9 << 0.9 << false << false;
}

void StatusBarTest::textsAreWholeWhileThereIsRoom() {
    QFETCH(double, file);
    QFETCH(double, note);
    QFETCH(bool, fileWhole);
    QFETCH(bool, noteWhole);
    MeshStatusBar bar;
    // A fixed 1200-pixel width, so the room measured below does not depend on the screen.
    bar.resize(1200, bar.sizeHint().height());
    bar.show();
    QMC_FIND(ElidedLabel, fileLabel, &bar, "lblStatusFile");
    QMC_FIND(ElidedLabel, noteLabel, &bar, "lblStatusNote");
    QMC_FIND(QWidget, texts, &bar, "statusTexts");
    MeshDocument document;
    // A one-character path, so the bar is laid out and the room can be measured before the real
    // texts are built.
    document.path = QStringLiteral("/");
    bar.showDocument(document, QStringLiteral("100"), QStringLiteral("100"));
    QCoreApplication::processEvents();
    const int room = texts->width();
    // Enough room that every fraction of it makes a text many characters long.
    QVERIFY(room > 300);
    // A text of about `part` of the room.
    const auto textOf = [&](double part, QChar c) {
        QString t;
        while (fileLabel->fontMetrics().horizontalAdvance(t + c) < part * room) t += c;
        return t;
    };
    document.path = QStringLiteral("/") + textOf(file, QLatin1Char('p'));
    // A part of 0 means no note at all.
    document.note = note > 0 ? textOf(note, QLatin1Char('n')) : QString();
    bar.showDocument(document, QStringLiteral("100"), QStringLiteral("100"));
    QCoreApplication::processEvents();

    // A text counts as whole exactly when the label displays it unchanged.
    QCOMPARE(fileLabel->text() == document.path, fileWhole);
    if (!document.note.isEmpty()) QCOMPARE(noteLabel->text() == document.note, noteWhole);
    // Side by side in the room, never over each other.
    QVERIFY(fileLabel->geometry().right() < noteLabel->geometry().left());
    QVERIFY(noteLabel->geometry().right() < room);
    // Cut only where the label has less than half the room.
    if (!fileWhole) QVERIFY(fileLabel->width() >= room / 2 - 10);
    if (!noteWhole && !document.note.isEmpty()) QVERIFY(noteLabel->width() >= room / 2 - 10);
}

void StatusBarTest::notesGoToTheDebugBoxAndTheStatusBar_data() {
    // "library" keeps the OBJ's .mtl; "folder" and "empty" replace it with a folder or an empty
    // file; "missing" only removes it.
    QTest::addColumn<QString>("library");  // what stands where the OBJ's library was
    QTest::addColumn<QStringList>("steps");
    // {obj}, {ams} and {problem}, the loader's own message, filled in.
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("messageBoxes");

    QTest::newRow("radiosity imported") << "library" << QStringList{"load", "radiosity"}
                                        << "UV set 2 (radiosity) imported from {ams}" << 0;
    // Converting writes a .ams beside the OBJ; importing radiosity from that file leaves no note,
    // and the row expects two message boxes in all.
    QTest::newRow("no radiosity in the source: no note")
        << "library" << QStringList{"load", "convert", "radiosity from the written mesh"} << "" << 2;
    QTest::newRow("library is a folder") << "folder" << QStringList{"load"} << "Material library not read: {problem}"
                                         << 1;
    QTest::newRow("library is empty") << "empty" << QStringList{"load"} << "Material library not read: {problem}" << 1;
    QTest::newRow("library missing") << "missing" << QStringList{"load"}
                                     << "No materials: {obj} names no material library, or only ones that are not there"
                                     << 0;
    QTest::newRow("radiosity after a library not read")
        << "folder" << QStringList{"load", "radiosity"} << "UV set 2 (radiosity) imported from {ams}" << 1;
    QTest::newRow("loaded again: the note goes with the mesh before")
        << "library" << QStringList{"load", "radiosity", "load again"} << "" << 0;
}

void StatusBarTest::notesGoToTheDebugBoxAndTheStatusBar() {
    QFETCH(QString, library);
    QFETCH(QStringList, steps);
    QFETCH(QString, note);
    QFETCH(int, messageBoxes);

    Window w;
    const QString obj = makeObjFixture(w.dir, QStringLiteral("obj"));
    const QString ams = copyExample(w.dir, QStringLiteral("source"), QStringLiteral("character.ams"));
    // The fixture's library is expected to be named after the OBJ: /t/obj/x.obj gives
    // /t/obj/x.mtl.
    const QString mtl = obj.chopped(4) + QStringLiteral(".mtl");
    // Removed for every case other than "library".
    if (library != QLatin1String("library")) QVERIFY(QFile::remove(mtl));
    if (library == QLatin1String("folder")) QVERIFY(QDir().mkdir(mtl));
    if (library == QLatin1String("empty")) QVERIFY(QFile(mtl).open(QIODevice::WriteOnly));
    // The same OBJ is loaded here directly to capture the loader's own first message for
    // {problem}. simplified() makes it a single line like the status note; with no message it
    // stays empty.
    qmc::test::RecordingFeedback loader;
    qmc::MeshRecord ignored;
    qmc::loadOBJFile(pathBytes(obj), ignored, loader);
    const QString problem = loader.messages.empty() ? QString() : displayText(loader.messages[0]).simplified();
    note.replace(QLatin1String("{obj}"), obj).replace(QLatin1String("{ams}"), ams);
    note.replace(QLatin1String("{problem}"), problem);

    w.tab(kImportTab);
    for (const QString& step : steps) {
        if (step == QLatin1String("load")) {
            w.choose("cmdLoadObj", obj);
        } else if (step == QLatin1String("load again")) {
            // Answers Yes to dropping the imported radiosity.
            w.desktop.answers.push_back(true);  // drop the imported radiosity
            w.choose("cmdLoadObj", obj);
        } else if (step == QLatin1String("radiosity")) {
            w.choose("cmdImportRadiosity", ams);
        } else if (step == QLatin1String("convert")) {
            click(w.get("cmdSaveToAMS"));
        } else if (step == QLatin1String("radiosity from the written mesh")) {
            // The .ams that the convert step wrote beside the OBJ.
            w.choose("cmdImportRadiosity", obj.chopped(4) + QStringLiteral(".ams"));
        } else {
            QFAIL(qPrintable(QStringLiteral("no step ") + step));
        }
    }

    QCOMPARE(w.note(), note);
    // The note is also the debug box's first line.
    if (!note.isEmpty()) QCOMPARE(boxLines(w.debugBox()).value(0), note);
    // The message boxes there were before are all there are.
    QCOMPARE(w.desktop.messages.size(), messageBoxes);
    // The message box shows the loader's message as written, not simplified.
    if (library == QLatin1String("folder") || library == QLatin1String("empty"))
        QCOMPARE(w.desktop.messages[0].text, displayText(loader.messages[0]));
    // Shown with the mesh it belongs to, not with another tab's.
    w.tab(kExportTab);
    QCOMPARE(w.note(), QString());
    w.tab(kImportTab);
    QCOMPARE(w.note(), note);
    QCOMPARE(w.desktop.unexpected, QString());
}

QTEST_MAIN(StatusBarTest)
#include "tst_status_bar.moc"
