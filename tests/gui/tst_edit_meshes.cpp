// The "Edit Meshes" tab: a game mesh opened, edited with the material panel
// (flags, texture, colours) and the bone editor, and saved as ".ams" beside
// it, with a question naming the file and its time before a file is replaced,
// and a backup of the file as it was before the run. Saved files are
// read back with the core's reader and compared whole with what the edits
// should have made of the original.
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <algorithm>

#include "form1.h"
#include "formats/ams/ams_reader.h"
#include "gui_test_support.h"
#include "mesh_text.h"
#include "model/mesh_error.h"
#include "operations/export_operations.h"
#include "operations/material_edit.h"
#include "program_title.h"
#include "support/recording_feedback.h"
#include "support/weight_lists.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

class EditMeshesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { isolateSettings(); }
    void editsOfABinaryMeshAreSavedExactly();
    void savingOverAFileAsksAndKeepsABackup();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void panelAndBoneEditorFollowTheTab();
    void textureAndColoursOnTheImportTab();
};

namespace {

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

qmc::MeshRecord readText(const QString& path) {
    qmc::SilentFeedback quiet;
    return qmc::readAMS(pathBytes(path), quiet);
}

// The sample binary mesh as its text form holds it without any edit:
// numbers there have 7 significant digits, so this, not the binary mesh, is
// what a file saved from it is compared with.
qmc::MeshRecord uneditedTextForm(const QTemporaryDir& dir) {
    const QString copy = copyExample(dir, QStringLiteral("unedited"), QStringLiteral("character.wms"));
    qmc::SilentFeedback quiet;
    const std::string ams = qmc::convertToAMS(pathBytes(copy), quiet);
    return readText(QFile::decodeName(QByteArray::fromStdString(ams)));
}

// Names the first part of two meshes that differs, so that a failure says
// where to look.
QString firstDifference(const qmc::MeshRecord& a, const qmc::MeshRecord& b) {
    if (a.materials.size() != b.materials.size()) return QStringLiteral("material count");
    for (std::size_t i = 0; i < a.materials.size(); ++i)
        if (!(a.materials[i] == b.materials[i])) return QStringLiteral("material %1").arg(i + 1);
    if (a.boneNames != b.boneNames) return QStringLiteral("boneNames");
    if (a.boneWeights != b.boneWeights) return QStringLiteral("boneWeights");
    if (a.triangles != b.triangles) return QStringLiteral("triangles");
    if (!(a == b)) return QStringLiteral("another field");
    return {};
}

// when: local time, on a day without a change of clock.
void setLastChanged(const QString& path, const QDateTime& when) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QColor swatchOf(const QPushButton* button) { return button->icon().pixmap(QSize(16, 16)).toImage().pixelColor(8, 8); }

QColor buttonColour(const qmc::Colour& c) {
    const qmc::ColourBytes rgb = qmc::colourBytes(c);
    return QColor(rgb[0], rgb[1], rgb[2]);
}

struct Window : MainWindow {
    QComboBox* list() { return get<QComboBox>("materialList"); }

    // "browse" on "Edit Meshes" answered with path.
    void open(const QString& path) {
        tab(kEditTab);
        choose("cmdBrowseEdit", path);
    }
    // Flags... with the boxes of bits set as well.
    void setFlags(std::initializer_list<int> bits) {
        desktop.dialogScripts.push_back([bits](QDialog& dialog) {
            for (int bit : bits) click(find<QCheckBox>(&dialog, QStringLiteral("chkFlags%1").arg(bit)));
            click(find<QPushButton>(&dialog, QStringLiteral("cmdApply")));
        });
        click(get("cmdShowFlags"));
    }
    void rename(int row, const QString& name) {
        chooseRow(list(), row);
        type(get<QLineEdit>("txtName"), name);
        click(get("cmdMatApply"));
    }
};

}  // namespace

