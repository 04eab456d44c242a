// Nothing a modder did is dropped without a word: loading, opening and
// closing ask while a mesh has changes that are not written; files replaced
// without a question keep the file as it was before this run as NAME.bak;
// warnings and running out of memory reach the user, and the window goes on.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <utility>

#include "form1.h"
#include "form2.h"
#include "formats/ams/ams_reader.h"
#include "gui_test_support.h"
#include "mesh_text.h"
#include "operations/export_operations.h"
#include "operations/import_operations.h"
#include "operations/mesh_edit.h"
#include "program_title.h"
#include "support/recording_feedback.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// Each slot that has a _data twin runs once for every row that twin adds, and QFETCH in the slot
// reads that row's columns by name; initTestCase runs once, before the first slot and its rows.
class UnsavedWorkTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { isolateSettings(); }
    void unsavedChangesAskFirst_data();
    void unsavedChangesAskFirst();
    void typedValuesAreSettledBeforeAnAction_data();
    void typedValuesAreSettledBeforeAnAction();
    void editBonesFollowsTheMeshLoadedAgain();
    void firstReplacementKeepsTheFileFromBeforeTheRun_data();
    void firstReplacementKeepsTheFileFromBeforeTheRun();
    void aFileChangedOnDiskSinceItsWriteIsAskedAboutAndKept_data();
    void aFileChangedOnDiskSinceItsWriteIsAskedAboutAndKept();
    void warningsShowInABoxAndTheDebugBox_data();
    void warningsShowInABoxAndTheDebugBox();
    void outOfMemoryNamesTheFile_data();
    void outOfMemoryNamesTheFile();
};

namespace {

// A file that cannot be opened gives the fixed bytes "(unreadable)" rather than an empty array, so
// a missing file never compares equal to an empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// The default mode replaces the whole content, while Append adds to its end; QVERIFY records a
// failed open or a short write and returns from this helper only, and the caller goes on.
void writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile f(path);
    QVERIFY(f.open(mode) && f.write(bytes) == bytes.size());
}

// The return value of loadOBJFile is not looked at: the result is whatever the call left in a
// default-built record, and it serves as the expected mesh after a load or drop.
qmc::MeshRecord loadedObj(const QString& path) {
    qmc::SilentFeedback quiet;
    qmc::MeshRecord mesh;
    qmc::loadOBJFile(pathBytes(path), mesh, quiet);
    return mesh;
}

// Used both for the mesh expected after an open and to read back the .ams files the window wrote,
// so the written file is compared through the same reader.
qmc::MeshRecord gameMesh(const QString& path) {
    qmc::SilentFeedback quiet;
    return qmc::readGameMesh(pathBytes(path), quiet);
}

// Gestures made of presses and typing on named controls of form, on top of the MainWindow from the
// test support.
struct Window : MainWindow {
    // Pressing Apply after typing stores the name in the selected material, unlike the
    // typed-but-not-applied values of typedValuesAreSettledBeforeAnAction.
    void renameMaterial(const QString& name) {
        type(get<QLineEdit>("txtName"), name);
        press("cmdMatApply");
    }
    // "Flags..." with one more flag ticked: stored at once.
    void tickFlag(int bit) {
        // The script is queued before the press so that it is already waiting when the press shows
        // the dialog.
        desktop.dialogScripts.push_back([bit](QDialog& dialog) {
            // The box name is built from bit: tickFlag(4) clicks chkFlags4, then Apply.
            click(find<QCheckBox>(&dialog, QStringLiteral("chkFlags%1").arg(bit)));
            click(find<QPushButton>(&dialog, QStringLiteral("cmdApply")));
        });
        press("cmdShowFlags");
    }
    // The bone editor behind button, adding a bone.
    void addBone(const char* button) {
        // Queued before the press, as in tickFlag; the script clicks cmdAdd once and nothing else.
        desktop.dialogScripts.push_back(
            [](QDialog& editor) { click(find<QPushButton>(&editor, QStringLiteral("cmdAdd"))); });
        press(button);
    }
    // The percent is typed and not checked here, so a value such as "abc" or "0" stays in the box
    // for the next conversion to deal with; the options window is then hidden.
    void setScale(const char* box, const QString& percent) {
        form.findChild<QAction*>(QStringLiteral("mnuFileScale"))->trigger();
        type(find<QLineEdit>(&form.scalingOptions(), QString::fromLatin1(box)), percent);
        form.scalingOptions().hide();
    }
};

// The files of the question table: an OBJ loaded on "Import Meshes", another
// one, a binary mesh opened on "Edit Meshes" and a text mesh with bones.
struct Files {
    // Absolute paths of the copies in the temporary dir, one for each path placeholder of the
    // question table.
    QString obj, other, wms, ams;

