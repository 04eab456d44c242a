// The bone editor frmBones, shown on its own over a mesh made in the test:
// bone names, weight entries with their bones' names beside, and the
// question before a bone that weights still name is deleted, which bone
// takes them over.
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <utility>

#include "frm_bones.h"
#include "gui_test_support.h"
#include "model/mesh_record.h"
#include "model/number_parse.h"
#include "operations/bone_edit.h"
#include "support/comma_locale.h"
#include "support/recording_feedback.h"
#include "support/weight_lists.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// Qt Test runs each private slot as a test. A slot named with _data supplies the rows for the slot
// of the same name.
class BoneEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test, so no editor reads or writes the user's settings.
    void initTestCase() { isolateSettings(); }
    void namesDelAddApply();
    void emptyNamesAreNotListed();
    void withoutWeightListsOnlyNamesAreUsable();
    void weightRowsAndButtonStates();
    void entryAddDelApply();
    void entryOutOfRangeIsReportedAndChangesNothing();
    void buttonsWithoutASelectedRowChangeNothing_data();
    void buttonsWithoutASelectedRowChangeNothing();
    void weightsShowWithAPointAndRebuildFromTheirRows();
    void entriesNameTheirBones_data();
    void entriesNameTheirBones();
    void entryNamesFollowTheBones();
    void deletingABoneWithWeightsMovesThemToTheChosenBone_data();
    void deletingABoneWithWeightsMovesThemToTheChosenBone();
    void aNameNotAppliedIsAskedAbout_data();
    void aNameNotAppliedIsAskedAbout();
    void enterInTheNameBoxRenames_data();
    void enterInTheNameBoxRenames();
};

namespace {

// Adds one weight list per vertex and resizes positionVertices to the same count, so three lists
// make three vertices. An empty `lists` gives a mesh without weight lists, which disables the
// weights tab.
qmc::MeshRecord meshWith(std::vector<std::string> names, std::vector<std::vector<qmc::BoneWeight>> lists) {
    qmc::MeshRecord m;
    m.boneNames = std::move(names);
    for (const auto& entries : lists) m.boneWeights.addList(entries);
    m.positionVertices.resize(m.boneWeights.size());
    return m;
}

// The editor with its controls, shown as the program shows it.
struct Editor {
    // The mesh, feedback and desktop are declared before the dialog, so they are built before it
    // and destroyed after it. The dialog holds them for its whole life.
    qmc::MeshRecord mesh;
    qmc::test::RecordingFeedback feedback;
    ScriptedDesktop desktop;
    frmBones dialog;

    // The dialog is shown so that the clicks and keys reach visible widgets.
    explicit Editor(qmc::MeshRecord m) : mesh(std::move(m)), dialog(mesh, feedback, desktop) { dialog.show(); }

