// The bone editor frmBones, shown on its own over a mesh made in the test:
// bone names, weight entries with their bones' names beside, and the
// question before a bone that weights still name is deleted.
#include <QLocale>

#include "frm_bones.h"
#include "gui_test_support.h"
#include "model/mesh_record.h"
#include "model/number_parse.h"
#include "support/comma_locale.h"
#include "support/recording_feedback.h"
#include "support/weight_lists.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

class BoneEditorTest : public QObject {
    Q_OBJECT

private slots:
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
    void deletingABoneWithWeightsAsksFirst_data();
    void deletingABoneWithWeightsAsksFirst();
};

namespace {

qmc::MeshRecord meshWith(std::vector<std::string> names, std::vector<std::vector<qmc::BoneWeight>> lists) {
    qmc::MeshRecord m;
    m.boneNames = std::move(names);
    for (const auto& entries : lists) m.boneWeights.addList(entries);
    m.positionVertices.resize(m.boneWeights.size());
    return m;
}

// The editor with its controls, shown as the program shows it.
struct Editor {
    qmc::MeshRecord mesh;
    qmc::test::RecordingFeedback feedback;
    ScriptedDesktop desktop;
    frmBones dialog;

    explicit Editor(qmc::MeshRecord m) : mesh(std::move(m)), dialog(mesh, feedback, desktop) { dialog.show(); }

    QListWidget* list(const char* name) { return find<QListWidget>(&dialog, QString::fromLatin1(name)); }
    QLineEdit* box(const char* name) { return find<QLineEdit>(&dialog, QString::fromLatin1(name)); }
    QPushButton* button(const char* name) { return find<QPushButton>(&dialog, QString::fromLatin1(name)); }
    QTabWidget* tabs() { return find<QTabWidget>(&dialog, QStringLiteral("SSTab1")); }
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
    QCOMPARE(names->currentRow(), -1);
    QCOMPARE(name->text(), QStringLiteral("B"));  // the box keeps its text

    click(e.button("cmdAdd"));
    QCOMPARE(rowTexts(names), QStringList({"A", "C", "New Bone"}));
    QCOMPARE(names->currentRow(), 2);
    QCOMPARE(name->text(), QStringLiteral("New Bone"));
    type(name, QStringLiteral("X"));
    click(e.button("cmdApply"));
    QCOMPARE(rowTexts(names), QStringList({"A", "C", "X"}));
    QVERIFY(e.mesh.boneNames == std::vector<std::string>({"A", "", "C", "X"}));
}

void BoneEditorTest::emptyNamesAreNotListed() {
    Editor e(meshWith({"Root", "", "Arm"}, {}));
    QListWidget* names = e.list("lstBoneNames");
    QCOMPARE(rowTexts(names), QStringList({"Root", "Arm"}));
    clickRow(names, 1);
    type(e.box("txtBoneName"), QStringLiteral("Hand"));
    click(e.button("cmdApply"));
    QVERIFY(e.mesh.boneNames == std::vector<std::string>({"Root", "", "Hand"}));
    // Applying an empty name stores it: the bone is gone for the writers.
    clickRow(names, 0);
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
    Editor e(meshWith({"Root", "Spine", "Chest", "Neck", "Head", "Arm"}, {{{1, 1.0f}}, {{2, 0.75f}, {5, 0.25f}}, {}}));
    QVERIFY(e.tabs()->isTabEnabled(1));
    e.toWeights();
    QListWidget* lists = e.list("lstBoneWeights");
    QListWidget* entries = e.list("lstBoneWeightEntry");
    // Vertices count from 1 here; list 1 is selected on opening.
    QCOMPARE(rowTexts(lists), QStringList({"1", "2", "3"}));
    QCOMPARE(lists->currentRow(), 0);
    QCOMPARE(rowTexts(entries), QStringList({"1 1  (Spine)"}));
    QVERIFY(e.button("cmdAddEntry")->isEnabled());
    QVERIFY(e.button("cmdDelEntry")->isEnabled());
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
    QVERIFY(qmc::test::entriesOf(e.mesh.boneWeights, 1) == std::vector<qmc::BoneWeight>({{2, 0.75f}, {5, 0.25f}}));
}

void BoneEditorTest::entryAddDelApply() {
    Editor e(meshWith({"Root", "Hip", "Knee", "Foot", "Toe"}, {{{1, 0.5f}, {2, 0.3f}}}));
    e.toWeights();
    QListWidget* entries = e.list("lstBoneWeightEntry");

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
    QCOMPARE(e.feedback.messages.size(), std::size_t(0));
}

void BoneEditorTest::entryOutOfRangeIsReportedAndChangesNothing() {
    Editor e(meshWith({"Root"}, {{{1, 0.5f}}}));
    e.toWeights();
    QListWidget* entries = e.list("lstBoneWeightEntry");
    clickRow(entries, 0);
    type(e.box("txtBoneWeightEntry1"), QStringLiteral("7"));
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
        click(e.button("cmdDelete"));  // deletes A, leaves no row selected
        type(e.box("txtBoneName"), QStringLiteral("Z"));
    }
    const qmc::MeshRecord before = e.mesh;
    const QStringList names = rowTexts(e.list("lstBoneNames"));
    const QStringList entries = rowTexts(e.list("lstBoneWeightEntry"));
    click(e.button(button.toLatin1().constData()));
    QVERIFY(e.mesh == before);
    QCOMPARE(rowTexts(e.list("lstBoneNames")), names);
    QCOMPARE(rowTexts(e.list("lstBoneWeightEntry")), entries);
}

