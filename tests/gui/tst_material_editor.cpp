// The material panel of the main window and the flags dialog frmMatTypes.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTimer>

#include "controls.h"
#include "form1.h"
#include "frm_mat_types.h"
#include "gui_test_support.h"
#include "operations/material_edit.h"
#include "program_title.h"
#include "support/comma_locale.h"
#include "support/recording_feedback.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// Each private slot is a QtTest test function, run in declaration order. A slot ending in _data
// fills the table of rows that the slot of the same name without it fetches with QFETCH, one run
// per row.
class MaterialEditorTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once, before the first test function, so isolateSettings takes
    // effect for every test in the class.
    void initTestCase() { isolateSettings(); }
    void flagsDialogOpensOnAWord_data();
    void flagsDialogOpensOnAWord();
    void unchangedBoxesKeepTheValueBox();
    void clickingBoxesRecalculates();
    void panelApplyReadsNumbers_data();
    void panelApplyReadsNumbers();
    void numbersShowWithAPointInACommaLocale();
    void outOfRangeChangesNothing();
    void namesAreBytesOfTheGameCodePage();
    void renameShowsInListAndInFlagsCaption();
    void flagsDialogClosedByItsCloseBoxStoresNothing();
    void textNotReadWholeIsMarkedAndReported_data();
    void textNotReadWholeIsMarkedAndReported();
    void altAndALetterNeverTypesIntoABox_data();
    void altAndALetterNeverTypesIntoABox();
    void objWithoutMaterials();
    void flagsDialogInARealModalLoop();
};

namespace {

// Lists the captions of the ticked boxes chkFlags0 upwards in bit order, so expected lists must be
// written low bit first. A missing box returns a single "(no box N)" entry, so the comparison
// fails with the name of the box instead of crashing on a null pointer.
QStringList checkedCaptions(const QDialog& dialog) {
    QStringList checked;
    for (int bit = 0; bit < qmc::kMaterialFlagCount; ++bit) {
        const auto* box = find<QCheckBox>(&dialog, QStringLiteral("chkFlags%1").arg(bit));
        if (!box) return {QStringLiteral("(no box %1)").arg(bit)};
        if (box->isChecked()) checked << box->text();
    }
    return checked;
}

// Builds the expected captions for bits first to kMaterialFlagCount - 1, straight from the
// kMaterialFlags table. With 0 it gives every caption, and with 3 every caption above the lowest
// three bits.
QStringList captionsFromBit(int first) {
    QStringList captions;
    for (int bit = first; bit < qmc::kMaterialFlagCount; ++bit)
        captions << QString::fromLatin1(qmc::kMaterialFlags[bit].caption);
    return captions;
}

// A main window with the sample character loaded from an OBJ file.
struct LoadedWindow : MainWindow {
    // Loads the OBJ fixture made in dir through the Load button. It is true only when the mesh has
    // at least two materials and the desktop saw nothing unexpected, because the tests edit
    // materials[0] and materials[1].
    bool load() {
        choose("cmdLoadObj", makeObjFixture(dir, QStringLiteral("obj")));
        return form.currentMesh().numMaterials() >= 2 && desktop.unexpected.isEmpty();
    }
    QLineEdit* box(const char* name) { return find<QLineEdit>(&form, QString::fromLatin1(name)); }
    QComboBox* list() { return find<QComboBox>(&form, QStringLiteral("materialList")); }
    QLabel* flagWord() { return find<QLabel>(&form, QStringLiteral("lblFlags")); }
    QPushButton* button(const char* name) { return find<QPushButton>(&form, QString::fromLatin1(name)); }
};

}  // namespace