    QListWidget* list(const char* name) { return find<QListWidget>(&dialog, QString::fromLatin1(name)); }
    QLineEdit* box(const char* name) { return find<QLineEdit>(&dialog, QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return find<QPushButton>(&dialog, QString::fromLatin1(name)); }
    QTabWidget* tabs() { return find<QTabWidget>(&dialog, QStringLiteral("SSTab1")); }
    // Index 1 of SSTab1 is the weights tab, and the names tab is 0.
    void toWeights() { clickTab(tabs(), 1); }
};

}  // namespace

void BoneEditorTest::namesDelAddApply() {
    Editor e(meshWith({"A", "B", "C"}, {}));
    QCOMPARE(e.dialog.windowTitle(), QStringLiteral("  Bone Editor"));
    QListWidget* names = e.list("lstBoneNames");
    QLineEdit* name = e.box("txtBoneName");
    QCOMPARE(rowTexts(names), QStringList({"A", "B", "C"}));
    QCOMPARE(name->text(), QStringLiteral("A"));  // row 0 selected on opening

    clickRow(names, 1);
    QCOMPARE(name->text(), QStringLiteral("B"));
    click(e.button("cmdDelete"));
    QCOMPARE(rowTexts(names), QStringList({"A", "C"}));
    // Deleting a bone leaves no row selected.
    QCOMPARE(names->currentRow(), -1);
    QCOMPARE(name->text(), QString());  // no longer showing the bone that is gone

    click(e.button("cmdAdd"));
    QCOMPARE(rowTexts(names), QStringList({"A", "C", "New Bone"}));
    QCOMPARE(names->currentRow(), 2);
    QCOMPARE(name->text(), QStringLiteral("New Bone"));
    type(name, QStringLiteral("X"));
    click(e.button("cmdApply"));
    QCOMPARE(rowTexts(names), QStringList({"A", "C", "X"}));
    // The deleted bone keeps its slot as an empty name, so later bones keep their indices, and the
    // added bone takes index 3.
    QVERIFY(e.mesh.boneNames == std::vector<std::string>({"A", "", "C", "X"}));
}

void BoneEditorTest::emptyNamesAreNotListed() {
    // The empty name is hidden, so list row 1 is bone index 2 ("Arm"), and the rename is stored at
    // index 2.
    Editor e(meshWith({"Root", "", "Arm"}, {}));
    QListWidget* names = e.list("lstBoneNames");
    QCOMPARE(rowTexts(names), QStringList({"Root", "Arm"}));
    clickRow(names, 1);
    type(e.box("txtBoneName"), QStringLiteral("Hand"));
    click(e.button("cmdApply"));
    QVERIFY(e.mesh.boneNames == std::vector<std::string>({"Root", "", "Hand"}));
    // Applying an empty name stores it: the bone is gone for the writers.
    clickRow(names, 0);
    // Typing an empty text clears the box; applying it stores "".
    type(e.box("txtBoneName"), QString());
    click(e.button("cmdApply"));
    QVERIFY(e.mesh.boneNames == std::vector<std::string>({"", "", "Hand"}));
}

void BoneEditorTest::withoutWeightListsOnlyNamesAreUsable() {
    Editor e(meshWith({"Root"}, {}));
    QVERIFY(!e.tabs()->isTabEnabled(1));
    e.toWeights();
    QCOMPARE(e.tabs()->currentIndex(), 0);
}

void BoneEditorTest::weightRowsAndButtonStates() {
    // The three lists are: vertex 0 with bone 1 at 1.0, vertex 1 with bones 2 and 5, and an empty
    // vertex 2.
    Editor e(meshWith({"Root", "Spine", "Chest", "Neck", "Head", "Arm"}, {{{1, 1.0f}}, {{2, 0.75f}, {5, 0.25f}}, {}}));
    QVERIFY(e.tabs()->isTabEnabled(1));
    e.toWeights();
    QListWidget* lists = e.list("lstBoneWeights");
    QListWidget* entries = e.list("lstBoneWeightEntry");
    // Vertices count from 1 here; list 1 is selected on opening.
    QCOMPARE(rowTexts(lists), QStringList({"1", "2", "3"}));
    QCOMPARE(lists->currentRow(), 0);
    // Each row is "bone weight" followed by two spaces and the bone's name in parentheses.
    QCOMPARE(rowTexts(entries), QStringList({"1 1  (Spine)"}));
    QVERIFY(e.button("cmdAddEntry")->isEnabled());
    QVERIFY(e.button("cmdDelEntry")->isEnabled());
    // Apply for an entry stays disabled until an entry row is selected.
    QVERIFY(!e.button("cmdApplyWeight")->isEnabled());

    clickRow(lists, 1);
    QCOMPARE(rowTexts(entries), QStringList({"2 0.75  (Chest)", "5 0.25  (Arm)"}));
    clickRow(entries, 1);
    QCOMPARE(e.box("txtBoneWeightEntry1")->text(), QStringLiteral("5"));
    QCOMPARE(e.box("txtBoneWeightEntry2")->text(), QStringLiteral("0.25"));
    QVERIFY(e.button("cmdApplyWeight")->isEnabled());

    // Another list drops what was typed; Apply stays usable.
    type(e.box("txtBoneWeightEntry1"), QStringLiteral("9"));
    clickRow(lists, 2);
    QCOMPARE(rowTexts(entries), QStringList());
    QVERIFY(e.button("cmdApplyWeight")->isEnabled());
    // The typed "9" was never applied, so vertex 1 (list row 2) still holds its two original
    // entries.
    QVERIFY(qmc::test::entriesOf(e.mesh.boneWeights, 1) == std::vector<qmc::BoneWeight>({{2, 0.75f}, {5, 0.25f}}));
}

void BoneEditorTest::entryAddDelApply() {
    Editor e(meshWith({"Root", "Hip", "Knee", "Foot", "Toe"}, {{{1, 0.5f}, {2, 0.3f}}}));
    e.toWeights();
    QListWidget* entries = e.list("lstBoneWeightEntry");

    // The new entry points at bone 0 with weight 0 and is stored in the mesh at once, before
    // Apply.
    click(e.button("cmdAddEntry"));
    QCOMPARE(rowTexts(entries), QStringList({"1 0.5  (Hip)", "2 0.3  (Knee)", "0 0  (Root)"}));
    QCOMPARE(entries->currentRow(), 2);
    QCOMPARE(e.box("txtBoneWeightEntry1")->text(), QStringLiteral("0"));
    QCOMPARE(e.box("txtBoneWeightEntry2")->text(), QStringLiteral("0"));
    QVERIFY(e.button("cmdApplyWeight")->isEnabled());
    QVERIFY(qmc::test::entriesOf(e.mesh.boneWeights, 0) ==
            std::vector<qmc::BoneWeight>({{1, 0.5f}, {2, 0.3f}, {0, 0.0f}}));

    type(e.box("txtBoneWeightEntry1"), QStringLiteral("3.5"));
    type(e.box("txtBoneWeightEntry2"), QStringLiteral("0.2"));
    // The bone box held "3.5", and the entry stored bone 4 ("Toe"), so a fractional bone number is
    // rounded.
    click(e.button("cmdApplyWeight"));
    QCOMPARE(rowTexts(entries), QStringList({"1 0.5  (Hip)", "2 0.3  (Knee)", "4 0.2  (Toe)"}));
    QVERIFY(qmc::test::entriesOf(e.mesh.boneWeights, 0) ==
            std::vector<qmc::BoneWeight>({{1, 0.5f}, {2, 0.3f}, {4, 0.2f}}));

    clickRow(entries, 1);
    click(e.button("cmdDelEntry"));
    QCOMPARE(rowTexts(entries), QStringList({"1 0.5  (Hip)", "4 0.2  (Toe)"}));
    QCOMPARE(entries->currentRow(), -1);
    QVERIFY(qmc::test::entriesOf(e.mesh.boneWeights, 0) == std::vector<qmc::BoneWeight>({{1, 0.5f}, {4, 0.2f}}));

    // Deleting the last entries leaves an empty list.
    clickRow(entries, 0);
    click(e.button("cmdDelEntry"));
    clickRow(entries, 0);
    click(e.button("cmdDelEntry"));
    QVERIFY(e.mesh.boneWeights.of(0).empty());
    // None of these steps produced a feedback message.
    QCOMPARE(e.feedback.messages.size(), std::size_t(0));
}

void BoneEditorTest::entryOutOfRangeIsReportedAndChangesNothing() {
    Editor e(meshWith({"Root"}, {{{1, 0.5f}}}));
    e.toWeights();
    QListWidget* entries = e.list("lstBoneWeightEntry");
    clickRow(entries, 0);
    type(e.box("txtBoneWeightEntry1"), QStringLiteral("7"));
    // 1e39 is beyond the largest float (about 3.4e38), and bone 7 does not exist either. One
    // message is expected, and neither the row nor the mesh changes.
    type(e.box("txtBoneWeightEntry2"), QStringLiteral("1e39"));
    click(e.button("cmdApplyWeight"));
    QCOMPARE(e.feedback.messages.size(), std::size_t(1));
    QCOMPARE(rowTexts(entries), QStringList({"1 0.5  (no such bone)"}));
    QVERIFY(qmc::test::entriesOf(e.mesh.boneWeights, 0) == std::vector<qmc::BoneWeight>({{1, 0.5f}}));
}

void BoneEditorTest::buttonsWithoutASelectedRowChangeNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("onWeights");
    QTest::newRow("name del") << "cmdDelete" << false;
    QTest::newRow("name Apply") << "cmdApply" << false;
    QTest::newRow("entry del") << "cmdDelEntry" << true;
    QTest::newRow("entry Apply") << "cmdApplyWeight" << true;
}

