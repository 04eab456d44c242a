// The File menu's "Recent Files": the last eight files opened or loaded on
// any tab, newest first, each once; kept for the next run; a file gone
// since is greyed out; choosing one opens it as a drop of it would.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <memory>

#include "form1.h"
#include "gui_test_support.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// Qt Test runs init() before each of the slots below, and runs each test slot once for every row
// its _data slot adds.
class RecentFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void listsTheLastFilesNewestFirst_data();
    void listsTheLastFilesNewestFirst();
    void keptForTheNextRun();
    void aFileGoneIsGreyedOut();
    void choosingOneOpensItOnTheTabItWasUsedOn_data();
    void choosingOneOpensItOnTheTabItWasUsedOn();

private:
    // The temporary folder that holds this test's settings. Each init() replaces it, which deletes
    // the previous folder along with what the previous test stored there.
    std::unique_ptr<QTemporaryDir> store_;
};

namespace {

// Ten OBJ files (with their libraries), ten binary and one text game mesh,
// and an OBJ file that cannot be loaded.
struct Files {
    // Index i - 1 holds the file numbered i, so obj[0] is "obj1" and wms[9] is "wms10". path() and
    // the tests that index f.obj and f.wms depend on this.
    QStringList obj, wms;
    QString ams, broken;

    // The numbered names obj1..obj10 and game1..game10 give the twenty copies distinct paths, so
    // the menu can tell them apart and drop the oldest.
    explicit Files(const QTemporaryDir& dir) {
        for (int i = 1; i <= 10; ++i) {
            obj << makeObjFixture(dir, QStringLiteral("obj%1").arg(i));
            wms << copyExample(dir, QStringLiteral("game%1").arg(i), QStringLiteral("character.wms"));
        }
        ams = copyExample(dir, QStringLiteral("source"), QStringLiteral("character.ams"));
        // broken.obj is made a folder, not a file: the path exists and ends in .obj, but loading
        // it as a mesh fails.
        broken = dir.filePath(QStringLiteral("broken.obj"));
        QDir(dir.path()).mkdir(QStringLiteral("broken.obj"));
    }
    // "obj3", "wms10", "ams", "broken".
    QString path(const QString& name) const {
        if (name == QLatin1String("ams")) return ams;
        if (name == QLatin1String("broken")) return broken;
        // The text after the three-letter prefix is the number, so "obj3" gives 3 and "wms10"
        // gives 10. An out-of-range number makes value() return an empty string instead of
        // crashing.
        const int n = name.mid(3).toInt();
        // Any prefix other than "obj" reads from the wms list.
        return (name.startsWith(QLatin1String("obj")) ? obj : wms).value(n - 1);
    }
};

// Adds to the shared MainWindow fixture the lookups for the Recent Files submenu and its eight
// fixed item slots.
struct Window : MainWindow {
    QMenu* menu() { return form.findChild<QMenu*>(QStringLiteral("mnuFileRecent")); }
    // The item slots are numbered from 1, matching the numbers itemText puts in front of each
    // path.
    QAction* item(int n) { return form.findChild<QAction*>(QStringLiteral("mnuFileRecent%1").arg(n)); }
    // The files the menu lists, in order, as it shows them when it opens.
    QStringList listed() {
        // The menu is popped up because opening it is what brings its items up to date;
        // aFileGoneIsGreyedOut relies on this. It is hidden again so the next step starts from a
        // closed menu.
        menu()->popup(QPoint());
        QStringList files;
        // Slots past the end of a short list are hidden actions, so only the files actually listed
        // are collected, top to bottom.
        for (int n = 1; n <= 8; ++n)
            if (item(n)->isVisible()) files << item(n)->text();
        menu()->hide();
        return files;
    }
    // "load obj3" on "Import Meshes", "browse wms2" on "Export Meshes",
    // "open ams" on "Edit Meshes"; a name "" is a cancelled dialog.
    void step(const Files& f, const QString& what) {
        // "load obj3" splits into verb "load" and name "obj3". "load " splits into "load" and an
        // empty name, which is how the data rows write a cancelled dialog.
        const QString verb = what.section(QLatin1Char(' '), 0, 0);
        const QString name = what.section(QLatin1Char(' '), 1);
        // Any verb other than "load" or "browse", such as "open", goes to the Edit Meshes tab.
        const int tab = verb == QLatin1String("load")     ? kImportTab
                        : verb == QLatin1String("browse") ? kExportTab
                                                          : kEditTab;
        const char* button = tab == kImportTab ? "cmdLoadObj" : tab == kExportTab ? "cmdBrowse" : "cmdBrowseEdit";
        // The tab is selected before its button is clicked, so each file is used on the tab named
        // by the verb.
        this->tab(tab);
        // An empty name passes a null path to choose(), the same as cancelling the file dialog.
        choose(button, name.isEmpty() ? QString() : f.path(name));
    }
};

// The menu's text for the n-th file.
QString itemText(int n, const QString& path) { return QStringLiteral("&%1 %2").arg(n).arg(path); }

}  // namespace