// Each row opens the dialog on a word and gives the boxes expected ticked, the text left in the
// value box, and the messages reported through the feedback.
void MaterialEditorTest::flagsDialogOpensOnAWord_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QString>("valueBox");
    QTest::addColumn<QStringList>("messages");

    // 5 is 4 + 1, so bits 0 and 2 are set, and their captions are listed low bit first.
    QTest::newRow("5") << "5" << QStringList{"Textured", "Transparency Map"} << "5" << QStringList{};
    QTest::newRow("2^29") << "536870912" << QStringList{"No Shadow Cast"} << "536870912" << QStringList{};
    // 1073741823 is 2^30 - 1, which sets bits 0 to 29, one box for each.
    QTest::newRow("all thirty") << "1073741823" << captionsFromBit(0) << "1073741823" << QStringList{};
    // 2^30 has only bit 30 set, which has no box. So nothing is ticked, no box changes state, and
    // the value box keeps the word with no message.
    QTest::newRow("2^30 passes the bound") << "1073741824" << QStringList{} << "1073741824" << QStringList{};
    // One above the bound is rejected with a message (note the two spaces in its text), and no box
    // is ticked.
    QTest::newRow("2^30 + 1") << "1073741825" << QStringList{} << "1073741825"
                              << QStringList{"Number must be no larger than  1073741824"};
    // As 32 bits, -8 has bits 3 to 31 set. Only bits 3 to 29 have boxes, so ticking them
    // recalculates the value box to 2^30 - 8 = 1073741816.
    QTest::newRow("negative: bits 0 to 29, summed without 30 and 31")
        << "-8" << captionsFromBit(3) << "1073741816" << QStringList{};
    QTest::newRow("0") << "0" << QStringList{} << "0" << QStringList{};
}

void MaterialEditorTest::flagsDialogOpensOnAWord() {
    QFETCH(QString, word);
    QFETCH(QStringList, checked);
    QFETCH(QString, valueBox);
    QFETCH(QStringList, messages);

    qmc::test::RecordingFeedback feedback;
    // The dialog reports through the recording feedback, so messages can be compared instead of
    // appearing in a message box.
    frmMatTypes dialog(feedback);
    dialog.setMaterialName(QStringLiteral("Skin"));
    dialog.setValueText(word);
    // The word set before show is applied to the boxes when the dialog is shown.
    dialog.show();
    QCOMPARE(checkedCaptions(dialog), checked);
    QCOMPARE(dialog.valueText(), valueBox);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("  Material flags for: Skin"));
    QStringList shown;
    for (const std::string& m : feedback.messages) shown << QString::fromStdString(m);
    QCOMPARE(shown, messages);
}

void MaterialEditorTest::unchangedBoxesKeepTheValueBox() {
    // Only a box that changes state recalculates, so a second opening on the
    // same negative word leaves the word itself in the value box.
    qmc::test::RecordingFeedback feedback;
    frmMatTypes dialog(feedback);
    dialog.setValueText(QStringLiteral("-8"));
    dialog.show();
    // On the first opening, boxes 3 to 29 change from unticked to ticked, so the value box is
    // rewritten with their sum.
    QCOMPARE(dialog.valueText(), QStringLiteral("1073741816"));
    dialog.hide();
    dialog.setValueText(QStringLiteral("-8"));
    dialog.show();
    // The boxes already hold bits 3 to 29 from the first opening. None changes, so no
    // recalculation replaces the -8.
    QCOMPARE(dialog.valueText(), QStringLiteral("-8"));
}

void MaterialEditorTest::clickingBoxesRecalculates() {
    qmc::test::RecordingFeedback feedback;
    frmMatTypes dialog(feedback);
    dialog.setValueText(QStringLiteral("0"));
    dialog.show();
    click(find<QCheckBox>(&dialog, QStringLiteral("chkFlags29")));
    // Ticking bit 29 alone from 0 gives 2^29.
    QCOMPARE(dialog.valueText(), QStringLiteral("536870912"));
    for (int bit = 0; bit < 29; ++bit) click(find<QCheckBox>(&dialog, QStringLiteral("chkFlags%1").arg(bit)));
    // Adding bits 0 to 28 gives 2^30 - 1, the sum of all thirty boxes.
    QCOMPARE(dialog.valueText(), QStringLiteral("1073741823"));
    click(find<QCheckBox>(&dialog, QStringLiteral("chkFlags0")));
    // Unticking bit 0 takes away 1 from 1073741823.
    QCOMPARE(dialog.valueText(), QStringLiteral("1073741822"));
}