// Each row first leaves no row selected and types into a box, then presses the button. The mesh
// and both lists must stay as they were.
void BoneEditorTest::buttonsWithoutASelectedRowChangeNothing() {
    QFETCH(QString, button);
    QFETCH(bool, onWeights);
    Editor e(meshWith({"A", "B"}, {{{1, 0.5f}, {2, 0.5f}}}));
    if (onWeights) {
        e.toWeights();
        clickRow(e.list("lstBoneWeightEntry"), 0);
        click(e.button("cmdDelEntry"));  // leaves no row selected
        type(e.box("txtBoneWeightEntry1"), QStringLiteral("9"));
    } else {
        // Bone A (index 0) has no weights, since the entries name bones 1 and 2, so the delete
        // asks no question.
        click(e.button("cmdDelete"));  // deletes A, leaves no row selected
        type(e.box("txtBoneName"), QStringLiteral("Z"));
    }
    const qmc::MeshRecord before = e.mesh;
    const QStringList names = rowTexts(e.list("lstBoneNames"));
    const QStringList entries = rowTexts(e.list("lstBoneWeightEntry"));
    // The temporary QByteArray lives to the end of the statement, so constData stays valid for the
    // call.
    click(e.button(button.toLatin1().constData()));
    QVERIFY(e.mesh == before);
    QCOMPARE(rowTexts(e.list("lstBoneNames")), names);
    QCOMPARE(rowTexts(e.list("lstBoneWeightEntry")), entries);
}

