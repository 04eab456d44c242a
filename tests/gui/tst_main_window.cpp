// The main window's own rules: the state at start, the tab rule, "browse"
// and the caption of cmdConvertMS, the debug box, failures reported in a
// message box, dropped files, and the menu.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "form1.h"
#include "form2.h"
#include "formats/ams/ams_writer.h"
#include "formats/wms/wms_reader.h"
#include "gui_test_support.h"
#include "mesh_text.h"
#include "model/texture_path.h"
#include "program_title.h"
#include "support/temp_dir.h"
#include "support/test_pictures.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// Qt Test runs every private slot below as a test, in declaration order, and feeds each slot named
// with a _data suffix as the row table of the slot without it. Every test builds its own Form1
// over a ScriptedDesktop, so no window state carries from one test to the next.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any other slot, so every test below starts with isolateSettings already
    // applied.
    void initTestCase() { isolateSettings(); }
    void startState();
    void tabRuleSwapsDebugBoxAndMaterialPanel();
    void browseSetsConvertMSCaption_data();
    void browseSetsConvertMSCaption();
    void debugLinesNewestFirst();
    void manyDebugLinesStayFast();
    void failuresAreReportedAndTheWindowGoesOn_data();
    void failuresAreReportedAndTheWindowGoesOn();
    void convertMSWritesTheOtherFormBesideTheInput_data();
    void convertMSWritesTheOtherFormBesideTheInput();
    void gltfGoesOutAndComesBackWithItsBones();
    void embeddedTextureGoesIntoTheTextureFolderOnConvert();
    void failedLoadKeepsThePreviousMesh();
    void droppedFiles();
    void filesNamedOnTheCommandLine_data();
    void filesNamedOnTheCommandLine();
    void menu();
};

// The window as it first shows, before any file is chosen or loaded.
void MainWindowTest::startState() {
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    // The version comes from the QMC_VERSION_TEXT macro joined to the literal at compile time, so
    // the macro must expand to a string literal.
    QCOMPARE(form.windowTitle(), QStringLiteral("Kavrel's Quorvex Mesh Convertor v" QMC_VERSION_TEXT));
    // It resizes, down to what its contents need (tst_window_size).
    QVERIFY(form.maximumSize().width() > form.minimumSize().width());
    QVERIFY(form.maximumSize().height() > form.minimumSize().height());

    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    // Exactly three tabs, and the window opens on index 1, "Import Meshes", not on the first tab.
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(shownText(tabs->tabText(0)), QStringLiteral("Export Meshes"));
    QCOMPARE(shownText(tabs->tabText(1)), QStringLiteral("Import Meshes"));
    QCOMPARE(shownText(tabs->tabText(2)), QStringLiteral("Edit Meshes"));
    QVERIFY(tabs->isTabEnabled(2));
    QCOMPARE(tabs->currentIndex(), 1);
    // The caption over each file box says what the file is chosen for.
    const auto captions = [&](int tab) {
        QStringList texts;
        for (const QLabel* label : tabs->widget(tab)->findChildren<QLabel*>()) texts << label->text();
        return texts;
    };
    QVERIFY(captions(0).contains(QStringLiteral("Select Mesh file to convert:")));
    QVERIFY(captions(2).contains(QStringLiteral("Select Mesh file to edit:")));

    // The list is compared whole, so any other control enabled at start, or a different order from
    // enabledControls, fails the test.
    QCOMPARE(enabledControls(&form), QStringList({"cmdBrowse", "cmdLoadObj"}));
    QMC_FIND(QPushButton, convertMS, &form, "cmdConvertMS");
    // Before any browse the caption is "Convert to AMS", the same caption a .cms pick leaves in
    // browseSetsConvertMSCaption.
    QCOMPARE(shownText(convertMS), QStringLiteral("Convert to AMS"));
    QMC_FIND(QLineEdit, inputFile, &form, "txtInputFile");
    QVERIFY(!inputFile->isEnabled());
    QMC_FIND(QLabel, status, &form, "lblStatus");
    QCOMPARE(status->text(), QString());
    QMC_FIND(QLabel, loadedPath, &form, "lblFilename");
    QVERIFY(!loadedPath->isVisible());
    QMC_FIND(QWidget, frame, &form, "frameMatProps");
    QVERIFY(frame->isVisible());
    QMC_FIND(QPlainTextEdit, debugBox, &form, "Text1");
    // The debug box is hidden here because the Import tab is current;
    // tabRuleSwapsDebugBoxAndMaterialPanel covers the swap.
    QVERIFY(!debugBox->isVisible());
    QMC_FIND(QLineEdit, inputFileEdit, &form, "txtInputFileEdit");
    QVERIFY(!inputFileEdit->isEnabled());
    QCOMPARE(desktop.unexpected, QString());
}