void MaterialEditorTest::panelApplyReadsNumbers_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownAfterApply");

    // Halves round to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
    QTest::newRow("srcBlend 2.5 -> 2") << "txtSrcBlend"
                                       << "2.5"
                                       << "2";
    QTest::newRow("srcBlend 3.5 -> 4") << "txtSrcBlend"
                                       << "3.5"
                                       << "4";
    // The even rule holds for negatives too: -2.5 becomes -2, not -3.
    QTest::newRow("dstBlend -2.5 -> -2") << "txtDstBlend"
                                         << "-2.5"
                                         << "-2";
    QTest::newRow("empty power -> 0") << "txtPower"
                                      << ""
                                      << "0";
    // The comma is not read as a decimal sign. Reading stops at it, so only the 0 before it is
    // stored.
    QTest::newRow("comma ends the number") << "uOffset"
                                           << "0,75"
                                           << "0";
    QTest::newRow("exponent") << "vOffset"
                              << "-1.5E-3"
                              << "-0.0015";
    // The &H prefix reads hexadecimal: 0x20 is 32.
    QTest::newRow("hexadecimal") << "uRepeat"
                                 << "&H20"
                                 << "32";
    QTest::newRow("no number -> 0") << "vRepeat"
                                    << "twice"
                                    << "0";
    // Names are kept exactly as typed, inner and outer blanks included.
    QTest::newRow("name as typed") << "txtName"
                                   << " Two  Words "
                                   << " Two  Words ";
    // A character the code page lacks is stored as "?".
    QTest::newRow("name beyond the code page") << "txtName" << QStringLiteral("Tea \u4e2d") << "Tea ?";
    // Power is stored in single precision, so the extra digits vanish and the box shows 0.1.
    QTest::newRow("power to single precision") << "txtPower"
                                               << "0.1000000001"
                                               << "0.1";
    QTest::newRow("leading zeros") << "txtDstBlend"
                                   << "007"
                                   << "7";
}

void MaterialEditorTest::panelApplyReadsNumbers() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, shownAfterApply);

    LoadedWindow w;
    QVERIFY(w.load());
    // A copy of the other material, to prove that Apply writes only the chosen row.
    const qmc::Material other = w.form.currentMesh().materials[0];
    chooseRow(w.list(), 1);
    // The row gives the box's object name, which find looks up among the form's children.
    QLineEdit* edited = w.box(box.toLatin1().constData());
    QVERIFY(edited);
    type(edited, typed);
    click(w.button("cmdMatApply"));
    QVERIFY(w.form.currentMesh().materials[0] == other);
    // At once the box shows what was stored, not what was typed.
    QCOMPARE(edited->text(), shownAfterApply);

    // The same when the row is chosen again.
    chooseRow(w.list(), 0);
    // Choosing row 0 and then row 1 again makes the panel reload its boxes from the stored
    // material.
    chooseRow(w.list(), 1);
    QCOMPARE(edited->text(), shownAfterApply);
    // Nothing in these rows may bring up a message box.
    QCOMPARE(w.desktop.messages.size(), 0);
}

void MaterialEditorTest::numbersShowWithAPointInACommaLocale() {
    // Both QLocale's default and the process locale use a decimal comma here, so any number
    // formatted with either would show a comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    qmc::test::CommaLocale comma;
    LoadedWindow w;
    QVERIFY(w.load());
    qmc::Material& m = w.form.currentMesh().materials[1];
    m.power = 12.5f;
    m.uOffset = -0.25f;
    // The box shows fewer digits than the float holds, so Apply with the box untouched must not
    // replace the hidden digits with the shown ones.
    m.vRepeat = 1.0000001f;  // more digits than the box shows
    const qmc::Material before = m;
    chooseRow(w.list(), 1);
    QCOMPARE(w.box("txtPower")->text(), QStringLiteral("12.5"));
    QCOMPARE(w.box("uOffset")->text(), QStringLiteral("-0.25"));
    click(w.button("cmdMatApply"));
    // Applying boxes that were only displayed must give back the material field for field.
    QVERIFY(w.form.currentMesh().materials[1] == before);
    // Puts the C locale back as the default for the tests that follow.
    QLocale::setDefault(QLocale::c());
}

