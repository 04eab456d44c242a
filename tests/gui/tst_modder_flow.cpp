// The whole way a modder goes through the program, clicking the real widgets:
// export a binary mesh to OBJ, load the OBJ, edit a material and its flags,
// take bones over, edit them, take the radiosity set over, and convert back.
// The written files are read back with the core's readers.
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>

#include "form1.h"
#include "program_title.h"
#include "formats/ams/ams_reader.h"
#include "gui_test_support.h"
#include "mesh_text.h"
#include "operations/export_operations.h"
#include "operations/material_edit.h"
#include "support/recording_feedback.h"
#include "support/weight_lists.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// One Qt Test slot runs the whole flow, so a failure at any step stops every later step;
// initTestCase runs once before it.
class ModderFlowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs isolateSettings once, before the flow creates any form.
    void initTestCase() { isolateSettings(); }
    void exportEditAndImportBack();
};

namespace {

// The lines a reader and reportCounts send for a game mesh, newest first:
// what the debug box must hold after "Convert to OBJ".
QStringList expectedExportLines(const QString& path) {
    // The recorder keeps each line that readGameMesh and then reportCounts send, in the order they
    // were sent.
    qmc::test::RecordingFeedback recorded;
    const qmc::MeshRecord mesh = qmc::readGameMesh(pathBytes(path), recorded);
    qmc::reportCounts(mesh, recorded);
    QStringList lines;
    // Walking the recorded lines backwards turns send order into the debug box's newest-first
    // order, and displayText gives each line the form the box shows.
    for (auto it = recorded.lines.rbegin(); it != recorded.lines.rend(); ++it) lines << displayText(*it);
    return lines;
}

// Reads the file again with silent feedback, so the expected counts come from the same reader the
// form uses, independently of the form.
qmc::MeshRecord readBack(const QString& path) {
    qmc::SilentFeedback quiet;
    return qmc::readGameMesh(pathBytes(path), quiet);
}

QString count(int32_t n) { return QString::number(n); }

}  // namespace