void BoneEditorTest::weightsShowWithAPointAndRebuildFromTheirRows() {
    // The German default locale uses a comma as the decimal separator. The rows must still show a
    // point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    qmc::test::CommaLocale comma;
    const float precise = 0.12345678f;
    Editor e(meshWith({"Root", "Hip", "Knee", "Foot"}, {{{3, precise}, {1, 0.5f}, {2, 0.25f}}}));
    e.toWeights();
    QListWidget* entries = e.list("lstBoneWeightEntry");
    // The float is shown with seven significant digits, so 0.12345678 becomes "0.1234568".
    QCOMPARE(rowTexts(entries), QStringList({"3 0.1234568  (Foot)", "1 0.5  (Hip)", "2 0.25  (Knee)"}));
    clickRow(entries, 1);
    // Deleting an entry rebuilds the list from the remaining rows' texts. Bone 3 therefore keeps
    // the parsed "0.1234568", not the original float.
    click(e.button("cmdDelEntry"));
    // The rebuild keeps each weight to the digits its row shows.
    QVERIFY(qmc::test::entriesOf(e.mesh.boneWeights, 0) ==
            std::vector<qmc::BoneWeight>({{3, *qmc::parseFloat32("0.1234568")}, {2, 0.25f}}));
    // The C locale is restored so later tests see the default again.
    QLocale::setDefault(QLocale::c());
}

void BoneEditorTest::entriesNameTheirBones_data() {
    QTest::addColumn<int>("bone");
    QTest::addColumn<QString>("row");

    QTest::newRow("first bone") << 0 << "0 1  (Root)";
    QTest::newRow("a name with blanks") << 1 << "1 1  (Left Forearm Twist)";
    QTest::newRow("the last bone") << 3 << "3 1  (Head)";
    // Bone index 2 has an empty name, which is shown as a deleted bone.
    QTest::newRow("a deleted bone") << 2 << "2 1  (deleted bone)";
    // With four bones, index 4 is one past the end and gets "(no such bone)", as -1 does.
    QTest::newRow("one beyond the last") << 4 << "4 1  (no such bone)";
    QTest::newRow("negative") << -1 << "-1 1  (no such bone)";
}