    // Members are built in declaration order, which is also the order of this list.
    explicit Files(const QTemporaryDir& dir)
        : obj(makeObjFixture(dir, QStringLiteral("obj"))),
          other(copyExample(dir, QStringLiteral("other"), QStringLiteral("character_edit.obj"))),
          wms(copyExample(dir, QStringLiteral("game"), QStringLiteral("character.wms"))),
          ams(copyExample(dir, QStringLiteral("source"), QStringLiteral("character.ams"))) {
        // Copied with the same folder argument as other, so the library sits beside
        // character_edit.obj; its returned path is not needed.
        copyExample(dir, QStringLiteral("other"), QStringLiteral("character_edit.mtl"));
    }

    // Order matters: {loaded} and {opened} expand into text that itself holds {obj} and {wms}, so
    // they are replaced first. For example, "{loaded} (imported bones)." becomes "The mesh loaded
    // from ", then obj's path, then " has changes that are not saved (imported bones).".
    QString fill(QString text) const {
        return text
            .replace(QLatin1String("{loaded}"),
                     QStringLiteral("The mesh loaded from {obj} has changes that are not saved"))
            .replace(QLatin1String("{opened}"),
                     QStringLiteral("The mesh opened from {wms} has changes that are not saved"))
            .replace(QLatin1String("{obj}"), obj)
            .replace(QLatin1String("{other}"), other)
            .replace(QLatin1String("{wms}"), wms)
            .replace(QLatin1String("{ams}"), ams);
    }
};

// Each step first switches to the tab whose buttons it uses. An unknown name fails through QFAIL,
// which returns from this helper only, so the caller checks QTest::currentTestFailed.
void makeChange(Window& w, const Files& f, const QString& step) {
    if (step == QLatin1String("bones")) {
        w.tab(kImportTab);
        // Bones are taken from the text mesh into the loaded OBJ, through the scripted file
        // choice.
        w.choose("cmdLoadBones", f.ams);
    } else if (step == QLatin1String("radiosity")) {
        w.tab(kImportTab);
        w.choose("cmdImportRadiosity", f.ams);
    } else if (step == QLatin1String("material")) {
        w.tab(kImportTab);
        w.renameMaterial(QStringLiteral("Renamed"));
    } else if (step == QLatin1String("flags")) {
        w.tab(kImportTab);
        // Bit 4 is stored at once by the Flags dialog script; row "flags stored" expects it to
        // count as a material change.
        w.tickFlag(4);
    } else if (step == QLatin1String("bone edit")) {
        w.tab(kImportTab);
        w.addBone("cmdEditBones");
    } else if (step == QLatin1String("convert")) {
        w.tab(kImportTab);
        // Convert writes the mesh out; row "bones written by Convert" expects no question
        // afterwards, so writing counts as saving.
        w.press("cmdSaveToAMS");
    } else if (step == QLatin1String("edit material")) {
        w.tab(kEditTab);
        w.renameMaterial(QStringLiteral("Renamed"));
    } else if (step == QLatin1String("edit bones")) {
        w.tab(kEditTab);
        w.addBone("cmdEditBonesEdit");
    } else if (step == QLatin1String("save")) {
        w.tab(kEditTab);
        // Row "edit saved: open" expects no question after this Save.
        w.press("cmdSaveEdit");
    } else {
        QFAIL(qPrintable(QStringLiteral("no step ") + step));
    }
}

// The file an action puts in place of a mesh, empty for closing.
QString actionTarget(const Files& f, const QString& action) {
    // Both "other" actions replace the import mesh with the other OBJ, and the "same" actions put
    // back the file already in place; "open other" opens the .ams, which gameMesh reads again to
    // compare. Close and exit give an empty string.
    if (action == QLatin1String("load other") || action == QLatin1String("drop other")) return f.other;
    if (action == QLatin1String("load same")) return f.obj;
    if (action == QLatin1String("open other")) return f.ams;
    if (action == QLatin1String("open same")) return f.wms;
    return {};
}

// The "load" and "open" prefixes are tested before "drop other", which matches neither. Close goes
// through the window's own close and exit through the File menu action, so the table covers both
// paths.
void doAction(Window& w, const Files& f, const QString& action) {
    if (action.startsWith(QLatin1String("load")))
        w.choose("cmdLoadObj", actionTarget(f, action));
    else if (action.startsWith(QLatin1String("open")))
        w.choose("cmdBrowseEdit", actionTarget(f, action));
    else if (action == QLatin1String("drop other"))
        QVERIFY(dropFile(&w.form, f.other));
    else if (action == QLatin1String("close"))
        w.form.close();
    else if (action == QLatin1String("exit"))
        w.form.findChild<QAction*>(QStringLiteral("mnuFileExit"))->trigger();
    else
        QFAIL(qPrintable(QStringLiteral("no action ") + action));
}

// The sample binary mesh in its text form, with a material renamed as a
// modder would have done by hand.
void writeEditedAms(const QString& wms, const QString& ams) {
    qmc::SilentFeedback quiet;
    qmc::MeshRecord mesh = gameMesh(wms);
    // at(0) throws when the sample has no material, so the test stops there instead of writing an
    // unchanged mesh.
    mesh.materials.at(0).name = "Edited by hand";
    qmc::saveWithBackup(pathBytes(ams), mesh, quiet, qmc::Replaced::discard);
}