void MaterialEditorTest::outOfRangeChangesNothing() {
    LoadedWindow w;
    QVERIFY(w.load());
    const qmc::Material before = w.form.currentMesh().materials[0];
    const QString row = w.list()->itemText(0);
    type(w.box("txtName"), QStringLiteral("Changed"));
    type(w.box("txtPower"), QStringLiteral("7"));
    // 99999999999 is beyond the range of a 32-bit int (about 2.1 billion).
    type(w.box("txtSrcBlend"), QStringLiteral("99999999999"));
    click(w.button("cmdMatApply"));
    // Exactly one message, naming the field and titled with the program title.
    QCOMPARE(w.desktop.messages.size(), 1);
    QVERIFY(w.desktop.messages[0].text.contains(QStringLiteral("srcBlend")));
    QCOMPARE(w.desktop.messages[0].title, programTitle());
    // Name and power were valid, yet nothing is stored: one bad field makes Apply store nothing.
    QVERIFY(w.form.currentMesh().materials[0] == before);
    QCOMPARE(w.list()->itemText(0), row);
    // Nothing was stored, so the boxes keep what was typed, to be put right.
    QCOMPARE(w.box("txtName")->text(), QStringLiteral("Changed"));
    QCOMPARE(w.box("txtSrcBlend")->text(), QStringLiteral("99999999999"));
}

void MaterialEditorTest::namesAreBytesOfTheGameCodePage() {
    LoadedWindow w;
    QVERIFY(w.load());
    // Bytes 0xEA and 0x80 map to ê and € as in Windows-1252, which the comparisons below follow.
    w.form.currentMesh().materials[1].name = "Fen\xeatre \x80";
    chooseRow(w.list(), 1);
    QCOMPARE(w.box("txtName")->text(), QStringLiteral("Fen\u00eatre \u20ac"));
    type(w.box("txtName"), QStringLiteral("Caf\u00e9 \u20ac"));
    click(w.button("cmdMatApply"));
    // Converting back gives é as byte 0xE9 and € as byte 0x80.
    QCOMPARE(w.form.currentMesh().materials[1].name, std::string("Caf\xe9 \x80"));
    QCOMPARE(w.list()->itemText(1), QStringLiteral("Caf\u00e9 \u20ac"));
}

void MaterialEditorTest::renameShowsInListAndInFlagsCaption() {
    LoadedWindow w;
    QVERIFY(w.load());
    const QString oldName = w.list()->itemText(0);
    type(w.box("txtName"), QStringLiteral("Renamed"));
    QString caption;
    // The script runs on the dialog when it is opened, and records its title before the dialog
    // goes.
    w.desktop.dialogScripts.push_back([&](QDialog& d) { caption = d.windowTitle(); });
    click(w.button("cmdShowFlags"));
    // The flags caption uses the name typed in the box, even before Apply.
    QCOMPARE(caption, QStringLiteral("  Material flags for: Renamed"));
    // The list keeps the stored name until Apply.
    QCOMPARE(w.list()->itemText(0), oldName);  // not applied yet
    click(w.button("cmdMatApply"));
    QCOMPARE(w.list()->itemText(0), QStringLiteral("Renamed"));
    // Renaming the list entry must not move the selection off row 0.
    QCOMPARE(w.list()->currentIndex(), 0);
    QCOMPARE(w.form.currentMesh().materials[0].name, std::string("Renamed"));
}

void MaterialEditorTest::flagsDialogClosedByItsCloseBoxStoresNothing() {
    LoadedWindow w;
    QVERIFY(w.load());
    qmc::Material& m = w.form.currentMesh().materials[0];
    // Leaving row 0 first lets the panel reload material 0, with the new flags, when it is chosen
    // again.
    chooseRow(w.list(), 1);
    m.flags = -8;  // the dialog shows another word as soon as it opens
    chooseRow(w.list(), 0);
    QCOMPARE(w.flagWord()->text(), QStringLiteral("-8"));
    // Opening on -8 already rewrites the value box, and the click changes it again. Closing by the
    // close box must drop both.
    w.desktop.dialogScripts.push_back([](QDialog& d) {
        click(find<QCheckBox>(&d, QStringLiteral("chkFlags0")));
        d.close();
    });
    click(w.button("cmdShowFlags"));
    // dialogsRun names each dialog the desktop ran, proving that the flags dialog opened once.
    QCOMPARE(w.desktop.dialogsRun, QStringList({"frmMatTypes"}));
    QCOMPARE(w.flagWord()->text(), QStringLiteral("-8"));
    QCOMPARE(w.form.currentMesh().materials[0].flags, -8);
}