void EditMeshesTest::editsOfABinaryMeshAreSavedExactly() {
    Window w;
    const QString wms = copyExample(w.dir, QStringLiteral("edit"), QStringLiteral("character.wms"));
    const QString saved = w.dir.filePath(QStringLiteral("edit/character.ams"));
    qmc::MeshRecord expected = uneditedTextForm(w.dir);
    QVERIFY(expected.numMaterials() == 3 && expected.boneWeights.of(1).size() == 2);

    w.open(wms);
    QCOMPARE(w.desktop.filtersAsked, QStringList({"Quorvex Mesh files (*.?ms)|*.?ms"}));
    QCOMPARE(w.get<QLineEdit>("txtInputFileEdit")->text(), wms);
    QCOMPARE(w.desktop.messages.size(), 0);
    // The reader's debug lines, as for the other operations, and the check's
    // summary on top.
    qmc::test::RecordingFeedback reader;
    qmc::readGameMesh(pathBytes(wms), reader);
    QStringList readerLines{QStringLiteral("Check: no findings")};
    for (auto it = reader.lines.rbegin(); it != reader.lines.rend(); ++it) readerLines << displayText(*it);
    QCOMPARE(boxLines(w.get<QPlainTextEdit>("Text1")->toPlainText()), readerLines);
    QCOMPARE(w.list()->count(), 3);
    QVERIFY(enabledControls(&w.form).contains(QStringLiteral("cmdSaveEdit")));

    // Material 3: "2 Sided" ticked, a new texture, a new diffuse colour.
    chooseRow(w.list(), 2);
    QMC_FIND(QLineEdit, texture, &w.form, "txtTexture");
    QCOMPARE(texture->text(), QStringLiteral("boots"));
    w.setFlags({4});
    QCOMPARE(w.get<QLabel>("lblFlags")->text(), QStringLiteral("21"));
    type(texture, QStringLiteral("boots_worn"));
    QMC_FIND(QPushButton, diffuse, &w.form, "cmdDiffuse");
    QCOMPARE(swatchOf(diffuse), buttonColour(expected.materials[2].diffuse));
    // Channels that are whole fifths survive the text form's 7 digits.
    w.desktop.colours.push_back(QColor(51, 204, 255));
    click(diffuse);
    QCOMPARE(w.desktop.coloursOffered, QList<QColor>({buttonColour(expected.materials[2].diffuse)}));
    // Titled with the button's caption as it reads, without its mnemonic.
    QCOMPARE(w.desktop.colourTitles,
             QStringList({QStringLiteral("Diffuse colour of ") + w.get<QLineEdit>("txtName")->text()}));
    QCOMPARE(swatchOf(diffuse), QColor(51, 204, 255));
    click(w.get("cmdMatApply"));

    // "Edit Bones" on this tab: rename a bone, delete a weight entry.
    w.desktop.dialogScripts.push_back([](QDialog& editor) {
        QMC_FIND(QListWidget, names, &editor, "lstBoneNames");
        QMC_FIND(QLineEdit, boneName, &editor, "txtBoneName");
        clickRow(names, static_cast<int>(rowTexts(names).indexOf(QStringLiteral("Left Arm"))));
        type(boneName, QStringLiteral("Left Upper Arm"));
        click(find<QPushButton>(&editor, QStringLiteral("cmdApply")));
        clickTab(find<QTabWidget>(&editor, QStringLiteral("SSTab1")), 1);
        QMC_FIND(QListWidget, lists, &editor, "lstBoneWeights");
        QMC_FIND(QListWidget, entries, &editor, "lstBoneWeightEntry");
        clickRow(lists, 1);
        clickRow(entries, 0);
        click(find<QPushButton>(&editor, QStringLiteral("cmdDelEntry")));
    });
    click(w.get("cmdEditBonesEdit"));
    if (QTest::currentTestFailed()) return;
    QCOMPARE(w.desktop.dialogsRun, QStringList({"frmMatTypes", "frmBones"}));

    click(w.get("cmdSaveEdit"));
    QCOMPARE(w.desktop.questions, QStringList());  // nothing there to replace
    QCOMPARE(w.desktop.messageTexts(), QStringList({saved + " written"}));
    QCOMPARE(fileBytes(wms), fileBytes(examplePath(QStringLiteral("character.wms"))));
    QVERIFY(!QFileInfo::exists(saved + ".bak"));

    qmc::Material& boots = expected.materials[2];
    boots.flags = 21;
    boots.texture = "..\\texture\\boots_worn.png";
    boots.diffuse = {0.2f, 0.8f, 1.0f, boots.diffuse[3]};
    *std::find(expected.boneNames.begin(), expected.boneNames.end(), "Left Arm") = "Left Upper Arm";
    std::vector<qmc::BoneWeight> vertex2 = qmc::test::entriesOf(expected.boneWeights, 1);
    vertex2.erase(vertex2.begin());
    expected.boneWeights.replace(1, vertex2);
    const qmc::MeshRecord written = readText(saved);
    QVERIFY2(written == expected, qPrintable(firstDifference(written, expected)));

    // Saving again replaces the new ".ams", after asking; it is this run's own
    // file, so there is nothing from before to keep.
    w.rename(0, QStringLiteral("Skin"));
    w.desktop.answers.push_back(true);
    click(w.get("cmdSaveEdit"));
    QCOMPARE(w.desktop.questions.size(), 1);
    QVERIFY2(w.desktop.questions[0].contains(saved), qPrintable(w.desktop.questions[0]));
    QVERIFY(!QFileInfo::exists(saved + ".bak"));
    expected.materials[0].name = "Skin";
    QVERIFY2(readText(saved) == expected, qPrintable(firstDifference(readText(saved), expected)));
    QCOMPARE(w.desktop.unexpected, QString());
}