// Qt Test calls this before every test function, so no test sees a list left by another.
void RecentFilesTest::init() {
    // Every test starts as a first run.
    store_ = std::make_unique<QTemporaryDir>();
    // Native-format user settings go into the fresh temporary folder instead of the real per-user
    // store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store_->path());
    // QSettings objects built without names use the application name to pick their file, so this
    // fixes which file in the store they read and write.
    QCoreApplication::setApplicationName(QStringLiteral("quorvex-mesh-convertor"));
}

void RecentFilesTest::listsTheLastFilesNewestFirst_data() {
    // steps is run in order through Window::step; listed holds the names expected in the menu, top
    // to bottom.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("none yet") << QStringList() << QStringList();
    // Each use goes on top, so the last step ("open ams") comes first.
    QTest::newRow("one of each tab") << QStringList{"load obj1", "browse wms1", "open ams"}
                                     << QStringList{"ams", "wms1", "obj1"};
    QTest::newRow("opened again: moved to the top, once")
        << QStringList{"load obj1", "browse wms1", "load obj1"} << QStringList{"obj1", "wms1"};
    // wms1 is used on Export and then on Edit; it keeps one entry, and obj1, used last, goes above
    // it.
    QTest::newRow("the same file on two tabs is one")
        << QStringList{"browse wms1", "open wms1", "load obj1"} << QStringList{"obj1", "wms1"};
    QStringList ten;
    for (int i = 1; i <= 10; ++i) ten << QStringLiteral("browse wms%1").arg(i);
    // Ten browses leave only the last eight, wms3..wms10, with wms10 on top.
    QTest::newRow("ten: the last eight") << ten << QStringList{"wms10", "wms9", "wms8", "wms7",
                                                               "wms6",  "wms5", "wms4", "wms3"};
    // "load " and "open " have empty names, so both dialogs are cancelled.
    QTest::newRow("a cancelled dialog adds nothing")
        << QStringList{"load obj1", "load ", "open "} << QStringList{"obj1"};
    // broken is a folder, so its load fails and the list keeps only obj1.
    QTest::newRow("a load that failed adds nothing") << QStringList{"load obj1", "load broken"} << QStringList{"obj1"};
}

void RecentFilesTest::listsTheLastFilesNewestFirst() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, listed);
    // A new directory and window per row, with files made fresh for that row.
    QTemporaryDir dir;
    const Files f(dir);
    Window w;
    for (const QString& s : steps) w.step(f, s);
    QStringList expected;
    // Row "one of each tab" expects "&1 <ams path>", "&2 <wms1 path>", "&3 <obj1 path>".
    for (qsizetype i = 0; i < listed.size(); ++i) expected << itemText(int(i) + 1, f.path(listed[i]));
    QCOMPARE(w.listed(), expected);
    // The whole submenu is disabled exactly when it lists nothing.
    QCOMPARE(w.menu()->menuAction()->isEnabled(), !listed.isEmpty());
    // Every listed file still exists here, so every listed item must be enabled.
    for (int n = 1; n <= int(listed.size()); ++n) QVERIFY(w.item(n)->isEnabled());
}

void RecentFilesTest::keptForTheNextRun() {
    QTemporaryDir dir;
    const Files f(dir);
    QStringList listed;
    {
        Window w;
        for (const char* s : {"load obj1", "browse wms2", "open ams"}) w.step(f, QString::fromLatin1(s));
        listed = w.listed();
        QCOMPARE(listed.size(), 3);
    }
    // This window reads the same store init() set for this test.
    Window again;
    QCOMPARE(again.listed(), listed);
    // And the next file goes on top of them.
    again.step(f, QStringLiteral("browse wms3"));
    // wms3 goes on top and the three kept entries shift down one: ams, then wms2, then obj1.
    QCOMPARE(again.listed(),
             QStringList({itemText(1, f.wms[2]), itemText(2, f.ams), itemText(3, f.wms[1]), itemText(4, f.obj[0])}));
}

void RecentFilesTest::aFileGoneIsGreyedOut() {
    QTemporaryDir dir;
    const Files f(dir);
    Window w;
    // After these steps the menu order is ams, wms2, obj1, so wms2 (f.wms[1]) is item 2.
    for (const char* s : {"load obj1", "browse wms2", "open ams"}) w.step(f, QString::fromLatin1(s));
    QVERIFY(QFile::remove(f.wms[1]));
    // A missing file stays in the list; it is only disabled.
    QCOMPARE(w.listed().size(), 3);
    QVERIFY(w.item(1)->isEnabled());
    QVERIFY(!w.item(2)->isEnabled());
    QVERIFY(w.item(3)->isEnabled());
    // Back again, it is offered again.
    QVERIFY(QFile::copy(examplePath(QStringLiteral("character.wms")), f.wms[1]));
    // The returned list is not used. The call only reopens the menu so the items are rechecked
    // against the disk.
    w.listed();
    QVERIFY(w.item(2)->isEnabled());
}