void MaterialEditorTest::textNotReadWholeIsMarkedAndReported_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    // The stored column doubles as the text the tooltip promises after "Apply stores ".
    QTest::addColumn<QString>("stored");  // what the box shows after Apply
    QTest::addColumn<QString>("note");    // empty: not marked, nothing said

    QTest::newRow("whole number") << "txtSrcBlend"
                                  << "12"
                                  << "12"
                                  << "";
    QTest::newRow("sign") << "txtDstBlend"
                          << "-3"
                          << "-3"
                          << "";
    QTest::newRow("plus sign") << "txtDstBlend"
                               << "+3"
                               << "3"
                               << "";
    // Blanks anywhere are skipped, so " 1 2 " is read as 12 with nothing to report.
    QTest::newRow("blanks around and inside") << "txtSrcBlend"
                                              << " 1 2 "
                                              << "12"
                                              << "";
    QTest::newRow("exponent") << "txtPower"
                              << "1.5e2"
                              << "150"
                              << "";
    // 2.5 is consumed to its end, so rounding it is not a partial read and is not marked.
    QTest::newRow("rounded, but read whole") << "txtSrcBlend"
                                             << "2.5"
                                             << "2"
                                             << "";
    // The note names the field by its label, not by the box's object name, as in "Repeat U" for
    // uRepeat.
    QTest::newRow("abc") << "txtSrcBlend"
                         << "abc"
                         << "0"
                         << "srcBlend: 'abc' is not a number, stored 0";
    // The digits before the first character that cannot be read are stored, and the rest is
    // reported.
    QTest::newRow("12abc") << "txtSrcBlend"
                           << "12abc"
                           << "12"
                           << "srcBlend: '12abc' is not a number, stored 12";
    QTest::newRow("12.5p") << "txtPower"
                           << "12.5p"
                           << "12.5"
                           << "Power: '12.5p' is not a number, stored 12.5";
    QTest::newRow("sign alone") << "txtDstBlend"
                                << "-"
                                << "0"
                                << "dstBlend: '-' is not a number, stored 0";
    QTest::newRow("exponent without digits") << "uRepeat"
                                             << "2e"
                                             << "2"
                                             << "Repeat U: '2e' is not a number, stored 2";
    // An empty box or one of blanks alone gets its own wording, not "not a number".
    QTest::newRow("empty") << "vOffset"
                           << ""
                           << "0"
                           << "Offset V: the box is empty, stored 0";
    QTest::newRow("blanks only") << "uOffset"
                                 << "   "
                                 << "0"
                                 << "Offset U: the box is empty, stored 0";
}

void MaterialEditorTest::textNotReadWholeIsMarkedAndReported() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, note);

    LoadedWindow w;
    QVERIFY(w.load());
    QLineEdit* edited = w.box(box.toLatin1().constData());
    QVERIFY(edited);
    // The box's plain base colour and empty tooltip, to tell whether typing marked it.
    const QColor plain = edited->palette().color(QPalette::Base);
    QVERIFY(edited->toolTip().isEmpty());
    type(edited, typed);
    // Marked while the text is so, with what Apply would store.
    const bool marked = !note.isEmpty();
    // A box is marked by a changed base colour together with a tooltip, and only while its text
    // cannot be read whole.
    QCOMPARE(edited->palette().color(QPalette::Base) != plain, marked);
    QCOMPARE(!edited->toolTip().isEmpty(), marked);
    if (marked)
        QVERIFY2(edited->toolTip().endsWith(QStringLiteral("Apply stores ") + stored), qPrintable(edited->toolTip()));

    click(w.button("cmdMatApply"));
    // After Apply the box shows what was stored, and the mark goes away.
    QCOMPARE(edited->text(), stored);
    QCOMPARE(edited->palette().color(QPalette::Base), plain);
    QVERIFY(edited->toolTip().isEmpty());
    // Said in the debug box and the status bar, no message box.
    const QStringList debug = boxLines(find<QPlainTextEdit>(&w.form, QStringLiteral("Text1"))->toPlainText());
    const QString statusNote = find<ElidedLabel>(&w.form, QStringLiteral("lblStatusNote"))->fullText();
    if (marked) {
        QCOMPARE(debug.value(0), note);
        QCOMPARE(statusNote, note);
    } else {
        // Rows that are read whole must leave neither place saying "not a number".
        QVERIFY(!debug.join(QLatin1Char('\n')).contains(QStringLiteral("not a number")));
        QVERIFY(!statusNote.contains(QStringLiteral("not a number")));
    }
    QCOMPARE(w.desktop.messages.size(), 0);
    QCOMPARE(w.desktop.unexpected, QString());
}

