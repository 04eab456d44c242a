// The windows from the keyboard: Enter applies in the scaling and flags
// dialogs; the buttons and tabs have mnemonics that leave their captions as
// they read, no two alike on what is on the screen at once (the menu's
// included), and Alt with the letter presses the button or selects the tab;
// Ctrl+O, Ctrl+S and Ctrl+Q work on the selected tab.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <functional>
#include <memory>

#include "form1.h"
#include "form2.h"
#include "frm_bones.h"
#include "frm_mat_types.h"
#include "gui_test_support.h"
#include "model/mesh_record.h"
#include "stored_settings.h"
#include "support/recording_feedback.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// What a row puts on the screen: the window, and the tab it shows.
using Screen = std::function<QWidget*(ScriptedDesktop&)>;
// Registering the type lets Screen be a data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Screen)

class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each row of each test, so every row gets its own settings store and its own
    // folder of files.
    void init();
    void cleanup();
    void enterAppliesTheScalingDialog_data();
    void enterAppliesTheScalingDialog();
    void enterAppliesTheFlagsDialog_data();
    void enterAppliesTheFlagsDialog();
    void buttonsHaveMnemonicsNoTwoAlike_data();
    void buttonsHaveMnemonicsNoTwoAlike();
    void altAndTheLetterPressesTheButton_data();
    void altAndTheLetterPressesTheButton();
    void keysOfTheMainWindow_data();
    void keysOfTheMainWindow();

private:
    // Replaced in each init; the assignment destroys the previous temporary folder with its
    // settings.
    std::unique_ptr<QTemporaryDir> store_;
    // What the screens of a row made, kept until the row ends.
    std::unique_ptr<Form1> form_;
    std::unique_ptr<QWidget> dialog_;
    std::unique_ptr<QTemporaryDir> dir_;
    // Kept as members so what the lambdas pass to frmBones and frmMatTypes outlasts the lambda
    // call and stays alive until cleanup.
    qmc::MeshRecord mesh_;
    qmc::test::RecordingFeedback feedback_;
};

namespace {

// The letter after a single "&", or none.
QChar mnemonic(const QString& caption) {
    // Stopping at size - 1 means a trailing "&" yields no letter; "&&" is a literal ampersand and
    // the extra ++i skips its second "&". Examples: "Fla&gs..." gives 'g', "Sa&ve" gives 'v',
    // "A&&B" gives none. Lowercasing makes "&B" and "&b" count as the same letter.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&')) continue;
        if (caption.at(i + 1) != QLatin1Char('&')) return caption.at(i + 1).toLower();
        ++i;
    }
    return {};
}

}  // namespace

void KeyboardTest::init() {
    // Every test starts as a first run, so that what one applies is read anew.
    store_ = std::make_unique<QTemporaryDir>();
    // Points the user-scope native settings at the fresh folder, so scales or folders stored by an
    // earlier test are not read back.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store_->path());
    // QSettings names its default store after the application name, so the program and the checks
    // here read and write the same store.
    QCoreApplication::setApplicationName(QStringLiteral("quorvex-mesh-convertor"));
    dir_ = std::make_unique<QTemporaryDir>();
}

// Destroys the windows a row built; the dialog goes first, then the main window.
void KeyboardTest::cleanup() {
    dialog_.reset();
    form_.reset();
}

void KeyboardTest::enterAppliesTheScalingDialog_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::newRow("Return in the upper box") << "txtScaleToObj" << int(Qt::Key_Return);
    QTest::newRow("Enter of the keypad in the lower box") << "txtScaleFromObj" << int(Qt::Key_Enter);
}

// The scaling dialog is opened from its menu action; typing 250 and pressing the row's key must
// both hide the dialog and store "250" under the setting that belongs to the box.
void KeyboardTest::enterAppliesTheScalingDialog() {
    QFETCH(QString, box);
    QFETCH(int, key);
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    form.findChild<QAction*>(QStringLiteral("mnuFileScale"))->trigger();
    Form2& dialog = form.scalingOptions();
    QLineEdit* typed = find<QLineEdit>(&dialog, box);
    QVERIFY(typed);
    type(typed, QStringLiteral("250"));
    QTest::keyClick(typed, Qt::Key(key));
    QVERIFY(!dialog.isVisible());
    // Maps the row's box to its settings key: the upper box to the scale to OBJ, the lower box to
    // the scale from OBJ.
    const char* stored =
        box == QLatin1String("txtScaleToObj") ? qmc::settings::kScaleToObj : qmc::settings::kScaleFromObj;
    QCOMPARE(QString::fromStdString(qmc::settings::readScale(stored)), QStringLiteral("250"));
}