void BoneEditorTest::weightsShowWithAPointAndRebuildFromTheirRows() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    qmc::test::CommaLocale comma;
    const float precise = 0.12345678f;
    Editor e(meshWith({"Root", "Hip", "Knee", "Foot"}, {{{3, precise}, {1, 0.5f}, {2, 0.25f}}}));
    e.toWeights();
    QListWidget* entries = e.list("lstBoneWeightEntry");
    QCOMPARE(rowTexts(entries), QStringList({"3 0.1234568  (Foot)", "1 0.5  (Hip)", "2 0.25  (Knee)"}));
    clickRow(entries, 1);
    click(e.button("cmdDelEntry"));
    // The rebuild keeps each weight to the digits its row shows.
    QVERIFY(qmc::test::entriesOf(e.mesh.boneWeights, 0) ==
            std::vector<qmc::BoneWeight>({{3, *qmc::parseFloat32("0.1234568")}, {2, 0.25f}}));
    QLocale::setDefault(QLocale::c());
}

void BoneEditorTest::entriesNameTheirBones_data() {
    QTest::addColumn<int>("bone");
    QTest::addColumn<QString>("row");

    QTest::newRow("first bone") << 0 << "0 1  (Root)";
    QTest::newRow("a name with blanks") << 1 << "1 1  (Left Forearm Twist)";
    QTest::newRow("the last bone") << 3 << "3 1  (Head)";
    QTest::newRow("a deleted bone") << 2 << "2 1  (deleted bone)";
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

void BoneEditorTest::deletingABoneWithWeightsAsksFirst_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("question");  // empty: none is asked
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("namesLeft");
    QTest::addColumn<QStringList>("entriesLeft");  // of vertex 2

    const QStringList all{"Root", "Arm", "Head", "Tail"};
    const QStringList entries{"1 0.5  (Arm)", "0 0.3  (Root)", "2 0.2  (Head)"};
    QTest::newRow("three weights, No changes nothing")
        << 1 << "The bone \"Arm\" still has 3 weights.\r\nDelete it anyway?" << false << all << entries;
    QTest::newRow("three weights, Yes deletes it")
        << 1 << "The bone \"Arm\" still has 3 weights.\r\nDelete it anyway?" << true
        << QStringList{"Root", "Head", "Tail"}
        << QStringList{"1 0.5  (deleted bone)", "0 0.3  (Root)", "2 0.2  (Head)"};
    QTest::newRow("one weight") << 2 << "The bone \"Head\" still has 1 weight.\r\nDelete it anyway?" << false << all
                                << entries;
    QTest::newRow("no weights, no question") << 3 << "" << false << QStringList{"Root", "Arm", "Head"} << entries;
}

void BoneEditorTest::deletingABoneWithWeightsAsksFirst() {
    QFETCH(int, row);
    QFETCH(QString, question);
    QFETCH(bool, yes);
    QFETCH(QStringList, namesLeft);
    QFETCH(QStringList, entriesLeft);

    Editor e(meshWith({"Root", "Arm", "Head", "Tail"},
                      {{{1, 1.0f}}, {{1, 0.5f}, {0, 0.3f}, {2, 0.2f}}, {{0, 0.5f}, {1, 0.5f}}}));
    int edits = 0;
    QObject::connect(&e.dialog, &frmBones::meshEdited, [&] { ++edits; });
    const qmc::MeshRecord before = e.mesh;
    if (!question.isEmpty()) e.desktop.answers.push_back(yes);
    clickRow(e.list("lstBoneNames"), row);
    click(e.button("cmdDelete"));

    QCOMPARE(e.desktop.questions, question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(rowTexts(e.list("lstBoneNames")), namesLeft);
    const bool deleted = question.isEmpty() || yes;
    QCOMPARE(edits, deleted ? 1 : 0);
    if (deleted) {
        QVERIFY(e.mesh.boneNames[static_cast<std::size_t>(row)].empty());
        // The weights are left as they were, naming the deleted bone.
        QVERIFY(e.mesh.boneWeights == before.boneWeights);
    } else {
        QVERIFY(e.mesh == before);
    }
    e.toWeights();
    clickRow(e.list("lstBoneWeights"), 1);
    QCOMPARE(rowTexts(e.list("lstBoneWeightEntry")), entriesLeft);
    QCOMPARE(e.desktop.unexpected, QString());
}

QTEST_MAIN(BoneEditorTest)
#include "tst_bone_editor.moc"