void MaterialEditorTest::altAndALetterNeverTypesIntoABox_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");  // what the box holds afterwards

    // Each row gives a box, a key with modifiers, and what the box holds after the key is sent.
    QTest::newRow("Alt+Q in the name") << "txtName" << int(Qt::Key_Q) << int(Qt::AltModifier) << "Skin";
    QTest::newRow("Alt+Shift+Z in a number")
        << "txtPower" << int(Qt::Key_Z) << int(Qt::AltModifier | Qt::ShiftModifier) << "5";
    QTest::newRow("Alt+7 in a number") << "txtSrcBlend" << int(Qt::Key_7) << int(Qt::AltModifier) << "5";
    // A mnemonic takes its key before the box: "Apply" stores the 5.
    QTest::newRow("Alt+A presses Apply") << "txtPower" << int(Qt::Key_A) << int(Qt::AltModifier) << "5";
    // Without Alt the same letter types as usual.
    QTest::newRow("a plain letter types") << "txtName" << int(Qt::Key_Q) << int(Qt::NoModifier) << "Skinq";
    // AltGr is Ctrl+Alt on some keyboards, and types "@" and the like.
    QTest::newRow("Ctrl+Alt types") << "txtName" << int(Qt::Key_At) << int(Qt::ControlModifier | Qt::AltModifier)
                                    << "Skin@";
}

void MaterialEditorTest::altAndALetterNeverTypesIntoABox() {
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);

    LoadedWindow w;
    QVERIFY(w.load());
    // Shortcuts and mnemonics are matched only for the active window.
    QApplication::setActiveWindow(&w.form);
    QLineEdit* edited = w.box(box.toLatin1().constData());
    QVERIFY(edited);
    // The name box is filled with "Skin" and number boxes with "5", matching the text column.
    type(edited, box == QLatin1String("txtName") ? QStringLiteral("Skin") : QStringLiteral("5"));
    const auto mods = Qt::KeyboardModifiers(modifiers);
    // The text a keyboard would send, such as "q" for Key_Q and "7" for Key_7, so the box would
    // type it if no shortcut took the key.
    const QString typed = key == Qt::Key_At ? QStringLiteral("@") : QKeySequence(key).toString().toLower();
    // Through the window, where Qt looks for shortcuts first, with the text a
    // keyboard sends along.
    QTest::sendKeyEvent(QTest::Click, w.form.windowHandle(), Qt::Key(key), typed, mods);
    QCOMPARE(edited->text(), text);
    // The button is clicked once its press animation ends.
    if (key == Qt::Key_A) QTRY_COMPARE(w.form.currentMesh().materials[0].power, 5.0f);
    QCOMPARE(w.desktop.unexpected, QString());
}