void EditMeshesTest::savingOverAFileAsksAndKeepsABackup() {
    Window w;
    const QString ams = copyExample(w.dir, QStringLiteral("edit"), QStringLiteral("character.ams"));
    setLastChanged(ams, QDateTime(QDate(2024, 3, 5), QTime(17, 42, 9)));
    const QByteArray original = fileBytes(ams);
    qmc::MeshRecord expected = readText(ams);
    w.open(ams);
    QCOMPARE(w.desktop.messages.size(), 0);

    // "No" writes nothing at all.
    w.rename(1, QStringLiteral("Worn Cloth"));
    w.desktop.answers.push_back(false);
    click(w.get("cmdSaveEdit"));
    const QString firstQuestion = ams + " exists already (last changed 2024-03-05 17:42:09).\r\nReplace it? " +
                                  "The old file is kept as " + ams + ".bak.";
    QCOMPARE(w.desktop.questions, QStringList({firstQuestion}));
    QCOMPARE(fileBytes(ams), original);
    QVERIFY(!QFileInfo::exists(ams + ".bak"));
    QCOMPARE(QDir(w.dir.filePath(QStringLiteral("edit"))).entryList(QDir::Files), QStringList({"character.ams"}));
    QCOMPARE(w.desktop.messages.size(), 0);

    // "Yes": the old file becomes the backup.
    w.desktop.answers.push_back(true);
    click(w.get("cmdSaveEdit"));
    QCOMPARE(fileBytes(ams + ".bak"), original);
    expected.materials[1].name = "Worn Cloth";
    QVERIFY2(readText(ams) == expected, qPrintable(firstDifference(readText(ams), expected)));
    QCOMPARE(w.desktop.messageTexts(), QStringList({ams + " written"}));

    // Later saves leave the backup of the file from before the run alone.
    const QString lastSave = QFileInfo(ams).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    w.rename(1, QStringLiteral("Rags"));
    w.desktop.answers.push_back(true);
    click(w.get("cmdSaveEdit"));
    QCOMPARE(w.desktop.questions.size(), 3);
    QCOMPARE(w.desktop.questions[1], firstQuestion);
    QCOMPARE(w.desktop.questions[2], ams + " exists already (last changed " + lastSave + ").\r\nReplace it? " +
                                         "It was written in this session already: no new backup is made.");
    QCOMPARE(fileBytes(ams + ".bak"), original);
    QCOMPARE(readText(ams).materials[1].name, std::string("Rags"));

    // Changed on disk since (by another program): the modder's file again,
    // asked about by its last change and kept as the backup.
    {
        QFile f(ams);
        QVERIFY(f.open(QIODevice::Append));
        f.write("// changed elsewhere\r\n");
    }
    setLastChanged(ams, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    const QByteArray changed = fileBytes(ams);
    w.rename(1, QStringLiteral("Tatters"));
    w.desktop.answers.push_back(true);
    click(w.get("cmdSaveEdit"));
    QCOMPARE(w.desktop.questions.size(), 4);
    QCOMPARE(w.desktop.questions[3], ams + " was changed on disk since this program wrote it (last changed " +
                                         "2025-01-02 03:04:05).\r\nReplace it? The old file is kept as " + ams +
                                         ".bak.");
    QCOMPARE(fileBytes(ams + ".bak"), changed);
    QCOMPARE(readText(ams).materials[1].name, std::string("Tatters"));
    QCOMPARE(w.desktop.unexpected, QString());
}

void EditMeshesTest::failedOpenChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");  // null: no such file

    QByteArray wms = fileBytes(examplePath(QStringLiteral("character.wms")));
    QTest::newRow("binary mesh cut short") << "cut.wms" << wms.left(wms.size() / 2);
    QTest::newRow("neither .ams nor .wms") << "character.cms" << wms;
    QTest::newRow("no such file") << "gone.ams" << QByteArray();
}