void BoneEditorTest::entriesNameTheirBones() {
    QFETCH(int, bone);
    QFETCH(QString, row);
    Editor e(meshWith({"Root", "Left Forearm Twist", "", "Head"}, {{{bone, 1.0f}}}));
    e.toWeights();
    QListWidget* entries = e.list("lstBoneWeightEntry");
    QCOMPARE(rowTexts(entries), QStringList({row}));
    // The boxes get the entry alone, and Apply stores it unchanged.
    clickRow(entries, 0);
    // The box gets the bone number alone, without the name suffix.
    QCOMPARE(e.box("txtBoneWeightEntry1")->text(), QString::number(bone));
    QCOMPARE(e.box("txtBoneWeightEntry2")->text(), QStringLiteral("1"));
    click(e.button("cmdApplyWeight"));
    QCOMPARE(rowTexts(entries), QStringList({row}));
    QVERIFY(qmc::test::entriesOf(e.mesh.boneWeights, 0) == std::vector<qmc::BoneWeight>({{bone, 1.0f}}));
}

void BoneEditorTest::entryNamesFollowTheBones() {
    Editor e(meshWith({"Root", "Arm"}, {{{1, 0.5f}, {0, 0.5f}}}));
    QListWidget* names = e.list("lstBoneNames");
    QListWidget* entries = e.list("lstBoneWeightEntry");
    // The entry rows are filled when the editor opens, before the weights tab is ever shown.
    QCOMPARE(rowTexts(entries), QStringList({"1 0.5  (Arm)", "0 0.5  (Root)"}));

    clickRow(names, 1);
    type(e.box("txtBoneName"), QStringLiteral("Upper Arm"));
    click(e.button("cmdApply"));
    e.toWeights();
    QCOMPARE(rowTexts(entries), QStringList({"1 0.5  (Upper Arm)", "0 0.5  (Root)"}));

    // An entry pointed at a bone added afterwards names it.
    clickTab(e.tabs(), 0);
    click(e.button("cmdAdd"));
    e.toWeights();
    clickRow(entries, 1);
    type(e.box("txtBoneWeightEntry1"), QStringLiteral("2"));
    click(e.button("cmdApplyWeight"));
    QCOMPARE(rowTexts(entries), QStringList({"1 0.5  (Upper Arm)", "2 0.5  (New Bone)"}));
    QCOMPARE(e.desktop.unexpected, QString());
}

namespace {

// All weight lists of the mesh as the editor writes entries, lists split by " | ".
QString weightsText(const qmc::MeshRecord& mesh) {
    // Each entry is written with weightEntryRow, entries are joined by ", ", and lists by " | ".
    // For example, vertex 0 here gives "1 1".
    QStringList lists;
    for (std::size_t v = 0; v < mesh.boneWeights.size(); ++v) {
        QStringList entries;
        for (const qmc::BoneWeight& e : mesh.boneWeights.of(v))
            entries << QString::fromStdString(qmc::weightEntryRow(e));
        lists << entries.join(QStringLiteral(", "));
    }
    return lists.join(QStringLiteral(" | "));
}

}  // namespace