// noQuestion means the action must not ask; no and yes are the single answer queued for the one
// question it must ask. The int column holds them as 0, 1 and 2.
enum Answer { noQuestion, no, yes };

}  // namespace

void UnsavedWorkTest::unsavedChangesAskFirst_data() {
    QTest::addColumn<QString>("changes");  // steps after loading {obj} and opening {wms}, comma-separated
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");

    // Rows use plain C strings so the table can be a static array; they are turned into QString
    // when the rows are added.
    struct Row {
        const char* name;
        const char* changes;
        const char* action;
        Answer answer;
        const char* question;
    };
    // A question about both meshes names the import mesh first, with lines joined by "\r\n". Rows
    // that change one tab and then act on the other expect no question: a mesh is asked about only
    // when the action would replace or close it.
    static const Row rows[] = {
        {"nothing changed: load again", "", "load same", noQuestion, ""},
        {"nothing changed: exit", "", "exit", noQuestion, ""},
        {"bones written by Convert: load", "bones,convert", "load other", noQuestion, ""},
        {"edit saved: open", "edit material,save", "open other", noQuestion, ""},
        {"import tab changed: open on edit tab", "bones", "open other", noQuestion, ""},
        {"edit tab changed: load on import tab", "edit bones", "load other", noQuestion, ""},
        {"imported bones: load, No", "bones", "load other", no,
         "{loaded} (imported bones). Load {other} and drop them?"},
        {"imported bones: same file again, Yes", "bones", "load same", yes,
         "{loaded} (imported bones). Load it again and drop them?"},
        {"imported radiosity: drop, No", "radiosity", "drop other", no,
         "{loaded} (imported radiosity). Load {other} and drop them?"},
        {"radiosity and material: drop, Yes", "radiosity,material", "drop other", yes,
         "{loaded} (imported radiosity, material changes). Load {other} and drop them?"},
        {"flags stored: load, No", "flags", "load other", no,
         "{loaded} (material changes). Load {other} and drop them?"},
        {"bones edited: load, Yes", "bones,bone edit", "load other", yes,
         "{loaded} (imported bones, bone edits). Load {other} and drop them?"},
        {"edit tab material: open, No", "edit material", "open other", no,
         "{opened} (material changes). Open {ams} and drop them?"},
        {"edit tab bones: same file again, Yes", "edit bones", "open same", yes,
         "{opened} (bone edits). Open it again and drop them?"},
        {"close, No", "bones", "close", no, "{loaded} (imported bones). Close the program and drop them?"},
        {"both meshes: close, Yes", "bones,edit material", "close", yes,
         "{loaded} (imported bones).\r\n{opened} (material changes).\r\nClose the program and drop them?"},
        {"exit, No", "edit bones", "exit", no, "{opened} (bone edits). Close the program and drop them?"},
        {"exit, Yes", "material", "exit", yes, "{loaded} (material changes). Close the program and drop them?"},
    };
    for (const Row& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.changes) << QString::fromLatin1(r.action) << int(r.answer)
                              << QString::fromLatin1(r.question);
}

// The game mesh is opened on Edit Meshes before the OBJ is loaded on Import Meshes, so both meshes
// are in place before any change is made.
void UnsavedWorkTest::unsavedChangesAskFirst() {
    QFETCH(QString, changes);
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(QString, question);

    Window w;
    const Files f(w.dir);
    w.tab(kEditTab);
    w.choose("cmdBrowseEdit", f.wms);
    w.tab(kImportTab);
    w.choose("cmdLoadObj", f.obj);
    // SkipEmptyParts makes an empty changes column give no steps at all.
    for (const QString& step : changes.split(QLatin1Char(','), Qt::SkipEmptyParts)) makeChange(w, f, step);
    // A failed step leaves the window in an unknown state, so nothing after it would say anything.
    if (QTest::currentTestFailed()) return;
    // The changes themselves must not ask anything; only the action may.
    QCOMPARE(w.desktop.questions, QStringList());

    // The buttons' own tab first, so that a "No" is seen to leave it as well.
    if (action.startsWith(QLatin1String("load")))
        w.tab(kImportTab);
    else if (action.startsWith(QLatin1String("open")))
        w.tab(kEditTab);
    else
        w.tab(kExportTab);
    // The snapshots are taken after the tab switch, so a "No" must also leave that tab current and
    // every control as enabled as before.
    const qmc::MeshRecord importBefore = w.form.currentMesh();
    const qmc::MeshRecord editBefore = w.form.editMesh();
    const QString objShown = w.get<QLabel>("lblFilename")->text();
    const QString wmsShown = w.get<QLineEdit>("txtInputFileEdit")->text();
    const int tabBefore = w.get<QTabWidget>("SSTab1")->currentIndex();
    const QStringList enabledBefore = enabledControls(&w.form);
    // An answer is queued only when a question is expected, and true stands for Yes.
    if (answer != noQuestion) w.desktop.answers.push_back(answer == yes);

    doAction(w, f, action);
    // With a question, the list must hold exactly that one question with its placeholders filled
    // in.
    QCOMPARE(w.desktop.questions, answer == noQuestion ? QStringList() : QStringList({f.fill(question)}));
    const QString target = actionTarget(f, action);
    // After "No", nothing may change: the window stays, both meshes, both shown file names, the
    // tab and the enabled controls.
    if (answer == no) {
        QVERIFY(w.form.isVisible());
        QVERIFY(w.form.currentMesh() == importBefore);
        QVERIFY(w.form.editMesh() == editBefore);
        QCOMPARE(w.get<QLabel>("lblFilename")->text(), objShown);
        QCOMPARE(w.get<QLineEdit>("txtInputFileEdit")->text(), wmsShown);
        QCOMPARE(w.get<QTabWidget>("SSTab1")->currentIndex(), tabBefore);
        QCOMPARE(enabledControls(&w.form), enabledBefore);
    } else if (action == QLatin1String("close") || action == QLatin1String("exit")) {
        // Reached after Yes and also after a close or exit that asked nothing; either way the
        // window must be gone.
        QVERIFY(!w.form.isVisible());
    } else if (action.startsWith(QLatin1String("open"))) {
        QCOMPARE(w.get<QLineEdit>("txtInputFileEdit")->text(), target);
        QVERIFY(w.form.editMesh() == gameMesh(target));
        QVERIFY(w.form.currentMesh() == importBefore);
    } else {
        QCOMPARE(w.get<QLabel>("lblFilename")->text(), target);
        QCOMPARE(w.get<QTabWidget>("SSTab1")->currentIndex(), kImportTab);
        QVERIFY(w.form.currentMesh() == loadedObj(target));
        QVERIFY(w.form.editMesh() == editBefore);
    }
    // After a close or exit there is no window to repeat the action on.
    if (!w.form.isVisible()) return;

    // The same again: after "No" the changes are still there to ask about;
    // after a load or open the mesh in place has none.
    const qsizetype asked = w.desktop.questions.size();
    if (answer == no) w.desktop.answers.push_back(true);
    doAction(w, f, action);
    QCOMPARE(w.desktop.questions.size(), answer == no ? asked + 1 : asked);
    QCOMPARE(w.desktop.unexpected, QString());
}