void EditMeshesTest::failedOpenChangesNothing() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);

    Window w;
    const QString good = copyExample(w.dir, QStringLiteral("edit"), QStringLiteral("character.wms"));
    const QString bad = w.dir.filePath(QStringLiteral("edit/") + name);
    if (!content.isNull()) {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    }
    QString failure;
    try {
        qmc::SilentFeedback quiet;
        qmc::readGameMesh(pathBytes(bad), quiet);
    } catch (const qmc::MeshError& e) {
        failure = displayText(e.what());
    }
    QVERIFY2(!failure.isEmpty(), "the core reads the file");

    w.open(good);
    w.rename(0, QStringLiteral("Edited"));
    chooseRow(w.list(), 2);
    const qmc::MeshRecord before = w.form.editMesh();
    const QStringList enabled = enabledControls(&w.form);

    w.desktop.files << QString() << bad;  // a cancel, then the bad file
    click(w.get("cmdBrowseEdit"));
    QCOMPARE(w.desktop.messages.size(), 0);
    QCOMPARE(w.desktop.questions.size(), 0);
    w.desktop.answers.push_back(true);  // drop the rename: a failure still keeps it
    click(w.get("cmdBrowseEdit"));
    QCOMPARE(w.desktop.questions.size(), 1);
    QCOMPARE(w.desktop.messageTexts(), QStringList({failure}));
    QCOMPARE(w.desktop.messages[0].title, programTitle());
    QVERIFY(w.form.editMesh() == before);
    QCOMPARE(w.get<QLineEdit>("txtInputFileEdit")->text(), good);
    QCOMPARE(w.list()->itemText(0), QStringLiteral("Edited"));
    QCOMPARE(w.list()->currentIndex(), 2);
    QCOMPARE(enabledControls(&w.form), enabled);

    // What is saved is still the mesh that was open, beside its own file.
    click(w.get("cmdSaveEdit"));
    QCOMPARE(readText(w.dir.filePath(QStringLiteral("edit/character.ams"))).materials[0].name, std::string("Edited"));
    QCOMPARE(w.desktop.unexpected, QString());
}

void EditMeshesTest::panelAndBoneEditorFollowTheTab() {
    Window w;
    const QStringList noEdits = {"cmdBrowse", "cmdLoadObj"};
    w.tab(kEditTab);
    QCOMPARE(enabledControls(&w.form), noEdits);

    const QString obj = makeObjFixture(w.dir, QStringLiteral("obj"));
    w.open(copyExample(w.dir, QStringLiteral("edit"), QStringLiteral("character.ams")));
    QCOMPARE(enabledControls(&w.form), QStringList({"cmdBrowse", "cmdLoadObj", "cmdEditBonesEdit", "cmdSaveEdit",
                                                    "frameMatProps", "materialList"}));
    // "Import Meshes" has no mesh yet: its panel is empty and disabled.
    w.tab(kImportTab);
    QCOMPARE(w.list()->count(), 0);
    QCOMPARE(w.get<QLineEdit>("txtName")->text(), QString());
    QCOMPARE(enabledControls(&w.form), QStringList({"cmdBrowse", "cmdLoadObj", "cmdEditBonesEdit", "cmdSaveEdit"}));

    // The OBJ's materials on one tab, the game mesh's on the other, each on
    // the row last chosen there, also past "Export Meshes".
    w.desktop.files << obj;
    click(w.get("cmdLoadObj"));
    const qmc::MeshRecord imported = w.form.currentMesh();
    chooseRow(w.list(), 1);
    w.tab(kEditTab);
    QCOMPARE(w.list()->currentIndex(), 0);
    w.rename(2, QStringLiteral("Boots"));
    type(w.get<QLineEdit>("txtName"), QStringLiteral("not applied"));
    w.desktop.unappliedAnswers.push_back(Desktop::Unapplied::discard);
    w.tab(kImportTab);
    QCOMPARE(w.list()->currentIndex(), 1);
    QCOMPARE(w.get<QLineEdit>("txtName")->text(), meshText(imported.materials[1].name));
    QCOMPARE(w.get<QLineEdit>("txtTexture")->text(), meshText(imported.materials[1].texture));
    for (int row = 0; row < imported.numMaterials(); ++row)
        QCOMPARE(w.list()->itemText(row), meshText(imported.materials[static_cast<std::size_t>(row)].name));
    QVERIFY(w.form.currentMesh() == imported);
    w.tab(0);
    w.tab(kEditTab);
    QCOMPARE(w.list()->currentIndex(), 2);
    QCOMPARE(w.get<QLineEdit>("txtName")->text(), QStringLiteral("Boots"));
    QCOMPARE(w.form.editMesh().materials[2].name, std::string("Boots"));

    // "Edit Bones" of the edit tab shows the game mesh's bones; the import
    // tab's stays unavailable until bones are imported there.
    QStringList bonesShown;
    w.desktop.dialogScripts.push_back(
        [&](QDialog& editor) { bonesShown = rowTexts(find<QListWidget>(&editor, QStringLiteral("lstBoneNames"))); });
    click(w.get("cmdEditBonesEdit"));
    QStringList bones;
    for (const std::string& b : w.form.editMesh().boneNames)
        if (!b.empty()) bones << meshText(b);
    QVERIFY(!bones.isEmpty());
    QCOMPARE(bonesShown, bones);
    QVERIFY(!w.get("cmdEditBones")->isEnabled());
    QCOMPARE(w.desktop.unexpected, QString());
}