// Each section relies on the mesh, files and dialog answers the previous one left, so the sections
// cannot be reordered. A path is queued on desktop.files before each click that opens a file
// dialog.
void ModderFlowTest::exportEditAndImportBack() {
    QTemporaryDir dir;
    // Each example goes into its own subfolder of the temporary dir; an empty path means the copy
    // failed.
    const QString wms = copyExample(dir, QStringLiteral("export"), QStringLiteral("character.wms"));
    const QString character = copyExample(dir, QStringLiteral("game"), QStringLiteral("character.ams"));
    QVERIFY(!wms.isEmpty() && !character.isEmpty());
    // The OBJ, its MTL and the final AMS are all expected next to the WMS copy, for example
    // export/character.obj and export/character.ams.
    const QString base = dir.filePath(QStringLiteral("export/character"));

    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    QMC_FIND(QTabWidget, tabs, &form, "SSTab1");
    QMC_FIND(QPlainTextEdit, debugBox, &form, "Text1");
    // Before any file is chosen, only the two buttons that pick a file are enabled.
    QCOMPARE(enabledControls(&form), QStringList({"cmdBrowse", "cmdLoadObj"}));

    // Export Meshes: browse, then "Convert to OBJ".
    clickTab(tabs, 0);
    desktop.files << wms;
    QMC_FIND(QPushButton, browse, &form, "cmdBrowse");
    click(browse);
    // The filter is given as display text and pattern separated by '|'.
    QCOMPARE(desktop.filtersAsked.last(), QStringLiteral("Quorvex Mesh files (*.?ms)|*.?ms"));
    QMC_FIND(QLineEdit, inputFile, &form, "txtInputFile");
    QCOMPARE(inputFile->text(), wms);
    QCOMPARE(enabledControls(&form), QStringList({"cmdBrowse", "cmdConvertObj", "cmdConvertMS", "cmdLoadObj"}));

    // Puts an earlier line in the debug box; the exact comparison of the whole box below shows
    // that the conversion replaces it.
    form.pText(QStringLiteral("from an earlier operation"));
    QMC_FIND(QPushButton, convertObj, &form, "cmdConvertObj");
    click(convertObj);
    QVERIFY(QFileInfo::exists(base + ".obj"));
    QVERIFY(QFileInfo::exists(base + ".mtl"));
    QCOMPARE(desktop.messageTexts(), QStringList({"File written as: \r" + base + ".obj"}));
    QCOMPARE(desktop.messages.last().title, programTitle());
    const QStringList debugLines = boxLines(debugBox->toPlainText());
    const qmc::MeshRecord exported = readBack(wms);
    // The top five lines are the counts, last sent first, each checked against the file as the
    // core reads it.
    QCOMPARE(debugLines.mid(0, 5),
             QStringList({"Bone Weights: " + count(exported.numBoneWeights()),
                          "Bone Names: " + count(exported.numBoneNames()),
                          "Materials: " + count(exported.numMaterials()), "Polygons: " + count(exported.numTriangles()),
                          "Vertices: " + count(exported.numPositionVertices())}));
    QCOMPARE(debugLines, expectedExportLines(wms));
    // The box text ends in a newline, so every line, the last one too, is terminated.
    QVERIFY(debugBox->toPlainText().endsWith(QLatin1Char('\n')));

    // Import Meshes: "Load OBJ File" fills the material list and shows row 0.
    clickTab(tabs, 1);
    // The debug box is only visible on the export tab.
    QVERIFY(!debugBox->isVisible());
    desktop.files << base + ".obj";
    QMC_FIND(QPushButton, loadObj, &form, "cmdLoadObj");
    click(loadObj);
    QCOMPARE(desktop.filtersAsked.last(),
             QStringLiteral("Wavefront .OBJ (*.obj)|*.obj|glTF 2.0 (*.glb;*.gltf)|*.glb;*.gltf"));
    QMC_FIND(QLabel, status, &form, "lblStatus");
    QCOMPARE(status->text(), QStringLiteral("Loaded!"));
    QMC_FIND(QComboBox, materials, &form, "materialList");
    // The OBJ carries every material of the exported mesh, and at least two are needed because row
    // 1 is edited below.
    QCOMPARE(materials->count(), exported.numMaterials());
    QVERIFY(materials->count() >= 2);
    QCOMPARE(materials->currentIndex(), 0);
    QMC_FIND(QLineEdit, name, &form, "txtName");
    QCOMPARE(name->text(), materials->itemText(0));
    QCOMPARE(enabledControls(&form),
             QStringList({"cmdBrowse", "cmdConvertObj", "cmdConvertMS", "cmdLoadObj", "cmdLoadBones",
                          "cmdImportRadiosity", "cmdSaveToAMS", "frameMatProps", "materialList"}));

    // Edit material 2: name and srcBlend in the panel, flags in the dialog.
    chooseRow(materials, 1);
    QCOMPARE(name->text(), materials->itemText(1));
    type(name, QStringLiteral("Blue Cloth"));
    QMC_FIND(QLineEdit, srcBlend, &form, "txtSrcBlend");
    // A fractional blend value; after "Apply" the mesh holds 4, so 3.5 is rounded up.
    type(srcBlend, QStringLiteral("3.5"));
    // These bits make the flag word 1 + 4 + 536870912 = 536870917.
    const int wantedBits[] = {0, 2, 29};
    QString dialogCaption;
    // The script runs when the form opens the flags dialog. It clicks only the boxes whose state
    // differs from the wanted one, so exactly bits 0, 2 and 29 end up set, and then applies.
    desktop.dialogScripts.push_back([&](QDialog& flags) {
        dialogCaption = flags.windowTitle();
        for (int bit = 0; bit < qmc::kMaterialFlagCount; ++bit) {
            auto* box = find<QCheckBox>(&flags, QStringLiteral("chkFlags%1").arg(bit));
            // A failed QVERIFY here only returns from the lambda, so the test checks
            // currentTestFailed after the click.
            QVERIFY(box);
            const bool wanted = std::find(std::begin(wantedBits), std::end(wantedBits), bit) != std::end(wantedBits);
            if (box->isChecked() != wanted) click(box);
        }
        click(find<QPushButton>(&flags, QStringLiteral("cmdApply")));
    });
    QMC_FIND(QPushButton, showFlags, &form, "cmdShowFlags");
    click(showFlags);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(desktop.dialogsRun, QStringList({"frmMatTypes"}));
    // The caption already shows the typed name even though "Apply" for the panel has not been
    // clicked yet.
    QCOMPARE(dialogCaption, QStringLiteral("  Material flags for: Blue Cloth"));
    QMC_FIND(QLabel, flagWord, &form, "lblFlags");
    QCOMPARE(flagWord->text(), QStringLiteral("536870917"));
    // The dialog writes the flags to the mesh at once, without waiting for the panel's "Apply".
    QCOMPARE(form.currentMesh().materials[1].flags, 536870917);  // stored at once
    QMC_FIND(QPushButton, matApply, &form, "cmdMatApply");
    click(matApply);
    QCOMPARE(materials->itemText(1), QStringLiteral("Blue Cloth"));
    QCOMPARE(form.currentMesh().materials[1].srcBlend, 4);

    // "Import Bones" from the character mesh: two messages, then "Edit Bones".
    desktop.files << character;
    QMC_FIND(QPushButton, loadBones, &form, "cmdLoadBones");
    click(loadBones);
    QCOMPARE(desktop.filtersAsked.last(), QStringLiteral("Quorvex Mesh (*.?ms)|*.?ms"));
    // The OBJ file has the character's positions: every vertex matches exactly.
    const qmc::MeshRecord source = readBack(character);
    const QString vertices = count(form.currentMesh().numPositionVertices());
    QCOMPARE(vertices, count(exported.numPositionVertices()));
    // mid(1) skips the export's "File written as" message. The two bone messages follow, and their
    // counts come from the character file read on its own.
    QCOMPARE(desktop.messageTexts().mid(1),
             QStringList({"NumBones: " + count(source.numBoneNames()) + "\r\nNumVertices: " + vertices +
                              "\r\nNumBoneWeights: " + count(source.numBoneWeights()),
                          "Exact weights: " + vertices + "\r\nCalculated weights: 0"}));
    QCOMPARE(boxLines(debugBox->toPlainText()).first(), QStringLiteral("Calculating bone weights..."));
    QVERIFY(enabledControls(&form).contains(QStringLiteral("cmdEditBones")));

    // "Edit Bones": rename a bone, add one, delete a weight entry.
    const std::vector<qmc::BoneWeight> vertex2 = qmc::test::entriesOf(form.currentMesh().boneWeights, 1);
    QVERIFY(vertex2.size() >= 2);
    desktop.dialogScripts.push_back([&](QDialog& editor) {
        QMC_FIND(QListWidget, names, &editor, "lstBoneNames");
        QMC_FIND(QLineEdit, boneName, &editor, "txtBoneName");
        QMC_FIND(QPushButton, applyName, &editor, "cmdApply");
        // The bone is found by its name rather than by a fixed row, so the test does not depend on
        // the bone order.
        const int leftArm = rowTexts(names).indexOf(QStringLiteral("Left Arm"));
        QVERIFY(leftArm >= 0);
        clickRow(names, leftArm);
        QCOMPARE(boneName->text(), QStringLiteral("Left Arm"));
        type(boneName, QStringLiteral("Left Upper Arm"));
        click(applyName);
        // Adding a bone selects it under the name "New Bone", which is then renamed and applied.
        click(find<QPushButton>(&editor, QStringLiteral("cmdAdd")));
        QCOMPARE(boneName->text(), QStringLiteral("New Bone"));
        type(boneName, QStringLiteral("Tail"));
        click(applyName);

        clickTab(find<QTabWidget>(&editor, QStringLiteral("SSTab1")), 1);
        QMC_FIND(QListWidget, lists, &editor, "lstBoneWeights");
        QMC_FIND(QListWidget, entries, &editor, "lstBoneWeightEntry");
        // Row 1 of the weight lists is the same index 1 whose entries were saved above; deleting
        // row 0 must leave the remaining entries in their order.
        clickRow(lists, 1);
        const QStringList before = rowTexts(entries);
        clickRow(entries, 0);
        click(find<QPushButton>(&editor, QStringLiteral("cmdDelEntry")));
        QCOMPARE(rowTexts(entries), before.mid(1));
    });
    QMC_FIND(QPushButton, editBones, &form, "cmdEditBones");
    click(editBones);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(desktop.dialogsRun.last(), QStringLiteral("frmBones"));

    // "Import Radiosity" takes UV set 2 over, silently.
    const int messagesBefore = desktop.messages.size();
    desktop.files << character;
    QMC_FIND(QPushButton, radiosity, &form, "cmdImportRadiosity");
    click(radiosity);
    QCOMPARE(desktop.messages.size(), messagesBefore);
    // Two UV sets: the OBJ's own set and the radiosity set taken from the character.
    QCOMPARE(form.currentMesh().numTextureVertexArrays(), 2);

    // "Convert" writes every edit next to the OBJ file.
    QMC_FIND(QPushButton, convert, &form, "cmdSaveToAMS");
    click(convert);
    QCOMPARE(desktop.messageTexts().last(), base + ".ams written");
    QCOMPARE(desktop.unexpected, QString());

    qmc::SilentFeedback quiet;
    // The written file is read with readAMS, independently of the form, so every check below is on
    // the file as saved.
    const qmc::MeshRecord written = qmc::readAMS(pathBytes(base + ".ams"), quiet);
    QCOMPARE(written.materials[1].name, std::string("Blue Cloth"));
    QCOMPARE(written.materials[1].srcBlend, 4);
    QCOMPARE(written.materials[1].flags, 536870917);
    // The expected bones are the character's list with "Left Arm" renamed and "Tail" appended at
    // the end.
    std::vector<std::string> bones = source.boneNames;
    *std::find(bones.begin(), bones.end(), "Left Arm") = "Left Upper Arm";
    bones.push_back("Tail");
    QVERIFY(written.boneNames == bones);
    // Only the first entry of index 1 is gone, while index 0 keeps exactly the character's
    // weights.
    QVERIFY(qmc::test::entriesOf(written.boneWeights, 1) ==
            std::vector<qmc::BoneWeight>(vertex2.begin() + 1, vertex2.end()));
    QVERIFY(qmc::test::entriesOf(written.boneWeights, 0) == qmc::test::entriesOf(source.boneWeights, 0));
    QCOMPARE(written.numTextureVertexArrays(), 2);
    // The second UV set and its triangles match the character's, so the radiosity set was copied
    // unchanged.
    QVERIFY(written.textureVertexArrays[1] == source.textureVertexArrays[1]);
    QVERIFY(written.textureTriangleArrays[1] == source.textureTriangleArrays[1]);
    QVERIFY(written.positionVertices == source.positionVertices);
}

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ModderFlowTest)
#include "tst_modder_flow.moc"