// Five actions times three answers give 15 rows, named like "Save, Apply".
void UnsavedWorkTest::typedValuesAreSettledBeforeAnAction_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");

    using A = Desktop::Unapplied;
    // Each pair holds an answer and the word used in the row name; the answer is stored as an int
    // and cast back in the test.
    for (const char* action : {"Save", "Convert", "close", "other material", "other tab"})
        for (const auto& [answer, word] :
             {std::pair{A::apply, "Apply"}, {A::discard, "Discard"}, {A::cancel, "Cancel"}})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(action), QLatin1String(word))))
                << QString::fromLatin1(action) << int(answer);
}

// A name and a power typed into the material panel and not applied, then an
// action that would drop them: the question comes first, and its answer
// decides what is stored (in the mesh, and in the file the action writes)
// and whether the action goes on.
void UnsavedWorkTest::typedValuesAreSettledBeforeAnAction() {
    // answer holds a Desktop::Unapplied value cast to int in the _data function.
    QFETCH(QString, action);
    QFETCH(int, answer);
    const auto settle = static_cast<Desktop::Unapplied>(answer);

    Window w;
    const Files f(w.dir);
    // Save is the only action that works on the edit tab's .wms; every other action works on the
    // OBJ loaded on the import tab.
    const bool save = action == QLatin1String("Save");
    QString written;  // the file the action writes
    if (save) {
        w.tab(kEditTab);
        w.choose("cmdBrowseEdit", f.wms);
        // Save writes character.ams beside the opened .wms.
        written = QFileInfo(f.wms).path() + QStringLiteral("/character.ams");
    } else {
        w.tab(kImportTab);
        w.choose("cmdLoadObj", f.obj);
        // Convert writes the OBJ's base name with .ams beside it, so a/b/name.obj gives
        // a/b/name.ams. The close and switch actions write nothing, and the file checks below then
        // find nothing.
        written =
            QFileInfo(f.obj).path() + QLatin1Char('/') + QFileInfo(f.obj).completeBaseName() + QStringLiteral(".ams");
    }
    // A reference, so the checks after the action see the mesh as the window left it.
    const qmc::MeshRecord& mesh = save ? w.form.editMesh() : w.form.currentMesh();
    // Row 1 must exist for the "other material" action to choose.
    QVERIFY(mesh.materials.size() >= 2);
    const qmc::Material before = mesh.materials[0];
    qmc::Material applied = before;
    applied.name = "Typed";
    applied.power = 42;
    // Typed without Apply, so the material still holds before until the question is answered.
    type(w.get<QLineEdit>("txtName"), QStringLiteral("Typed"));
    type(w.get<QLineEdit>("txtPower"), QStringLiteral("42"));
    // The answer to the question about values typed but not applied.
    w.desktop.unappliedAnswers.push_back(settle);
    // Closing after "Apply" asks about the material changes not saved.
    if (action == QLatin1String("close") && settle == Desktop::Unapplied::apply) w.desktop.answers.push_back(true);

    // Going on is seen differently for each action: the written file exists, the window is hidden,
    // the tab changed, or row 1 is selected.
    bool wentOn = false;
    if (action == QLatin1String("Save") || action == QLatin1String("Convert")) {
        w.press(save ? "cmdSaveEdit" : "cmdSaveToAMS");
        wentOn = QFileInfo::exists(written);
    } else if (action == QLatin1String("close")) {
        w.form.close();
        wentOn = !w.form.isVisible();
    } else if (action == QLatin1String("other tab")) {
        w.tab(kEditTab);
        wentOn = w.get<QTabWidget>("SSTab1")->currentIndex() == kEditTab;
    } else {
        chooseRow(w.get<QComboBox>("materialList"), 1);
        wentOn = w.get<QComboBox>("materialList")->currentIndex() == 1;
    }

    // The question names the material by its stored name before typing, turned into display text
    // by meshText.
    const QString question =
        QStringLiteral("Material '%1' has changes that are not applied.").arg(meshText(before.name));
    // value(0) gives an empty string when nothing was asked, so the compare fails showing what was
    // expected.
    QCOMPARE(w.desktop.questions.value(0), question);
    // Cancel must stop every action; Apply and Discard must let it go on.
    QCOMPARE(wentOn, settle != Desktop::Unapplied::cancel);
    // Only Apply stores the typed name and power 42; Discard and Cancel keep the material as it
    // was.
    const qmc::Material& expected = settle == Desktop::Unapplied::apply ? applied : before;
    QVERIFY(mesh.materials[0] == expected);
    // The file is read back only when the action went on and wrote it, and it must hold the same
    // values as the mesh.
    if (wentOn && !written.isEmpty() && QFileInfo::exists(written)) {
        const qmc::MeshRecord inFile = gameMesh(written);
        QCOMPARE(inFile.materials.at(0).name, expected.name);
        QCOMPARE(inFile.materials.at(0).power, expected.power);
    }
    // "Cancel" leaves what was typed to go on with; the row chosen too.
    if (settle == Desktop::Unapplied::cancel) {
        QCOMPARE(w.get<QLineEdit>("txtName")->text(), QStringLiteral("Typed"));
        // After Cancel the first row is still selected, the "other material" choice included.
        QCOMPARE(w.get<QComboBox>("materialList")->currentIndex(), 0);
    } else if (action == QLatin1String("Save") || action == QLatin1String("Convert")) {
        // After Save or Convert the name box shows the stored name, whether typed and applied or
        // restored by Discard.
        QCOMPARE(w.get<QLineEdit>("txtName")->text(), meshText(expected.name));
    }
    QCOMPARE(w.desktop.unexpected, QString());
}