void MaterialEditorTest::objWithoutMaterials() {
    // A second load replaces the mesh; with no materials nothing of the
    // first one's list is left to edit.
    LoadedWindow w;
    QVERIFY(w.load());
    // A triangle with no material lines, so the loaded mesh has no materials.
    QFile plain(w.dir.filePath(QStringLiteral("plain.obj")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    plain.close();
    // The next file the desktop is asked to choose is this one, so the Load button loads it.
    w.desktop.files << plain.fileName();
    click(w.button("cmdLoadObj"));
    QCOMPARE(w.form.currentMesh().numMaterials(), 0);
    QCOMPARE(w.list()->count(), 0);
    QVERIFY(!w.list()->isEnabled());
    // The property frame stays enabled even with no material to edit, so the buttons below can
    // still be clicked.
    QVERIFY(find<QWidget>(&w.form, QStringLiteral("frameMatProps"))->isEnabled());

    // A copy of the whole mesh, to check that Apply and Show Flags change nothing when there is no
    // material.
    const qmc::MeshRecord before = w.form.currentMesh();
    type(w.box("txtName"), QStringLiteral("orphan"));
    click(w.button("cmdMatApply"));
    click(w.button("cmdShowFlags"));
    QVERIFY(w.form.currentMesh() == before);
    // With no material the flags dialog is never opened.
    QCOMPARE(w.desktop.dialogsRun, QStringList());
    QCOMPARE(w.desktop.unexpected, QString());
}

namespace {

// Runs dialogs with their own modal loop, as the program does.
class ExecDesktop final : public Desktop {
public:
    // Scripted answers for file, message, question and colour requests, forwarded by the overrides
    // below.
    ScriptedDesktop answers;
    QString chooseFile(QWidget* owner, const QString& filter) override { return answers.chooseFile(owner, filter); }
    void showMessage(QWidget* owner, const QString& title, const QString& text, MessageIcon icon) override {
        answers.showMessage(owner, title, text, icon);
    }
    bool ask(QWidget* owner, const QString& title, const QString& question) override {
        return answers.ask(owner, title, question);
    }
    Unapplied askUnapplied(QWidget* owner, const QString& title, const QString& question) override {
        return answers.askUnapplied(owner, title, question);
    }
    std::optional<QColor> chooseColour(QWidget* owner, const QColor& initial, const QString& title) override {
        return answers.chooseColour(owner, initial, title);
    }
    // exec blocks in the dialog's own event loop until the dialog ends, unlike a scripted run.
    void runModal(QDialog& dialog) override { dialog.exec(); }
};

}  // namespace

void MaterialEditorTest::flagsDialogInARealModalLoop() {
    // Owns the fixture's files for the length of the test.
    QTemporaryDir dir;
    ExecDesktop desktop;
    desktop.answers.files << makeObjFixture(dir, QStringLiteral("obj"));
    Form1 form(desktop);
    form.show();
    click(find<QPushButton>(&form, QStringLiteral("cmdLoadObj")));
    QVERIFY(form.currentMesh().numMaterials() > 0);

    bool clicked = false;
    // A zero timer fires only once an event loop runs. That happens inside exec after cmdShowFlags
    // is clicked, so the lambda finds the flags dialog as the active modal widget.
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        for (int bit = 0; bit < qmc::kMaterialFlagCount; ++bit) {
            auto* box = find<QCheckBox>(dialog, QStringLiteral("chkFlags%1").arg(bit));
            // Clicks only the boxes whose state is wrong, leaving bit 4 alone ticked: 2^4 = 16.
            if (box->isChecked() != (bit == 4)) click(box);
        }
        click(find<QPushButton>(dialog, QStringLiteral("cmdApply")));
        clicked = true;
    });
    // Should "Apply" fail to end the modal loop, this ends it instead of hanging.
    QTimer safety;
    // A single-shot safety timer that closes whatever modal widget is still open after 5000 ms.
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, [] {
        if (QWidget* stuck = QApplication::activeModalWidget()) stuck->close();
    });
    safety.start(5000);
    // Returns only when exec does, after the lambda's Apply or the safety timer's close.
    click(find<QPushButton>(&form, QStringLiteral("cmdShowFlags")));
    // False here means the lambda found no modal dialog and never clicked anything.
    QVERIFY(clicked);
    QCOMPARE(find<QLabel>(&form, QStringLiteral("lblFlags"))->text(), QStringLiteral("16"));
    QCOMPARE(form.currentMesh().materials[0].flags, 16);
    // No modal widget may be left open once Apply has ended the loop.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// QTEST_MAIN makes the QApplication and runs every test slot of the class.
QTEST_MAIN(MaterialEditorTest)
#include "tst_material_editor.moc"