void KeyboardTest::enterAppliesTheFlagsDialog_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter);
}

// The dialog script runs while the flags dialog is open, so hiddenByTheKey is recorded right after
// the key and before the dialog returns.
void KeyboardTest::enterAppliesTheFlagsDialog() {
    QFETCH(int, key);
    ScriptedDesktop desktop;
    desktop.files << makeObjFixture(*dir_, QStringLiteral("obj"));
    Form1 form(desktop);
    form.show();
    click(find<QPushButton>(&form, QStringLiteral("cmdLoadObj")));
    QVERIFY(form.currentMesh().numMaterials() > 0);
    const int32_t before = form.currentMesh().materials[0].flags;
    bool hiddenByTheKey = false;
    desktop.dialogScripts.push_back([&](QDialog& flags) {
        auto* box = find<QCheckBox>(&flags, QStringLiteral("chkFlags4"));
        click(box);
        QTest::keyClick(box, Qt::Key(key));
        hiddenByTheKey = !flags.isVisible();
    });
    click(find<QPushButton>(&form, QStringLiteral("cmdShowFlags")));
    QVERIFY(hiddenByTheKey);
    // chkFlags4 toggles bit 4, which is worth 16; XOR makes the check hold whether that bit was
    // set before or not, e.g. 5 becomes 21 and 21 becomes 5.
    QCOMPARE(form.currentMesh().materials[0].flags, before ^ 16);
    QCOMPARE(find<QLabel>(&form, QStringLiteral("lblFlags"))->text(), QString::number(before ^ 16));
    QCOMPARE(desktop.unexpected, QString());
}

namespace {

// The main window with a mesh on every tab, so that every button is
// enabled, showing tab.
Screen mainWindowOn(int tab, std::unique_ptr<Form1>& form, const std::unique_ptr<QTemporaryDir>& folder) {
    // The folder is captured as a reference to the unique_ptr and only dereferenced when the
    // lambda runs: data functions run before init replaces dir_, so taking the folder itself here
    // would keep the wrong one.
    return [tab, &form, &folder](ScriptedDesktop& desktop) -> QWidget* {
        const QTemporaryDir& dir = *folder;
        form = std::make_unique<Form1>(desktop);
        form->show();
        QTabWidget* tabs = find<QTabWidget>(form.get(), QStringLiteral("SSTab1"));
        const QString ams = copyExample(dir, QStringLiteral("game"), QStringLiteral("character.ams"));
        // Queued files are consumed in the order of the clicks that ask for them: the OBJ for Load
        // OBJ File and the .ams for Import Bones, then below the .wms for the Export tab's browse
        // and the .ams for the Edit tab's browse.
        desktop.files << makeObjFixture(dir, QStringLiteral("obj")) << ams;
        clickTab(tabs, 1);
        click(find<QPushButton>(form.get(), QStringLiteral("cmdLoadObj")));
        click(find<QPushButton>(form.get(), QStringLiteral("cmdLoadBones")));
        desktop.files << copyExample(dir, QStringLiteral("export"), QStringLiteral("character.wms")) << ams;
        clickTab(tabs, 0);
        click(find<QPushButton>(form.get(), QStringLiteral("cmdBrowse")));
        clickTab(tabs, 2);
        click(find<QPushButton>(form.get(), QStringLiteral("cmdBrowseEdit")));
        clickTab(tabs, tab);
        // Messages from loading are dropped, so a row sees only what its own keys produce.
        desktop.messages.clear();
        return form.get();
    };
}

// Two bones, each with one entry of full weight, and two position vertices.
qmc::MeshRecord withBones() {
    qmc::MeshRecord m;
    m.boneNames = {"Root", "Arm"};
    m.boneWeights = {{{0, 1.0f}}, {{1, 1.0f}}};
    m.positionVertices.resize(2);
    return m;
}

}  // namespace