// Bone editing is offered only while the loaded mesh has bones: loading the same OBJ again with
// Yes must bring back the fresh control list, and Convert must not write the old bones.
void UnsavedWorkTest::editBonesFollowsTheMeshLoadedAgain() {
    Window w;
    const Files f(w.dir);
    w.choose("cmdLoadObj", f.obj);
    const QStringList fresh = enabledControls(&w.form);
    QVERIFY(!fresh.contains(QStringLiteral("cmdEditBones")));
    w.choose("cmdLoadBones", f.ams);
    QVERIFY(enabledControls(&w.form).contains(QStringLiteral("cmdEditBones")));

    w.desktop.answers.push_back(true);
    w.choose("cmdLoadObj", f.obj);
    // Loading again over imported bones asks once, and the queued Yes is used.
    QCOMPARE(w.desktop.questions.size(), 1);
    QVERIFY(w.form.currentMesh().boneNames.empty());
    QCOMPARE(enabledControls(&w.form), fresh);
    w.press("cmdSaveToAMS");
    QCOMPARE(enabledControls(&w.form), fresh);
    // Convert writes character.ams beside the OBJ made by makeObjFixture.
    const QString written = QFileInfo(f.obj).path() + QStringLiteral("/character.ams");
    QCOMPARE(w.desktop.messageTexts().last(), written + " written");
    QVERIFY(gameMesh(written).boneNames.empty());
    QCOMPARE(w.desktop.unexpected, QString());
}

void UnsavedWorkTest::firstReplacementKeepsTheFileFromBeforeTheRun_data() {
    // Each step names an action on the window; "load" needs character.obj beside the .wms.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("outputs");  // in the folder of character.wms
    // true: the outputs are there before the run, made by the core; false:
    // they are not, but backups from an earlier run are.
    QTest::addColumn<bool>("existed");

    const QStringList obj = {"character.obj", "character.mtl"};
    const QStringList ams = {"character.ams"};
    const QStringList twoSaves = {"open", "edit", "save", "edit", "save"};
    // Each row writes its outputs at least twice, so the second write must leave the backup made
    // by the first untouched.
    QTest::newRow("Convert to OBJ twice over earlier files") << QStringList{"convertObj", "convertObj"} << obj << true;
    QTest::newRow("Convert to OBJ twice, new files") << QStringList{"convertObj", "convertObj"} << obj << false;
    QTest::newRow("Convert to AMS twice over an edited .ams") << QStringList{"convertMS", "convertMS"} << ams << true;
    QTest::newRow("Convert to AMS twice, new file") << QStringList{"convertMS", "convertMS"} << ams << false;
    QTest::newRow("import Convert twice over an .ams") << QStringList{"load", "convert", "convert"} << ams << true;
    QTest::newRow("import Convert twice, new file") << QStringList{"load", "convert", "convert"} << ams << false;
    QTest::newRow("Save of a .wms twice over its .ams") << twoSaves << ams << true;
    QTest::newRow("Save of a .wms twice, new file") << twoSaves << ams << false;
    QTest::newRow("Convert to AMS, then Save") << QStringList{"convertMS", "open", "edit", "save"} << ams << true;
    QTest::newRow("Save, then Convert to AMS") << QStringList{"open", "edit", "save", "convertMS"} << ams << true;
}

