// The file-open dialog wrapper: the program's filter texts in Qt's form, and
// the real QFileDialog answered through its own modal loop.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

#include "file_open_dialog.h"
#include "gui_test_support.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// Each dialog shown here is a real QFileDialog; it is answered through a zero-delay timer queued
// just before getOpenFileName blocks, and what the dialog showed is read back from the two fields
// below.
class FileOpenDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { isolateSettings(); }
    void filtersInQtForm_data();
    void filtersInQtForm();
    void choosesAnExistingFileAndRemembersItsFolder();
    void cancelGivesEmptyText();
    void theFolderIsKeptForTheNextRun();

private:
    // Answers the next file dialog: chooses path, or cancels when it is empty.
    // Records the dialog's name filters and folder.
    void answerNextDialog(const QString& path);

    // Written by the timer callback while the dialog is open and read once getOpenFileName has
    // returned, so they always hold what the most recently answered dialog showed.
    QStringList seenFilters_;
    QString seenFolder_;
};

void FileOpenDialogTest::filtersInQtForm_data() {
    QTest::addColumn<QString>("programFilter");
    QTest::addColumn<QStringList>("qtFilters");

    QTest::newRow("game meshes") << "Quorvex Mesh files (*.?ms)|*.?ms" << QStringList{"Quorvex Mesh files (*.?ms)"};
    QTest::newRow("OBJ") << "Wavefront .OBJ (*.obj)|*.obj" << QStringList{"Wavefront .OBJ (*.obj)"};
    QTest::newRow("source mesh") << "Quorvex Mesh (*.?ms)|*.?ms" << QStringList{"Quorvex Mesh (*.?ms)"};
    // A description without a parenthesised pattern gets its pattern appended: "Text" and "*.txt"
    // give "Text (*.txt)".
    QTest::newRow("pattern added") << "Text|*.txt" << QStringList{"Text (*.txt)"};
    // Patterns split by ";" are joined with spaces, the leading blank of " *.*" is dropped, and
    // "All (*.*)" already names its pattern, so nothing is appended to it.
    QTest::newRow("two pairs, two patterns")
        << "Meshes|*.ams;*.wms|All (*.*)| *.*" << QStringList{"Meshes (*.ams *.wms)", "All (*.*)"};
    // ":" separates like "|", so a description holding one is split.
    QTest::newRow("colon splits") << "Mesh: game|*.ams|Any|*" << QStringList{"Mesh (game)", "*.ams (Any)"};
    // The empty part between "||" stops the reading, so the B pair after it is never used.
    QTest::newRow("ends at an empty part") << "A|*.a||B|*.b" << QStringList{"A (*.a)"};
    // Empty program text gives an empty list, not one empty filter.
    QTest::newRow("nothing") << "" << QStringList{};
}

void FileOpenDialogTest::filtersInQtForm() {
    QFETCH(QString, programFilter);
    QFETCH(QStringList, qtFilters);
    QCOMPARE(qtNameFilters(programFilter), qtFilters);
}

void FileOpenDialogTest::answerNextDialog(const QString& path) {
    // The single shot runs only once events are processed again, which is inside the modal loop
    // that getOpenFileName starts, so the active modal widget is then the file dialog.
    QTimer::singleShot(0, this, [this, path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seenFilters_ = dialog->nameFilters();
        seenFolder_ = dialog->directory().absolutePath();
        // Rejecting the dialog makes getOpenFileName return an empty string.
        if (path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(path);
            // accept() is virtual, so the file dialog's own check of the selected name still runs;
            // that is how a missing file gets refused further down.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
}

void FileOpenDialogTest::choosesAnExistingFileAndRemembersItsFolder() {
    QTemporaryDir dir;
    const QString wms = copyExample(dir, QStringLiteral("meshes"), QStringLiteral("character.wms"));
    const QString ams = copyExample(dir, QStringLiteral("meshes"), QStringLiteral("character.ams"));
    FileOpenDialog files;

    answerNextDialog(wms);
    // The description already names its pattern, so the dialog gets it unchanged and without the
    // "|*.?ms" half.
    QCOMPARE(files.getOpenFileName(nullptr, QStringLiteral("Quorvex Mesh files (*.?ms)|*.?ms")), wms);
    QCOMPARE(seenFilters_, QStringList({"Quorvex Mesh files (*.?ms)"}));

    // The next dialog starts where the last file was chosen.
    answerNextDialog(ams);
    QCOMPARE(files.getOpenFileName(nullptr, QStringLiteral("Quorvex Mesh (*.?ms)|*.?ms")), ams);
    // The second dialog opened in the folder of the first chosen file.
    QCOMPARE(seenFolder_, QFileInfo(wms).absolutePath());

    // A name that does not exist is refused (with the dialog's own warning,
    // closed here), and the dialog stays until it is cancelled.
    answerNextDialog(dir.filePath(QStringLiteral("meshes/missing.wms")));
    // Every 50 ms this closes whatever modal widget is active: first the dialog's warning about
    // the missing name, then the file dialog itself, which counts as a cancel and returns empty
    // text.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget* open = QApplication::activeModalWidget()) open->close();
    });
    closer.start(50);
    QCOMPARE(files.getOpenFileName(nullptr, QStringLiteral("Quorvex Mesh (*.?ms)|*.?ms")), QString());
    closer.stop();
    // The refused name leaves the remembered folder at that of the last file accepted.
    QCOMPARE(files.lastFolder(), QFileInfo(ams).absolutePath());
}

void FileOpenDialogTest::cancelGivesEmptyText() {
    QTemporaryDir dir;
    const QString wms = copyExample(dir, QStringLiteral("meshes"), QStringLiteral("character.wms"));
    FileOpenDialog files;
    answerNextDialog(wms);
    QCOMPARE(files.getOpenFileName(nullptr, QStringLiteral("Wavefront .OBJ (*.obj)|*.obj")), wms);
    answerNextDialog(QString());
    QCOMPARE(files.getOpenFileName(nullptr, QStringLiteral("Wavefront .OBJ (*.obj)|*.obj")), QString());
    // A cancel does not change the remembered folder.
    QCOMPARE(files.lastFolder(), QFileInfo(wms).absolutePath());
}

void FileOpenDialogTest::theFolderIsKeptForTheNextRun() {
    QTemporaryDir dir;
    const QString wms = copyExample(dir, QStringLiteral("kept"), QStringLiteral("character.wms"));
    {
        // The first instance is destroyed at the end of this block, so the folder read below is
        // one that outlives the object that chose it.
        FileOpenDialog firstRun;
        answerNextDialog(wms);
        QCOMPARE(firstRun.getOpenFileName(nullptr, QStringLiteral("Quorvex Mesh (*.?ms)|*.?ms")), wms);
    }
    FileOpenDialog nextRun;
    QCOMPARE(nextRun.lastFolder(), QFileInfo(wms).absolutePath());
    answerNextDialog(QString());
    QCOMPARE(nextRun.getOpenFileName(nullptr, QStringLiteral("Quorvex Mesh (*.?ms)|*.?ms")), QString());
    // The new instance's dialog opens in the folder remembered from the first.
    QCOMPARE(seenFolder_, QFileInfo(wms).absolutePath());
    // A folder that is gone since is not where the dialog starts.
    QVERIFY(QDir(QFileInfo(wms).absolutePath()).removeRecursively());
    // Once that folder is removed, a fresh instance reports no folder at all rather than a path
    // that no longer exists.
    QCOMPARE(FileOpenDialog().lastFolder(), QString());
}

QTEST_MAIN(FileOpenDialogTest)
#include "tst_file_open_dialog.moc"