void KeyboardTest::buttonsHaveMnemonicsNoTwoAlike_data() {
    QTest::addColumn<Screen>("screen");
    // objectName=caption of every button this screen must show so.
    QTest::addColumn<QStringList>("captions");

    // The material panel's buttons, expected on both the Import and the Edit tab.
    const QStringList panel{"cmdShowFlags=Fla&gs...", "cmdMatApply=&Apply", "cmdAmbient=A&mbient",
                            "cmdDiffuse=&Diffuse", "cmdSpecular=&Specular"};
    // Each row stores a factory, not a window; it runs only when the test function calls it.
    QTest::newRow("Export Meshes") << mainWindowOn(0, form_, dir_)
                                   << QStringList{"cmdBrowse=&browse", "cmdConvertObj=Convert to &OBJ",
                                                  "cmdConvertGltf=Convert to &glTF", "cmdConvertMS=Convert to &AMS"};
    QTest::newRow("Import Meshes") << mainWindowOn(1, form_, dir_)
                                   << QStringList{"cmdLoadObj=&Load OBJ File", "cmdLoadBones=Import &Bones",
                                                  "cmdEditBones=&Edit Bones", "cmdSaveToAMS=&Convert",
                                                  "cmdImportRadiosity=Import &Radiosity"} +
                                          panel;
    QTest::newRow("Edit Meshes") << mainWindowOn(2, form_, dir_)
                                 << QStringList{"cmdBrowseEdit=&browse", "cmdEditBonesEdit=&Edit Bones",
                                                "cmdSaveEdit=Sa&ve"} +
                                        panel;
    QTest::newRow("scaling options") << Screen([this](ScriptedDesktop&) -> QWidget* {
        dialog_ = std::make_unique<Form2>();
        return dialog_.get();
    }) << QStringList{"Command1=&Apply"};
    QTest::newRow("material flags") << Screen([this](ScriptedDesktop&) -> QWidget* {
        dialog_ = std::make_unique<frmMatTypes>(feedback_);
        return dialog_.get();
    }) << QStringList{"cmdApply=&Apply"};
    // "A&pply" takes 'p' here because "&add" already takes 'a' on the same screen.
    QTest::newRow("bone names") << Screen([this](ScriptedDesktop& desktop) -> QWidget* {
        mesh_ = withBones();
        dialog_ = std::make_unique<frmBones>(mesh_, feedback_, desktop);
        return dialog_.get();
    }) << QStringList{"cmdAdd=&add", "cmdDelete=&del", "cmdApply=A&pply"};
    QTest::newRow("bone weights") << Screen([this](ScriptedDesktop& desktop) -> QWidget* {
        mesh_ = withBones();
        dialog_ = std::make_unique<frmBones>(mesh_, feedback_, desktop);
        dialog_->show();
        clickTab(find<QTabWidget>(dialog_.get(), QStringLiteral("SSTab1")), 1);
        return dialog_.get();
    }) << QStringList{"cmdAddEntry=&add", "cmdDelEntry=&del", "cmdApplyWeight=A&pply"};
}

// First each listed button must exist, be visible and carry exactly the given caption; then every
// mnemonic that Alt can reach on this screen is collected, and any letter seen twice is reported
// as a pair.
void KeyboardTest::buttonsHaveMnemonicsNoTwoAlike() {
    QFETCH(Screen, screen);
    QFETCH(QStringList, captions);
    ScriptedDesktop desktop;
    QWidget* window = screen(desktop);
    window->show();
    QCoreApplication::processEvents();

    for (const QString& expected : captions) {
        const QString name = expected.section(QLatin1Char('='), 0, 0);
        const auto* b = find<QPushButton>(window, name);
        QVERIFY2(b, qPrintable(name));
        QVERIFY2(b->isVisible(), qPrintable(name));
        QCOMPARE(b->text(), expected.section(QLatin1Char('='), 1));
    }
    // Whatever Alt and a letter can reach, buttons and menus: each letter once.
    QHash<QChar, QString> taken;
    QStringList clashes;
    const auto take = [&](const QString& caption) {
        const QChar letter = mnemonic(caption);
        if (letter.isNull()) return;
        if (taken.contains(letter)) clashes << taken.value(letter) + QStringLiteral(" and ") + caption;
        taken.insert(letter, caption);
    };
    // Only visible buttons of this very window count: a button on a hidden tab cannot be pressed,
    // which lets cmdBrowse and cmdBrowseEdit both use "&browse".
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->window() == window && b->isVisible()) take(b->text());
    for (const QTabBar* bar : window->findChildren<QTabBar*>())
        if (bar->window() == window && bar->isVisible())
            for (int i = 0; i < bar->count(); ++i) take(bar->tabText(i));
    // Menu titles count only for a main window; dialogs have no menu bar.
    if (auto* main = qobject_cast<QMainWindow*>(window))
        for (const QAction* menu : main->menuBar()->actions()) take(menu->text());
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));
    QCOMPARE(desktop.unexpected, QString());
}