void UnsavedWorkTest::firstReplacementKeepsTheFileFromBeforeTheRun() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, outputs);
    QFETCH(bool, existed);

    Window w;
    const QString wms = copyExample(w.dir, QStringLiteral("game"), QStringLiteral("character.wms"));
    const QString folder = QFileInfo(wms).path() + QLatin1Char('/');
    qmc::SilentFeedback quiet;
    // For "load" rows, the core makes character.obj before the run, so loading it is not one of
    // the window's replacements.
    if (steps.contains(QStringLiteral("load"))) qmc::convertToOBJ(pathBytes(wms), qmc::Scale("100"), quiet);
    QHash<QString, QByteArray> backup;  // what NAME.bak must hold at the end
    QStringList backups;
    // existed false: the output must be absent, and a .bak planted as if by an earlier run must
    // come through unchanged, since this run has no earlier file to keep. existed true: the output
    // made and edited before the run must end up as the .bak.
    for (const QString& name : outputs) {
        const QString path = folder + name;
        if (!existed) {
            QVERIFY(!QFileInfo::exists(path));
            writeFile(path + ".bak", "from an earlier run: " + name.toUtf8());
        } else if (name.endsWith(QLatin1String(".ams"))) {
            // The .ams is the sample mesh in text form with its first material renamed.
            writeEditedAms(wms, path);
        } else {
            // For the OBJ pair, the first name's convert makes both files, so for character.mtl
            // the file already exists and is only edited.
            if (!QFileInfo::exists(path)) qmc::convertToOBJ(pathBytes(wms), qmc::Scale("100"), quiet);
            // Appending makes the file differ from anything the program writes, so its bytes can
            // be told apart from a later output.
            writeFile(path, "# edited by hand\r\n", QIODevice::Append);
        }
        // The expected .bak is either the edited file of before the run or the planted backup.
        backup[name] = fileBytes(existed ? path : path + ".bak");
        backups << name + ".bak";
    }

    // Each edit gives a new name, "Edit 1", then "Edit 2", so the last Save can be checked against
    // lastEdit.
    QString lastEdit;
    int edits = 0;
    for (const QString& step : steps) {
        if (step == QLatin1String("convertObj") || step == QLatin1String("convertMS")) {
            w.tab(kExportTab);
            w.choose("cmdBrowse", wms);
            w.press(step == QLatin1String("convertObj") ? "cmdConvertObj" : "cmdConvertMS");
        } else if (step == QLatin1String("load")) {
            w.tab(kImportTab);
            w.choose("cmdLoadObj", folder + "character.obj");
        } else if (step == QLatin1String("convert")) {
            w.press("cmdSaveToAMS");
        } else if (step == QLatin1String("open")) {
            w.tab(kEditTab);
            w.choose("cmdBrowseEdit", wms);
        } else if (step == QLatin1String("edit")) {
            lastEdit = QStringLiteral("Edit %1").arg(++edits);
            w.renameMaterial(lastEdit);
        } else if (step == QLatin1String("save")) {
            // Save asks only when character.ams already exists, so an answer is queued then. In
            // "Save of a .wms twice, new file", the first Save queues nothing and the second
            // queues one Yes.
            if (QFileInfo::exists(folder + "character.ams")) w.desktop.answers.push_back(true);
            w.press("cmdSaveEdit");
        }
    }

    for (const QString& name : outputs) {
        // After all the writes, the .bak still holds the bytes from before the run.
        QVERIFY2(fileBytes(folder + name + ".bak") == backup[name], qPrintable(name + ".bak"));
        // The output itself was replaced by this run.
        QVERIFY2(fileBytes(folder + name) != backup[name], qPrintable(name));
    }
    backups.sort();
    // Exactly one .bak per output, and no other .bak in the folder.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::Name), backups);
    if (steps.last() == QLatin1String("save"))
        QCOMPARE(gameMesh(folder + "character.ams").materials[0].name, lastEdit.toStdString());
    // Every queued Yes must have been used by a question.
    QVERIFY2(w.desktop.answers.empty(), "a Save over a file did not ask");
    QCOMPARE(w.desktop.unexpected, QString());
}