void RecentFilesTest::choosingOneOpensItOnTheTabItWasUsedOn_data() {
    QTest::addColumn<QStringList>("steps");
    // The 1-based menu position of the entry to trigger.
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("tab");         // shown afterwards
    QTest::addColumn<QString>("opened");  // the file that tab then shows
    // The questions expected to be asked, with {obj1} and {obj2} standing for those files' paths;
    // yes is the single answer queued when there are any.
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("yes");

    QTest::newRow("an OBJ file: loaded on Import Meshes")
        << QStringList{"load obj1", "browse wms1", "load obj2"} << 3 << kImportTab << "obj1" << QStringList() << false;
    QTest::newRow("a binary game mesh: chosen on Export Meshes")
        << QStringList{"browse wms1", "load obj1"} << 2 << kExportTab << "wms1" << QStringList() << false;
    QTest::newRow("opened on Edit Meshes: opened there again")
        << QStringList{"open ams", "load obj1"} << 2 << kEditTab << "ams" << QStringList() << false;
    QTest::newRow("chosen on Export Meshes, then opened on Edit Meshes: the last tab")
        << QStringList{"browse ams", "open ams", "load obj1"} << 2 << kEditTab << "ams" << QStringList() << false;
    QTest::newRow("opened on Edit Meshes, then chosen on Export Meshes: the last tab")
        << QStringList{"open wms1", "browse wms1", "load obj1"} << 2 << kExportTab << "wms1" << QStringList() << false;
    QTest::newRow("over unsaved changes: asked first, No keeps them")
        << QStringList{"load obj1", "load obj2", "bones"} << 2 << kImportTab << "obj2"
        << QStringList{"The mesh loaded from {obj2} has changes that are not saved (imported bones). Load {obj1} "
                       "and drop them?"}
        << false;
    QTest::newRow("over unsaved changes: Yes loads it")
        << QStringList{"load obj1", "load obj2", "bones"} << 2 << kImportTab << "obj1"
        << QStringList{"The mesh loaded from {obj2} has changes that are not saved (imported bones). Load {obj1} "
                       "and drop them?"}
        << true;
}

void RecentFilesTest::choosingOneOpensItOnTheTabItWasUsedOn() {
    QFETCH(QStringList, steps);
    QFETCH(int, item);
    QFETCH(int, tab);
    QFETCH(QString, opened);
    QFETCH(QStringList, questions);
    QFETCH(bool, yes);

    QTemporaryDir dir;
    const Files f(dir);
    Window w;
    for (const QString& s : steps) {
        if (s == QLatin1String("bones")) {
            // f.ams is queued as the file the next file dialog returns, for the bones import.
            w.desktop.files << f.ams;
            click(find<QPushButton>(&w.form, QStringLiteral("cmdLoadBones")));
        } else {
            w.step(f, s);
        }
    }
    // The message box count before triggering, so the check at the end catches any box the trigger
    // adds.
    const int messages = int(w.desktop.messages.size());
    // An answer is queued only for rows that expect a question.
    if (!questions.isEmpty()) w.desktop.answers.push_back(yes);
    // The menu is opened once so the items are refreshed before item(item) is checked.
    w.listed();
    QVERIFY(w.item(item)->isEnabled());
    w.item(item)->trigger();

    // Placeholders become real paths: {obj1} becomes f.obj[0] and {obj2} becomes f.obj[1].
    for (QString& q : questions)
        q.replace(QLatin1String("{obj1}"), f.obj[0]).replace(QLatin1String("{obj2}"), f.obj[1]);
    QCOMPARE(w.desktop.questions, questions);
    // The tab the trigger leaves selected.
    QCOMPARE(find<QTabWidget>(&w.form, QStringLiteral("SSTab1"))->currentIndex(), tab);
    // Each tab shows its file in a different widget: a label on Import and line edits on Edit and
    // Export.
    const QString shownPath = tab == kImportTab ? w.get<QLabel>("lblFilename")->text()
                              : tab == kEditTab ? w.get<QLineEdit>("txtInputFileEdit")->text()
                                                : w.get<QLineEdit>("txtInputFile")->text();
    QCOMPARE(shownPath, f.path(opened));
    // Loaded anew only when it was loaded: it comes first in the list then.
    QCOMPARE(w.listed().value(0), itemText(1, f.path(questions.isEmpty() || yes ? opened : QStringLiteral("obj2"))));
    // Triggering an item adds no message box.
    QCOMPARE(int(w.desktop.messages.size()), messages);
    QCOMPARE(w.desktop.unexpected, QString());
}

QTEST_MAIN(RecentFilesTest)
#include "tst_recent_files.moc"