void KeyboardTest::altAndTheLetterPressesTheButton_data() {
    QTest::addColumn<Screen>("screen");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    // A button with the same letter that is not on the screen, or none.
    QTest::addColumn<QString>("notPressed");

    // Both browse buttons use 'b', each on its own tab; only the one on the shown tab may be
    // pressed.
    QTest::newRow("Export Meshes, Alt+B") << mainWindowOn(0, form_, dir_) << int(Qt::Key_B) << "cmdBrowse"
                                          << "cmdBrowseEdit";
    QTest::newRow("Import Meshes, Alt+R") << mainWindowOn(1, form_, dir_) << int(Qt::Key_R) << "cmdImportRadiosity"
                                          << "";
    QTest::newRow("Import Meshes, Alt+E") << mainWindowOn(1, form_, dir_) << int(Qt::Key_E) << "cmdEditBones"
                                          << "cmdEditBonesEdit";
    // "Convert to &AMS" also uses 'a' but sits on the Export tab, which is hidden here.
    QTest::newRow("Import Meshes, Alt+A: the panel's Apply")
        << mainWindowOn(1, form_, dir_) << int(Qt::Key_A) << "cmdMatApply"
        << "cmdConvertMS";
    QTest::newRow("Edit Meshes, Alt+B: its own browse")
        << mainWindowOn(2, form_, dir_) << int(Qt::Key_B) << "cmdBrowseEdit"
        << "cmdBrowse";
    QTest::newRow("Edit Meshes, Alt+V") << mainWindowOn(2, form_, dir_) << int(Qt::Key_V) << "cmdSaveEdit"
                                        << "";
    // cmdAddEntry is also "&add" but lies on the weights tab, which is not shown.
    QTest::newRow("bone names, Alt+A") << Screen([this](ScriptedDesktop& desktop) -> QWidget* {
        mesh_ = withBones();
        dialog_ = std::make_unique<frmBones>(mesh_, feedback_, desktop);
        return dialog_.get();
    }) << int(Qt::Key_A) << "cmdAdd"
                                       << "cmdAddEntry";
    QTest::newRow("scaling options, Alt+A") << Screen([this](ScriptedDesktop&) -> QWidget* {
        dialog_ = std::make_unique<Form2>();
        return dialog_.get();
    }) << int(Qt::Key_A) << "Command1"
                                            << "";
}

void KeyboardTest::altAndTheLetterPressesTheButton() {
    QFETCH(Screen, screen);
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(QString, notPressed);
    ScriptedDesktop desktop;
    QWidget* window = screen(desktop);
    window->show();
    // The key goes through the window system, so the window has to be active and its showing
    // processed before Qt looks for a shortcut in it.
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    QPushButton* target = find<QPushButton>(window, button);
    QVERIFY(target && target->isEnabled());
    QSignalSpy presses(target, &QAbstractButton::pressed);
    QPushButton* other = notPressed.isEmpty() ? nullptr : find<QPushButton>(window, notPressed);
    QVERIFY(notPressed.isEmpty() || other);
    // With no other button the spy watches the target again only to have a valid object; its count
    // is not checked then.
    QSignalSpy otherPresses(other ? other : target, &QAbstractButton::pressed);
    // Through the window system, as a key comes from the keyboard, which is
    // where Qt looks for shortcuts and mnemonics. The button is pressed at
    // once and clicked when its animation ends, 100 ms later: on a slow or
    // busy machine that can be before the next line, so only the press is
    // asked for, not that the button is still down.
    QTest::keyClick(window->windowHandle(), Qt::Key(key), Qt::AltModifier);
    QCOMPARE(presses.count(), 1);
    if (other) QCOMPARE(otherPresses.count(), 0);
    QCOMPARE(desktop.unexpected, QString());
}