void UnsavedWorkTest::aFileChangedOnDiskSinceItsWriteIsAskedAboutAndKept_data() {
    QTest::addColumn<QString>("button");   // pressed twice, the file changed in between
    QTest::addColumn<QString>("changed");  // in the folder of character.wms
    QTest::addColumn<bool>("replace");     // the answer

    QTest::newRow("Convert to OBJ, the OBJ edited in the 3D editor") << "cmdConvertObj"
                                                                     << "character.obj" << true;
    QTest::newRow("Convert to OBJ, the library edited") << "cmdConvertObj"
                                                        << "character.mtl" << true;
    QTest::newRow("Convert to OBJ, No keeps the edit") << "cmdConvertObj"
                                                       << "character.obj" << false;
    QTest::newRow("Convert to glTF, edited") << "cmdConvertGltf"
                                             << "character.glb" << true;
    QTest::newRow("Convert to AMS, edited") << "cmdConvertMS"
                                            << "character.ams" << true;
    // Convert to WMS reads the .ams and writes character.wms beside it.
    QTest::newRow("Convert to WMS, edited") << "cmdConvertMS"
                                            << "character.wms" << true;
    QTest::newRow("import Convert, edited") << "cmdSaveToAMS"
                                            << "character_edit.ams" << true;
}

// Convert, edit the output in another program, convert again: the edit is
// the modder's work, so the second convert asks and keeps it as .bak.
void UnsavedWorkTest::aFileChangedOnDiskSinceItsWriteIsAskedAboutAndKept() {
    QFETCH(QString, button);
    QFETCH(QString, changed);
    QFETCH(bool, replace);

    Window w;
    // Convert to WMS starts from the text form, with no binary one beside it.
    const bool toWms = changed.endsWith(QLatin1String(".wms"));
    const QString input = copyExample(w.dir, QStringLiteral("game"),
                                      toWms ? QStringLiteral("character.ams") : QStringLiteral("character.wms"));
    const QString folder = QFileInfo(input).path() + QLatin1Char('/');
    // The import Convert loads character_edit.obj from the same folder and writes
    // character_edit.ams beside it.
    if (button == QLatin1String("cmdSaveToAMS")) {
        // QMC_EXAMPLES_DIR is a string literal joined to the file name at compile time.
        QFile::copy(QStringLiteral(QMC_EXAMPLES_DIR "/character_edit.obj"), folder + "character_edit.obj");
        QFile::copy(QStringLiteral(QMC_EXAMPLES_DIR "/character_edit.mtl"), folder + "character_edit.mtl");
        w.tab(kImportTab);
        w.choose("cmdLoadObj", folder + "character_edit.obj");
    } else {
        w.tab(kExportTab);
        w.choose("cmdBrowse", input);
    }
    // The first write is of a new file: no question and no .bak.
    w.press(button.toLatin1().constData());
    QCOMPARE(w.desktop.questions.size(), 0);
    QVERIFY(!QFileInfo::exists(folder + changed + ".bak"));

    const QString path = folder + changed;
    // The appended line stands for an edit made in another program.
    writeFile(path, "# edited by hand\r\n", QIODevice::Append);
    const QByteArray edited = fileBytes(path);
    w.desktop.answers.push_back(replace);
    w.press(button.toLatin1().constData());
    QCOMPARE(w.desktop.questions.size(), 1);
    const QString question = w.desktop.questions[0];
    // Only the start of the question is compared; what follows "(last changed " is not checked.
    QVERIFY2(question.startsWith(path + " was changed on disk since this program wrote it (last changed "),
             qPrintable(question));
    // Yes keeps the edited bytes as .bak and writes the file anew; No leaves the edited file and
    // makes no .bak.
    if (replace) {
        QCOMPARE(fileBytes(path + ".bak"), edited);
        QVERIFY(fileBytes(path) != edited);
    } else {
        QCOMPARE(fileBytes(path), edited);
        QVERIFY(!QFileInfo::exists(path + ".bak"));
    }
    // Once replaced, it is this run's own output again: no question (kept,
    // it is still the modder's: the question again).
    if (!replace) w.desktop.answers.push_back(false);
    // Yes rows stay at 1 question; No rows ask again and reach 2, answered No again.
    w.press(button.toLatin1().constData());
    QCOMPARE(w.desktop.questions.size(), replace ? 1 : 2);
    QCOMPARE(w.desktop.unexpected, QString());
}

void UnsavedWorkTest::warningsShowInABoxAndTheDebugBox_data() {
    // true converts a .wms to OBJ on Export Meshes; false loads the OBJ fixture and converts it to
    // .ams.
    QTest::addColumn<bool>("exporting");  // else "Convert" on "Import Meshes"
    QTest::addColumn<QString>("percent");

    QTest::newRow("Convert to OBJ, a percentage that is no number") << true << "abc";
    QTest::newRow("import Convert at 0 percent") << false << "0";
}