// On the Export tab the debug box shows and the material frame and list hide; on the other two
// tabs it is the other way round.
void MainWindowTest::tabRuleSwapsDebugBoxAndMaterialPanel() {
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    QMC_FIND(QPlainTextEdit, debugBox, &form, "Text1");
    QMC_FIND(QWidget, frame, &form, "frameMatProps");
    QMC_FIND(QComboBox, materials, &form, "materialList");
    const QSize size = form.size();

    // Sent while the Import tab hides the box, the line must still be in it once the Export tab
    // shows it.
    form.pText(QStringLiteral("sent while the box is hidden"));
    clickTab(tabs, 0);
    QVERIFY(debugBox->isVisible());
    QVERIFY(!frame->isVisible() && !materials->isVisible());
    QCOMPARE(boxLines(debugBox->toPlainText()), QStringList({"sent while the box is hidden"}));
    clickTab(tabs, 1);
    QVERIFY(!debugBox->isVisible());
    QVERIFY(frame->isVisible() && materials->isVisible());
    clickTab(tabs, 2);
    QCOMPARE(tabs->currentIndex(), 2);
    QVERIFY(!debugBox->isVisible());
    QVERIFY(frame->isVisible() && materials->isVisible());
    clickTab(tabs, 0);
    QVERIFY(debugBox->isVisible() && !frame->isVisible());
    // Swapping what shows must not resize the window; the size taken before any tab click must
    // hold after three swaps.
    QCOMPARE(form.size(), size);
}

// Each entry of "chosen" is what the scripted file dialog returns to one Browse click, in order;
// an empty entry stands for a cancelled dialog. A .cms pick keeps the caption of the pick before
// it, and a .cms alone leaves Convert MS disabled.
void MainWindowTest::browseSetsConvertMSCaption_data() {
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("convertMSEnabled");
    QTest::addColumn<bool>("convertObjEnabled");
    QTest::addColumn<QString>("pathShown");

    QTest::newRow(".ams") << QStringList{"mesh.ams"} << "Convert to WMS" << true << true << "mesh.ams";
    QTest::newRow(".ams then .WMS") << QStringList{"mesh.ams", "mesh.WMS"} << "Convert to AMS" << true << true
                                    << "mesh.WMS";
    QTest::newRow(".wms then .cms keeps it")
        << QStringList{"mesh.wms", "mesh.cms"} << "Convert to AMS" << true << true << "mesh.cms";
    QTest::newRow(".ams then .cms keeps it")
        << QStringList{"mesh.ams", "mesh.cms"} << "Convert to WMS" << true << true << "mesh.cms";
    QTest::newRow(".cms alone") << QStringList{"mesh.cms"} << "Convert to AMS" << false << true << "mesh.cms";
    QTest::newRow("cancel changes nothing")
        << QStringList{"mesh.wms", ""} << "Convert to AMS" << true << true << "mesh.wms";
    QTest::newRow("cancel at first") << QStringList{""} << "Convert to AMS" << false << false << "";
    // The folder name ends in ".wms" but the file is .ams: the caption must follow the file's own
    // extension, giving "Convert to WMS".
    QTest::newRow("folder with a dot") << QStringList{"my.wms/mesh.ams"} << "Convert to WMS" << true << true
                                       << "my.wms/mesh.ams";
}