void BoneEditorTest::deletingABoneWithWeightsMovesThemToTheChosenBone_data() {
    QTest::addColumn<QStringList>("bones");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("heirRow");    // the row chosen in the question; -1: the one it offers, 99: No
    QTest::addColumn<QString>("asked");  // the question, or the message; empty: neither
    QTest::addColumn<QStringList>("heirsOffered");
    QTest::addColumn<QStringList>("namesLeft");
    QTest::addColumn<QString>("weightsLeft");
    QTest::addColumn<int>("selectedBone");  // the bone selected afterwards, which the preview shows

    const QStringList all{"Root", "Arm", "Head", "Tail"};
    // These are the three lists that the test slot builds. Arm (bone 1) has entries in all three,
    // hence "3 vertices".
    const QString weights = QStringLiteral("1 1 | 1 0.5, 0 0.3, 2 0.2 | 0 0.5, 1 0.5");
    const QString askArm =
        QStringLiteral("The bone \"Arm\" has weights on 3 vertices.\nDelete it and move them to this bone?");
    const QStringList heirsOfArm{"Root", "Head", "Tail"};
    QTest::newRow("No changes nothing") << all << 1 << 99 << askArm << heirsOfArm << all << weights << 1;
    // With Root offered first: in vertex 1, Arm's 0.5 joins Root's 0.3 as 0.8 in Arm's position.
    // In vertices 0 and 2, Arm's entry becomes or joins Root's.
    QTest::newRow("Yes moves them to the bone offered, into its entry or a new one")
        << all << 1 << -1 << askArm << heirsOfArm << QStringList{"Root", "Head", "Tail"} << "0 1 | 0 0.8, 2 0.2 | 0 1"
        << 0;
    // Combo row 1 is Head (index 2): in vertex 1, 0.5 + 0.2 = 0.7 in Head's entry. In vertex 2,
    // Arm's entry turns into a Head entry.
    QTest::newRow("another bone chosen") << all << 1 << 1 << askArm << heirsOfArm << QStringList{"Root", "Head", "Tail"}
                                         << "2 1 | 0 0.3, 2 0.7 | 0 0.5, 2 0.5" << 2;
    // Name row 1 is Head (index 2), because index 0 is empty. Head weights only vertex 1. Arm, the
    // lowest other named bone, is offered first, and its entry becomes 0.5 + 0.2 = 0.7.
    QTest::newRow("one vertex; the lowest bone but itself is offered")
        << QStringList{"", "Arm", "Head", "Tail"} << 1 << -1
        << "The bone \"Head\" has weights on 1 vertex.\nDelete it and move them to this bone?"
        << QStringList{"Arm", "Tail"} << QStringList{"Arm", "Tail"} << "1 1 | 1 0.7, 0 0.3 | 0 0.5, 1 0.5" << 1;
    // Tail (row 3) has no weights, so it is deleted at once, and no row stays selected.
    QTest::newRow("no weights, no question, no row selected")
        << all << 3 << 99 << "" << QStringList{} << QStringList{"Root", "Arm", "Head"} << weights << -1;
    // Arm is the only named bone, so a message replaces the question, and nothing is deleted.
    QTest::newRow("the last bone with weights stays")
        << QStringList{"", "Arm", "", ""} << 0 << 99
        << "The bone \"Arm\" has weights on 3 vertices and is the last bone, so it cannot be deleted: no other "
           "bone could take its weights over."
        << QStringList{} << QStringList{"Arm"} << weights << 1;
}