void UnsavedWorkTest::warningsShowInABoxAndTheDebugBox() {
    QFETCH(bool, exporting);
    QFETCH(QString, percent);

    Window w;
    QString input;
    QString written;
    qmc::MeshRecord mesh;
    if (exporting) {
        input = copyExample(w.dir, QStringLiteral("game"), QStringLiteral("character.wms"));
        // chopped(4) drops the four-character ".wms", so the message names the .obj written beside
        // the input.
        written = "File written as: \r" + input.chopped(4) + ".obj";
        mesh = gameMesh(input);
        w.tab(kExportTab);
        w.choose("cmdBrowse", input);
        w.setScale("txtScaleToObj", percent);
    } else {
        input = makeObjFixture(w.dir, QStringLiteral("obj"));
        written = input.chopped(4) + ".ams written";
        mesh = loadedObj(input);
        w.choose("cmdLoadObj", input);
        w.setScale("txtScaleFromObj", percent);
    }
    // The core check is run on its own with recording feedback, to get the exact warning text the
    // window must show.
    qmc::test::RecordingFeedback core;
    qmc::checkScale(mesh, qmc::Scale(percent.toStdString()), pathBytes(input), core);
    // Each row's percent must give exactly one warning.
    QCOMPARE(core.warnings.size(), std::size_t{1});
    const QString warning = displayText(core.warnings[0]);

    w.press(exporting ? "cmdConvertObj" : "cmdSaveToAMS");
    // The warning comes first and the written notice after it, so the warning does not stop the
    // write.
    QCOMPARE(w.desktop.messageTexts(), QStringList({warning, written}));
    QCOMPARE(w.desktop.messages[0].title, programTitle());
    // The warning must also appear as a line of the debug box.
    QVERIFY2(boxLines(w.debugBox()).contains(warning), qPrintable(w.debugBox()));
    QCOMPARE(w.desktop.unexpected, QString());
}

void UnsavedWorkTest::outOfMemoryNamesTheFile_data() {
    QTest::addColumn<QString>("button");
    // The number of the message at which the desktop reports out of memory; messages.size() is
    // then atMessage + 1, the last being the out-of-memory report, so atMessage 2 gives three.
    QTest::addColumn<int>("atMessage");
    // Whether the mesh must hold the bones after the failure; false in every row.
    QTest::addColumn<bool>("bonesTaken");

    // The warning comes before anything is written.
    QTest::newRow("Convert to OBJ, at the warning") << "cmdConvertObj" << 1 << false;
    QTest::newRow("Import Bones, before the take-over") << "cmdLoadBones" << 1 << false;
    // The counts come after the matching but before the mesh changes: a
    // failure there leaves the mesh without the bones.
    QTest::newRow("Import Bones, at the counts") << "cmdLoadBones" << 2 << false;
}

void UnsavedWorkTest::outOfMemoryNamesTheFile() {
    QFETCH(QString, button);
    QFETCH(int, atMessage);
    QFETCH(bool, bonesTaken);

    Window w;
    const Files f(w.dir);
    // Import Bones fails on the .ams, so that path must be the one named.
    QString file = f.ams;
    if (button == QLatin1String("cmdConvertObj")) {
        file = f.wms;
        w.tab(kExportTab);
        w.choose("cmdBrowse", f.wms);
        // "abc" makes the convert show a warning, the message at which the failure is set.
        w.setScale("txtScaleToObj", QStringLiteral("abc"));
        w.desktop.outOfMemoryAtMessage = atMessage;
        w.press("cmdConvertObj");
    } else {
        w.choose("cmdLoadObj", f.obj);
        w.desktop.outOfMemoryAtMessage = atMessage;
        w.choose("cmdLoadBones", f.ams);
    }
    QCOMPARE(w.desktop.messages.size(), atMessage + 1);
    QCOMPARE(w.desktop.messages.last().text, file + ": not enough memory");
    QCOMPARE(w.desktop.messages.last().title, programTitle());
    // No override cursor may be left once the failure has been reported.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    if (button == QLatin1String("cmdConvertObj")) {
        // A failure at the warning leaves neither the .obj nor the .mtl.
        QVERIFY(!QFileInfo::exists(f.wms.chopped(4) + ".obj") && !QFileInfo::exists(f.wms.chopped(4) + ".mtl"));
        w.press("cmdConvertObj");  // the window goes on
        QVERIFY(QFileInfo::exists(f.wms.chopped(4) + ".obj"));
    } else {
        // Without bones, Edit Bones must stay disabled.
        QCOMPARE(w.form.currentMesh().boneNames.empty(), !bonesTaken);
        QCOMPARE(enabledControls(&w.form).contains(QStringLiteral("cmdEditBones")), bonesTaken);
        // Bones in the mesh are work not to be dropped silently.
        w.desktop.answers.push_back(false);
        // With no bones taken there is nothing to ask about: the load goes on, and the queued No
        // is left unused.
        w.choose("cmdLoadObj", f.other);
        QCOMPARE(w.desktop.questions.size(), bonesTaken ? 1 : 0);
        QCOMPARE(w.get<QLabel>("lblFilename")->text(), bonesTaken ? f.obj : f.other);
        // The unused answer is cleared, so it cannot stand in for a question that is asked later.
        if (!bonesTaken) w.desktop.answers.clear();
    }
    QCOMPARE(w.desktop.unexpected, QString());
}

QTEST_MAIN(UnsavedWorkTest)
#include "tst_unsaved_work.moc"