void MainWindowTest::browseSetsConvertMSCaption() {
    QFETCH(QStringList, chosen);
    QFETCH(QString, caption);
    QFETCH(bool, convertMSEnabled);
    QFETCH(bool, convertObjEnabled);
    QFETCH(QString, pathShown);

    QTemporaryDir dir;
    ScriptedDesktop desktop;
    // Empty names are queued as a null QString, the dialog's answer for Cancel, not as the bare
    // folder path dir.filePath("") would give.
    for (const QString& name : chosen) desktop.files << (name.isEmpty() ? QString() : dir.filePath(name));
    Form1 form(desktop);
    form.show();
    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    clickTab(tabs, 0);
    QMC_FIND(QPushButton, browse, &form, "cmdBrowse");
    // One click per queued answer, so the last entry decides the state checked below.
    for (qsizetype i = 0; i < chosen.size(); ++i) click(browse);

    QMC_FIND(QPushButton, convertMS, &form, "cmdConvertMS");
    QMC_FIND(QPushButton, convertObj, &form, "cmdConvertObj");
    QMC_FIND(QLineEdit, inputFile, &form, "txtInputFile");
    QCOMPARE(shownText(convertMS), caption);
    QCOMPARE(convertMS->isEnabled(), convertMSEnabled);
    QCOMPARE(convertObj->isEnabled(), convertObjEnabled);
    // An empty expected path means the box must stay empty; otherwise the full path inside the
    // temporary folder is expected.
    QCOMPARE(inputFile->text(), pathShown.isEmpty() ? QString() : dir.filePath(pathShown));
    QCOMPARE(desktop.unexpected, QString());
}

// Each debug line goes on top, so five lines come back in reverse order, each ending in a newline.
void MainWindowTest::debugLinesNewestFirst() {
    ScriptedDesktop desktop;
    Form1 form(desktop);
    QMC_FIND(QPlainTextEdit, debugBox, &form, "Text1");
    for (const char* line : {"one", "two", "three", "four", "five"}) form.debugLine(line);
    QCOMPARE(debugBox->toPlainText(), QStringLiteral("five\nfour\nthree\ntwo\none\n"));
    form.clearDebug();
    QCOMPARE(debugBox->toPlainText(), QString());
    // Names are bytes of the game's code page; paths may be UTF-8.
    form.debugLine("Adding Material Caf\xe9");
    form.debugLine("/home/z\xc3\xbc/mesh.ams");
    QCOMPARE(boxLines(debugBox->toPlainText()),
             QStringList({QStringLiteral("/home/z\u00fc/mesh.ams"), QStringLiteral("Adding Material Caf\u00e9")}));
    // A name holding control bytes shows them spelled out, on its own line,
    // and so does a message box.
    form.clearDebug();
    // Control bytes show as escapes such as \x1B, \r and \n, so the whole name stays on one line
    // and nothing in it acts on the box.
    form.debugLine("Adding Material Red\x1b[8m\r\nHidden");
    QCOMPARE(debugBox->toPlainText(), QStringLiteral("Adding Material Red\\x1B[8m\\r\\nHidden\n"));
    // The message box escapes the lone control byte too, but keeps its real CR LF as a line break.
    form.message("x.ams\x07 written\r\nnext line");
    QCOMPARE(desktop.messageTexts().last(), QStringLiteral("x.ams\\x07 written\r\nnext line"));

    // Scrolled down to older lines, the box shows the newest again when one
    // comes.
    form.show();
    // The box must be shown, on the Export tab, so it is laid out and its scroll bar has a range.
    clickTab(find<QTabWidget>(&form, QStringLiteral("SSTab1")), 0);
    // 200 lines are enough to make the box scroll, so moving to the maximum really leaves the top.
    for (int i = 0; i < 200; ++i) form.debugLine("older line");
    QScrollBar* scroll = debugBox->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    QVERIFY(scroll->value() > scroll->minimum());
    form.debugLine("newest");
    // A new line scrolls back to the top, and the block at the box's top-left corner is that
    // newest line.
    QCOMPARE(scroll->value(), scroll->minimum());
    QCOMPARE(debugBox->cursorForPosition(QPoint(1, 1)).block().text(), QStringLiteral("newest"));
}

void MainWindowTest::manyDebugLinesStayFast() {
    // Rebuilding the whole text, or laying it out again, for every line would
    // take minutes here.
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    clickTab(tabs, 0);
    QMC_FIND(QPlainTextEdit, debugBox, &form, "Text1");
    // 50 000 lines must take under 30 seconds in all; the failure message gives the time taken.
    constexpr int kLines = 50000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= kLines; ++i) form.pText(QStringLiteral("Number of vertices: %1").arg(i));
    QVERIFY2(clock.elapsed() < 30000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    // Every line ends with a newline, which leaves one empty block at the end, hence kLines + 1
    // blocks.
    QCOMPARE(debugBox->document()->blockCount(), kLines + 1);
    // Newest first, so the first block holds the last number sent, 50000.
    QCOMPARE(debugBox->document()->firstBlock().text(), QStringLiteral("Number of vertices: %1").arg(kLines));
}