void BoneEditorTest::deletingABoneWithWeightsMovesThemToTheChosenBone() {
    QFETCH(QStringList, bones);
    QFETCH(int, row);
    QFETCH(int, heirRow);
    QFETCH(QString, asked);
    QFETCH(QStringList, heirsOffered);
    QFETCH(QStringList, namesLeft);
    QFETCH(QString, weightsLeft);
    QFETCH(int, selectedBone);

    std::vector<std::string> names;
    for (const QString& b : bones) names.push_back(b.toStdString());
    Editor e(meshWith(names, {{{1, 1.0f}}, {{1, 0.5f}, {0, 0.3f}, {2, 0.2f}}, {{0, 0.5f}, {1, 0.5f}}}));
    int edits = 0;
    // Counts meshEdited emissions; the test expects exactly one when a bone is deleted.
    QObject::connect(&e.dialog, &frmBones::meshEdited, [&] { ++edits; });
    const qmc::MeshRecord before = e.mesh;
    // A row with no heirs either shows a message (asked is not empty) or asks nothing.
    const bool isQuestion = !heirsOffered.isEmpty();
    QString question;
    QStringList offered;
    QString firstOffered;
    if (isQuestion) {
        // The heir question arrives through runModal, and the script reads its label and combo. A
        // heirRow of -1 keeps the offered bone, and 99 presses No.
        e.desktop.dialogScripts.push_back([&](QDialog& d) {
            question = d.findChild<QLabel*>()->text();
            auto* heirs = find<QComboBox>(&d, QStringLiteral("cboHeir"));
            for (int i = 0; i < heirs->count(); ++i) offered << heirs->itemText(i);
            firstOffered = heirs->currentText();
            if (heirRow >= 0 && heirRow < 99) chooseRow(heirs, heirRow);
            click(find<QPushButton>(&d, heirRow == 99 ? QStringLiteral("cmdNo") : QStringLiteral("cmdYes")));
        });
    }
    clickRow(e.list("lstBoneNames"), row);
    e.toWeights();
    // Vertex 2 (list row 1) is selected so that the entries shown are ones the move changes; they
    // are checked against the mesh at the end.
    clickRow(e.list("lstBoneWeights"), 1);  // the entries shown follow the move
    clickTab(e.tabs(), 0);
    // The spy is made after the earlier selections, so it records only what the delete emits.
    QSignalSpy selected(&e.dialog, &frmBones::boneSelected);
    click(e.button("cmdDelete"));

    // The heir question is a dialog, not ask or askUnapplied, so questions stays empty.
    QCOMPARE(e.desktop.questions, QStringList());
    QCOMPARE(question, isQuestion ? asked : QString());
    QCOMPARE(offered, heirsOffered);
    if (isQuestion) QCOMPARE(firstOffered, heirsOffered.first());
    QCOMPARE(e.desktop.messageTexts(), !isQuestion && !asked.isEmpty() ? QStringList{asked} : QStringList());
    QCOMPARE(rowTexts(e.list("lstBoneNames")), namesLeft);
    QCOMPARE(weightsText(e.mesh), weightsLeft);
    // A deletion shows as fewer listed names than named bones before. With four names and three
    // left, that is a deletion. With {"", "Arm", "", ""} and "Arm" left, it is not.
    const bool deleted = namesLeft.size() < bones.size() - bones.count(QString());
    QCOMPARE(edits, deleted ? 1 : 0);
    if (!deleted) QVERIFY(e.mesh == before);

    // Nothing goes on showing the deleted bone: the list, the name box and
    // the preview (which follows boneSelected) show the heir, or nothing.
    QCOMPARE(e.dialog.selectedBone(), selectedBone);
    // selectedBone is a mesh index, so the name comes from bones, which includes the empty slots.
    const QString selectedName = selectedBone < 0 ? QString() : bones[selectedBone];
    QCOMPARE(e.box("txtBoneName")->text(), selectedName);
    if (deleted) {
        QVERIFY(!selected.isEmpty());
        QCOMPARE(selected.last().at(0).value<int32_t>(), selectedBone);
    } else {
        QCOMPARE(selected.size(), 0);
    }
    QStringList shown;
    for (const std::string& entry : qmc::weightEntryRows(e.mesh, 1)) shown << QString::fromStdString(entry);
    QStringList entryRows;
    // Cutting each row at the two spaces removes the name suffix, leaving what weightEntryRows
    // gives for vertex 1.
    for (const QString& r : rowTexts(e.list("lstBoneWeightEntry"))) entryRows << r.section(QStringLiteral("  "), 0, 0);
    QCOMPARE(entryRows, shown);
    QCOMPARE(e.desktop.unexpected, QString());
}

void BoneEditorTest::enterInTheNameBoxRenames_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter of the number pad") << int(Qt::Key_Enter);
}