void EditMeshesTest::textureAndColoursOnTheImportTab() {
    Window w;
    w.desktop.files << makeObjFixture(w.dir, QStringLiteral("obj"));
    click(w.get("cmdLoadObj"));
    const qmc::Material before = w.form.currentMesh().materials.at(0);
    QCOMPARE(before.texture, std::string("skin"));  // a library keeps bare names
    QMC_FIND(QLineEdit, texture, &w.form, "txtTexture");
    QCOMPARE(texture->text(), QStringLiteral("skin"));
    QMC_FIND(QPushButton, ambient, &w.form, "cmdAmbient");
    QMC_FIND(QPushButton, diffuse, &w.form, "cmdDiffuse");
    QMC_FIND(QPushButton, specular, &w.form, "cmdSpecular");
    QCOMPARE(swatchOf(ambient), buttonColour(before.ambient));
    QCOMPARE(swatchOf(specular), buttonColour(before.specular));
    // 0.5 of the diffuse blue shows as 128, which is not 0.5 again.
    QVERIFY(before.diffuse[2] == 0.5f);

    // A rejected texture name stores nothing, the new colour neither.
    w.desktop.colours.push_back(QColor(255, 0, 0));
    click(ambient);
    type(texture, QStringLiteral("oak.png"));
    click(w.get("cmdMatApply"));
    QCOMPARE(w.desktop.messages.size(), 1);
    QVERIFY2(w.desktop.messages[0].text.contains(QStringLiteral("oak.png")), qPrintable(w.desktop.messages[0].text));
    QVERIFY(w.form.currentMesh().materials[0] == before);
    // Choosing another row asks; "Discard" drops what was not applied.
    w.desktop.unappliedAnswers.push_back(Desktop::Unapplied::discard);
    chooseRow(w.list(), 1);
    chooseRow(w.list(), 0);
    QCOMPARE(swatchOf(ambient), buttonColour(before.ambient));
    QCOMPARE(texture->text(), QStringLiteral("skin"));

    // The dialog answered with the colour shown, cancelled, and a new colour.
    w.desktop.colours.push_back(buttonColour(before.diffuse));
    w.desktop.colours.push_back(std::nullopt);
    w.desktop.colours.push_back(QColor(255, 0, 0));
    click(diffuse);
    click(specular);
    click(ambient);
    type(texture, QStringLiteral("oak"));
    click(w.get("cmdMatApply"));
    qmc::Material expected = before;
    expected.texture = "oak";
    expected.ambient = {1.0f, 0.0f, 0.0f, before.ambient[3]};
    QVERIFY(w.form.currentMesh().materials[0] == expected);
    QCOMPARE(swatchOf(ambient), QColor(255, 0, 0));
    QCOMPARE(w.desktop.messages.size(), 1);
    QCOMPARE(w.desktop.unexpected, QString());
}

QTEST_MAIN(EditMeshesTest)
#include "tst_edit_meshes.moc"