// Each row names a file to write with the given bytes and the button to click after browsing it;
// an empty name means the file is never made.
void MainWindowTest::failuresAreReportedAndTheWindowGoesOn_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("button");

    QTest::newRow("not a game mesh") << "mesh.cms" << QByteArray("whatever") << "cmdConvertObj";
    QTest::newRow("missing file") << "" << QByteArray() << "cmdConvertObj";
    // Only four bytes: the binary reader runs out of input before a whole mesh is read.
    QTest::newRow("binary mesh cut short") << "short.wms" << QByteArray("\x05\x00\x00\x00", 4) << "cmdConvertObj";
    QTest::newRow("binary mesh cut short, to AMS")
        << "short.wms" << QByteArray("\x05\x00\x00\x00", 4) << "cmdConvertMS";
    QTest::newRow("text mesh that is empty, to WMS") << "empty.ams" << QByteArray() << "cmdConvertMS";
}

void MainWindowTest::failuresAreReportedAndTheWindowGoesOn() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, button);

    QTemporaryDir dir;
    // With no name, "gone.wms" is queued for the dialog but never created, so the conversion meets
    // a missing file.
    const QString path = dir.filePath(fileName.isEmpty() ? QStringLiteral("gone.wms") : fileName);
    if (!fileName.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ScriptedDesktop desktop;
    desktop.files << path;
    Form1 form(desktop);
    form.show();
    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    clickTab(tabs, 0);
    QMC_FIND(QPushButton, browse, &form, "cmdBrowse");
    click(browse);
    const QStringList before = enabledControls(&form);
    click(find<QPushButton>(&form, button));

    // Exactly one message, titled with programTitle(), with the error icon, naming the full path.
    QCOMPARE(desktop.messages.size(), 1);
    QCOMPARE(desktop.messages[0].title, programTitle());
    QCOMPARE(desktop.messages[0].icon, MessageIcon::error);
    QVERIFY2(desktop.messages[0].text.contains(path), qPrintable(desktop.messages[0].text));
    // The folder still holds only the input (none when it was missing), so a failed conversion
    // leaves no partial output.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), fileName.isEmpty() ? 0 : 1);
    QCOMPARE(enabledControls(&form), before);
    // overrideCursor() gives nullptr when no override cursor is set, so a busy cursor set for the
    // work must be cleared after the failure.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// Each row converts one example file into the other form and expects the bundled example of the
// written name, byte for byte.
void MainWindowTest::convertMSWritesTheOtherFormBesideTheInput_data() {
    QTest::addColumn<QString>("input");    // an example, copied into a folder with a dot
    QTest::addColumn<QString>("caption");  // of cmdConvertMS
    QTest::addColumn<QString>("written");  // beside it, the example of that name byte for byte

    QTest::newRow("binary to text") << "character.wms"
                                    << "Convert to AMS"
                                    << "character.ams";
    QTest::newRow("text to binary") << "character.ams"
                                    << "Convert to WMS"
                                    << "character.wms";
}

void MainWindowTest::convertMSWritesTheOtherFormBesideTheInput() {
    QFETCH(QString, input);
    QFETCH(QString, caption);
    QFETCH(QString, written);

    QTemporaryDir dir;
    ScriptedDesktop desktop;
    // The folder "a.b" has a dot, so the output name must come from the file's own extension:
    // "a.b/character.ams", not a name cut at the folder's dot.
    desktop.files << copyExample(dir, QStringLiteral("a.b"), input);
    Form1 form(desktop);
    form.show();
    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    clickTab(tabs, 0);
    QMC_FIND(QPushButton, browse, &form, "cmdBrowse");
    click(browse);
    QMC_FIND(QPushButton, convertMS, &form, "cmdConvertMS");
    QCOMPARE(shownText(convertMS), caption);
    click(convertMS);
    const QString path = dir.filePath(QStringLiteral("a.b/") + written);
    // One information message: the full output path followed by " written".
    QCOMPARE(desktop.messageTexts(), QStringList({path + " written"}));
    QCOMPARE(desktop.messages[0].icon, MessageIcon::information);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QFile example(examplePath(written));
    QVERIFY(example.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == example.readAll());
    QMC_FIND(QPlainTextEdit, debugBox, &form, "Text1");
    // The newest debug line, on top, starts with "Bone Weights: ".
    QVERIFY(boxLines(debugBox->toPlainText()).first().startsWith(QStringLiteral("Bone Weights: ")));
    QCOMPARE(desktop.unexpected, QString());
}

// Convert to glTF on the Export tab, the .glb loaded on the Import tab (its
// bones and UV set 2 with it, no take-over needed), Convert: the text form
// of the game mesh it came from, byte for byte.
void MainWindowTest::gltfGoesOutAndComesBackWithItsBones() {
    QTemporaryDir dir;
    const QString wms = copyExample(dir, QStringLiteral("game"), QStringLiteral("character.wms"));
    const QString glb = dir.filePath(QStringLiteral("game/character.glb"));
    ScriptedDesktop desktop;
    // Queued in order: the .wms answers Browse on the Export tab, the .glb answers Load on the
    // Import tab.
    desktop.files << wms << glb;
    Form1 form(desktop);
    form.show();
    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    clickTab(tabs, 0);
    click(find<QPushButton>(&form, QStringLiteral("cmdBrowse")));
    click(find<QPushButton>(&form, QStringLiteral("cmdConvertGltf")));
    QVERIFY(QFile::exists(glb));
    clickTab(tabs, 1);
    click(find<QPushButton>(&form, QStringLiteral("cmdLoadObj")));
    // The Load dialog must offer .glb files among its filters.
    QVERIFY(desktop.filtersAsked.last().contains(QStringLiteral("*.glb")));
    // The bones and the second UV set come back straight from the .glb, so Edit Bones is enabled
    // without a take-over.
    QCOMPARE(form.currentMesh().numBoneNames(), 12);
    QCOMPARE(form.currentMesh().numTextureVertexArrays(), 2);
    QVERIFY(enabledControls(&form).contains(QStringLiteral("cmdEditBones")));
    click(find<QPushButton>(&form, QStringLiteral("cmdSaveToAMS")));
    qmc::SilentFeedback quiet;
    const std::string expected = dir.filePath(QStringLiteral("expected.ams")).toStdString();
    // The expected text is written by the core directly from the .wms, with readWMS then writeAMS,
    // and compared with what Convert wrote beside the .glb.
    qmc::writeAMS(expected, qmc::readWMS(pathBytes(wms), quiet), quiet);
    auto bytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QCOMPARE(bytes(dir.filePath(QStringLiteral("game/character.ams"))), bytes(QString::fromStdString(expected)));
    QCOMPARE(desktop.unexpected, QString());
}

// A .glb from another tool, its texture inside it: "Load" keeps the
// picture, "Convert" puts it where the game looks for the texture.
void MainWindowTest::embeddedTextureGoesIntoTheTextureFolderOnConvert() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("game")));
    const std::string png = qmc::test::encodePng(qmc::test::rampPicture(5, 4));
    const QString glb = dir.filePath(QStringLiteral("game/boots.glb"));
    // glbShowing builds a .glb with one material "Leather" whose picture, named leather.png, is
    // embedded as the PNG bytes made above.
    qmc::test::writeBytes(pathBytes(glb), qmc::test::glbShowing({{"Leather", {{"name", "leather.png"}}, png}}));
    ScriptedDesktop desktop;
    desktop.files << glb;
    Form1 form(desktop);
    form.show();
    click(find<QPushButton>(&form, QStringLiteral("cmdLoadObj")));
    // Loading points the material at the game texture path for "leather".
    QCOMPARE(form.currentMesh().materials.at(0).texture, qmc::gameTexturePath("leather"));
    // Loading writes nothing to disk: the texture folder beside "game" does not exist yet.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("texture"))));
    click(find<QPushButton>(&form, QStringLiteral("cmdSaveToAMS")));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("game/boots.ams"))));
    // Convert writes the embedded picture into the "texture" folder beside "game", byte for byte
    // as it was embedded.
    QCOMPARE(qmc::test::readBytes(pathBytes(dir.filePath(QStringLiteral("texture/leather.png")))), png);
    QMC_FIND(QPlainTextEdit, debugBox, &form, "Text1");
    QVERIFY2(debugBox->toPlainText().contains(QStringLiteral("Texture written: ")),
             qPrintable(debugBox->toPlainText()));
    QCOMPARE(desktop.unexpected, QString());
}