void BoneEditorTest::enterInTheNameBoxRenames() {
    QFETCH(int, key);
    Editor e(meshWith({"Root", "Arm"}, {}));
    int edits = 0;
    QObject::connect(&e.dialog, &frmBones::meshEdited, [&] { ++edits; });
    clickRow(e.list("lstBoneNames"), 1);
    QLineEdit* name = e.box("txtBoneName");
    type(name, QStringLiteral("Left Arm"));
    // The key is stored as int in the data column and cast back here.
    QTest::keyClick(name, static_cast<Qt::Key>(key));
    QCOMPARE(rowTexts(e.list("lstBoneNames")), QStringList({"Root", "Left Arm"}));
    QVERIFY(e.mesh.boneNames == std::vector<std::string>({"Root", "Left Arm"}));
    QCOMPARE(edits, 1);
    QVERIFY(e.dialog.isVisible());  // Enter neither closes the editor nor presses another button
    QCOMPARE(e.list("lstBoneNames")->currentRow(), 1);
}

void BoneEditorTest::aNameNotAppliedIsAskedAbout_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer");

    using A = Desktop::Unapplied;
    // Four actions times three answers give twelve rows, named for example "add, Discard".
    for (const char* action : {"other bone", "add", "close box", "Esc"})
        for (const auto& [answer, word] :
             {std::pair{A::apply, "Apply"}, {A::discard, "Discard"}, {A::cancel, "Cancel"}})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(action), QLatin1String(word))))
                << QString::fromLatin1(action) << int(answer);
}

void BoneEditorTest::aNameNotAppliedIsAskedAbout() {
    QFETCH(QString, action);
    QFETCH(int, answer);
    // The answer is stored as int in the data column and cast back to the enum here.
    const auto settle = static_cast<Desktop::Unapplied>(answer);

    Editor e(meshWith({"Root", "Spine", "Head"}, {}));
    int edits = 0;
    QObject::connect(&e.dialog, &frmBones::meshEdited, [&] { ++edits; });
    QSignalSpy selected(&e.dialog, &frmBones::boneSelected);
    QListWidget* names = e.list("lstBoneNames");
    QLineEdit* name = e.box("txtBoneName");
    clickRow(names, 1);
    type(name, QStringLiteral("Chest"));
    // The spy is cleared after selecting Spine, so only signals from the action itself count.
    selected.clear();
    // One answer is queued. The question goes through askUnapplied, which records its text in
    // questions.
    e.desktop.unappliedAnswers.push_back(settle);

    bool wentOn = false;
    if (action == QLatin1String("other bone")) {
        clickRow(names, 2);
        wentOn = names->currentRow() == 2;
    } else if (action == QLatin1String("add")) {
        click(e.button("cmdAdd"));
        wentOn = names->count() == 4;
    } else {
        if (action == QLatin1String("Esc"))
            QTest::keyClick(name, Qt::Key_Escape);
        else
            e.dialog.close();
        // Esc and the close box both count as going on only when the editor ends up hidden.
        wentOn = !e.dialog.isVisible();
    }

    QCOMPARE(e.desktop.questions, QStringList({"Bone 'Spine' has a name that is not applied."}));
    QCOMPARE(wentOn, settle != Desktop::Unapplied::cancel);
    const bool applied = settle == Desktop::Unapplied::apply;
    QCOMPARE(e.mesh.boneNames.at(1), std::string(applied ? "Chest" : "Spine"));
    QCOMPARE(names->item(1)->text(), QString::fromLatin1(applied ? "Chest" : "Spine"));
    // Apply edits the mesh once, and an Add that goes ahead edits it again. So "add, Apply"
    // expects 2, and "add, Cancel" expects 0.
    QCOMPARE(edits, (applied ? 1 : 0) + (action == QLatin1String("add") && wentOn ? 1 : 0));
    if (settle == Desktop::Unapplied::cancel) {
        // Everything as it was: the typed name and its bone's row, which the
        // preview goes on showing.
        QCOMPARE(name->text(), QStringLiteral("Chest"));
        QCOMPARE(names->currentRow(), 1);
        // On cancel, no boneSelected is emitted, so the preview stays on Spine.
        QCOMPARE(selected.count(), 0);
    }
    QCOMPARE(e.desktop.unexpected, QString());
}

// QTEST_MAIN supplies main(), builds the application object and runs every test slot in order.
QTEST_MAIN(BoneEditorTest)
#include "tst_bone_editor.moc"