void KeyboardTest::keysOfTheMainWindow_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The button the keys press, or none.
    QTest::addColumn<QString>("pressed");
    // The tab selected afterwards; -1: the window closed.
    QTest::addColumn<int>("tabAfter");
    // Modifiers are kept as int in the data and turned back into Qt::KeyboardModifiers in the
    // test.
    const int ctrl = int(Qt::ControlModifier);
    const int alt = int(Qt::AltModifier);
    QTest::newRow("Ctrl+O on Export Meshes: browse") << 0 << int(Qt::Key_O) << ctrl << "cmdBrowse" << 0;
    QTest::newRow("Ctrl+O on Import Meshes: Load OBJ File") << 1 << int(Qt::Key_O) << ctrl << "cmdLoadObj" << 1;
    QTest::newRow("Ctrl+O on Edit Meshes: its browse") << 2 << int(Qt::Key_O) << ctrl << "cmdBrowseEdit" << 2;
    QTest::newRow("Ctrl+S on Edit Meshes: Save") << 2 << int(Qt::Key_S) << ctrl << "cmdSaveEdit" << 2;
    QTest::newRow("Ctrl+S on Import Meshes: nothing") << 1 << int(Qt::Key_S) << ctrl << "" << 1;
    QTest::newRow("Ctrl+S on Export Meshes: nothing") << 0 << int(Qt::Key_S) << ctrl << "" << 0;
    // These three select tabs through their own mnemonics, pressing no button.
    QTest::newRow("Alt+X: Export Meshes") << 2 << int(Qt::Key_X) << alt << "" << 0;
    QTest::newRow("Alt+I: Import Meshes") << 0 << int(Qt::Key_I) << alt << "" << 1;
    QTest::newRow("Alt+T: Edit Meshes") << 1 << int(Qt::Key_T) << alt << "" << 2;
    // Bones were imported on the Import tab, so quitting asks first; the answer queued below is
    // Yes.
    QTest::newRow("Ctrl+Q: quits, asking about the imported bones") << 1 << int(Qt::Key_Q) << ctrl << "" << -1;
}

void KeyboardTest::keysOfTheMainWindow() {
    QFETCH(int, tab);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, pressed);
    QFETCH(int, tabAfter);
    ScriptedDesktop desktop;
    QWidget* window = mainWindowOn(tab, form_, dir_)(desktop);
    QApplication::setActiveWindow(window);
    QCoreApplication::processEvents();
    // A file dialog is cancelled, "Save" is not let replace the file, the
    // question on quitting answered "Yes".
    desktop.files << QString();
    desktop.answers = {tabAfter >= 0 ? false : true};
    // QSignalSpy cannot be copied, so each spy sits behind a shared_ptr in the list.
    QList<std::pair<QString, std::shared_ptr<QSignalSpy>>> clicks;
    // cmdSaveToAMS is watched too, so Ctrl+S on the Import tab must not set off its Convert.
    for (const char* name : {"cmdBrowse", "cmdLoadObj", "cmdBrowseEdit", "cmdSaveEdit", "cmdSaveToAMS"}) {
        auto* b = find<QPushButton>(window, QString::fromLatin1(name));
        QVERIFY2(b, name);
        clicks.append({QString::fromLatin1(name), std::make_shared<QSignalSpy>(b, &QAbstractButton::clicked)});
    }

    QTest::keyClick(window->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QStringList clicked;
    for (const auto& [name, spy] : clicks)
        if (spy->count() > 0) clicked << name;
    // Either exactly the expected button was clicked, or none of the five.
    QCOMPARE(clicked, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    if (tabAfter < 0) {
        // A closed window must have asked exactly one question, the one on quitting.
        QVERIFY(!window->isVisible());
        QCOMPARE(desktop.questions.size(), 1);
    } else {
        QVERIFY(window->isVisible());
        QCOMPARE(find<QTabWidget>(window, QStringLiteral("SSTab1"))->currentIndex(), tabAfter);
    }
}

QTEST_MAIN(KeyboardTest)
#include "tst_keyboard.moc"