void MainWindowTest::failedLoadKeepsThePreviousMesh() {
    QTemporaryDir dir;
    QFile empty(dir.filePath(QStringLiteral("empty.obj")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    ScriptedDesktop desktop;
    // The fixture answers the first Load, the empty OBJ the second.
    desktop.files << makeObjFixture(dir, QStringLiteral("obj")) << empty.fileName();
    Form1 form(desktop);
    form.show();
    QMC_FIND(QPushButton, loadObj, &form, "cmdLoadObj");
    click(loadObj);
    // Every load ends with the summary of what the game may choke on.
    QMC_FIND(QPlainTextEdit, debugBox, &form, "Text1");
    // The newest line is on top, so the "Check: " summary must be the last line written by the
    // load.
    QVERIFY2(debugBox->toPlainText().startsWith(QStringLiteral("Check: ")), qPrintable(debugBox->toPlainText()));
    const qmc::MeshRecord loaded = form.currentMesh();
    QMC_FIND(QComboBox, materials, &form, "materialList");
    const int rows = materials->count();
    const QStringList enabled = enabledControls(&form);

    click(loadObj);
    QCOMPARE(desktop.messages.size(), 1);
    // The failure is reported once, as a message starting "Error #: ".
    QVERIFY2(desktop.messages[0].text.startsWith(QStringLiteral("Error #: ")), qPrintable(desktop.messages[0].text));
    // After the failed load the mesh, the material rows, the enabled controls and the status text
    // are all those of the first load.
    QVERIFY(form.currentMesh() == loaded);
    QCOMPARE(materials->count(), rows);
    QCOMPARE(enabledControls(&form), enabled);
    QCOMPARE(find<QLabel>(&form, QStringLiteral("lblStatus"))->text(), QStringLiteral("Loaded!"));
}

void MainWindowTest::droppedFiles() {
    QTemporaryDir dir;
    const QString obj = makeObjFixture(dir, QStringLiteral("obj"));
    const QString wms = copyExample(dir, QStringLiteral("game"), QStringLiteral("character.wms"));
    // The example is renamed to an upper-case extension, so dropping must match ".WMS" regardless
    // of case.
    const QString shouting = dir.filePath(QStringLiteral("game/CHARACTER.WMS"));
    QVERIFY(QFile::rename(wms, shouting));
    QFile other(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();

    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    QMC_FIND(QLineEdit, inputFile, &form, "txtInputFile");
    QMC_FIND(QComboBox, materials, &form, "materialList");

    // A .txt file and a file that does not exist are refused: dropFile returns false.
    QVERIFY(!dropFile(&form, other.fileName()));
    QVERIFY(!dropFile(&form, dir.filePath(QStringLiteral("missing.obj"))));

    // A game mesh goes to the Export tab as the file to convert.
    QVERIFY(dropFile(&form, shouting));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(inputFile->text(), shouting);
    QVERIFY(enabledControls(&form).contains(QStringLiteral("cmdConvertMS")));

    // An OBJ goes to the Import tab and is loaded, filling the material list and enabling
    // cmdSaveToAMS.
    QVERIFY(dropFile(&form, obj));
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(materials->count() > 0);
    QVERIFY(enabledControls(&form).contains(QStringLiteral("cmdSaveToAMS")));
    QCOMPARE(desktop.unexpected, QString());
}

void MainWindowTest::filesNamedOnTheCommandLine_data() {
    QTest::addColumn<QStringList>("names");  // {obj}, {wms}, {txt}, {missing}; {rel:...} relative to the current folder
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("chosen");  // txtInputFile
    QTest::addColumn<QString>("loaded");  // lblFilename
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("a game mesh") << QStringList{"{wms}"} << 0 << "{wms}"
                                 << "" << QStringList{};
    QTest::newRow("an OBJ file") << QStringList{"{obj}"} << 1 << ""
                                 << "{obj}" << QStringList{};
    QTest::newRow("both, the last one's tab") << QStringList{"{obj}", "{wms}"} << 0 << "{wms}"
                                              << "{obj}" << QStringList{};
    QTest::newRow("a name relative to the current folder") << QStringList{"{rel:wms}"} << 0 << "{wms}"
                                                           << "" << QStringList{};
    // A missing file is reported, and the next name on the line still opens.
    QTest::newRow("no such file") << QStringList{"{missing}", "{wms}"} << 0 << "{wms}"
                                  << "" << QStringList{"{missing}: no such file"};
    // An unknown kind of file leaves the window on its starting tab, index 1, and names the kinds
    // accepted.
    QTest::newRow("another kind of file")
        << QStringList{"{txt}"} << 1 << ""
        << "" << QStringList{"{txt}: not a file this program opens (.obj, .glb, .gltf, .ams or .wms)"};
}

void MainWindowTest::filesNamedOnTheCommandLine() {
    QFETCH(QStringList, names);
    QFETCH(int, tab);
    QFETCH(QString, chosen);
    QFETCH(QString, loaded);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    const QString obj = makeObjFixture(dir, QStringLiteral("obj"));
    const QString wms = copyExample(dir, QStringLiteral("game"), QStringLiteral("character.wms"));
    QFile txt(dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(txt.open(QIODevice::WriteOnly));
    txt.close();
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("{rel:wms}"), QDir::current().relativeFilePath(wms))
            .replace(QLatin1String("{obj}"), obj)
            .replace(QLatin1String("{wms}"), wms)
            .replace(QLatin1String("{txt}"), txt.fileName())
            .replace(QLatin1String("{missing}"), dir.filePath(QStringLiteral("missing.wms")));
    };
    QStringList arguments;
    for (const QString& name : names) arguments << fill(name);
    // Makes sure each row tests what it says: only the "{rel" row passes a relative first name,
    // every other one an absolute path.
    QVERIFY(QFileInfo(arguments.constFirst()).isRelative() == names.constFirst().startsWith(QLatin1String("{rel")));

    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    // openFiles is called directly with the names, as for files given on the command line.
    form.openFiles(arguments);
    QCOMPARE(find<QTabWidget>(&form, QStringLiteral("SSTab1"))->currentIndex(), tab);
    // The expected texts go through fill() too, so an empty expectation stays empty and
    // placeholders become the same paths passed in.
    QCOMPARE(find<QLineEdit>(&form, QStringLiteral("txtInputFile"))->text(), fill(chosen));
    QCOMPARE(find<QLabel>(&form, QStringLiteral("lblFilename"))->text(), fill(loaded));
    QStringList expected;
    for (const QString& m : messages) expected << fill(m);
    QCOMPARE(desktop.messageTexts(), expected);
    // Each says the file cannot be opened.
    for (const ShownMessage& shown : desktop.messages) QCOMPARE(shown.icon, MessageIcon::error);
    QCOMPARE(desktop.unexpected, QString());
}

// The File menu lists its actions exactly, each separator written as "-".
void MainWindowTest::menu() {
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    QStringList items;
    for (QAction* a : form.findChild<QMenu*>(QStringLiteral("mnuFile"))->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, QStringList({"&Recent Files", "Set &Scaling", "-", "E&xit"}));
    QCOMPARE(form.findChild<QMenu*>(QStringLiteral("mnuFile"))->title(), QStringLiteral("&File"));

    // The scaling dialog is modeless: the main window stays usable.
    form.findChild<QAction*>(QStringLiteral("mnuFileScale"))->trigger();
    // The reference is kept so the dialog can be checked again after Exit.
    Form2& scaling = form.scalingOptions();
    QVERIFY(scaling.isVisible());
    // No modal widget may be active, so the main window still takes input while the dialog shows.
    QVERIFY(!scaling.isModal());
    QCOMPARE(scaling.windowTitle(), QStringLiteral("  Scaling Options"));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    // About is the first and only message so far; it names the version and glTF.
    form.findChild<QAction*>(QStringLiteral("mnuHelpAbout"))->trigger();
    QCOMPARE(desktop.messages.size(), 1);
    QVERIFY(desktop.messages[0].text.contains(QStringLiteral(QMC_VERSION_TEXT)));
    QVERIFY(desktop.messages[0].text.contains(QStringLiteral("glTF")));

    // With nothing unsaved, "Exit" closes everything at once, without a question.
    form.findChild<QAction*>(QStringLiteral("mnuFileExit"))->trigger();
    // Exit hides both windows and shows no further message.
    QVERIFY(!form.isVisible());
    QVERIFY(!scaling.isVisible());
    QCOMPARE(desktop.messages.size(), 1);
}

// QTEST_MAIN supplies main() and runs every test slot; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
