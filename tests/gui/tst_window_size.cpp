// The windows at any font size and scale: made as small as they go, every
// caption is still whole (each control at least its size hint, each tab at
// least its own); the main window gives the space it gains to the preview
// and the lower area; its size, place and dividers come back in the next
// run. ctest runs this suite once more under QT_SCALE_FACTOR=1.5.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <functional>
#include <memory>

#include "form1.h"
#include "form2.h"
#include "frm_bones.h"
#include "frm_mat_types.h"
#include "gui_test_support.h"
#include "model/feedback.h"
#include "model/mesh_record.h"

using namespace qmc::gui;
using namespace qmc::gui::test;

// The store a run started by aRunAtAnotherScaleKeepsThem() shares with it.
constexpr const char* kSharedStore = "QMC_TEST_SHARED_STORE";

// Opens one window of a table row, made for the row's font.
using Opener = std::function<std::unique_ptr<QWidget>(ScriptedDesktop&, qmc::MeshRecord&, qmc::Feedback&)>;
Q_DECLARE_METATYPE(Opener)

class WindowSizeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        isolateSettings();
        // A run of oneRunAtTheScaleGiven() shares the store of the run that
        // started it.
        if (const QString store = qEnvironmentVariable(kSharedStore); !store.isEmpty())
            QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store);
    }
    void cleanup() { QApplication::setFont(defaultFont_); }
    void everyCaptionIsWholeAtTheSmallestSize_data();
    void everyCaptionIsWholeAtTheSmallestSize();
    void thePreviewTakesTheSpaceThatGrows();
    void sizePlaceAndDividersAreRemembered();
    void aRunAtAnotherScaleKeepsThem();
    void oneRunAtTheScaleGiven();

private:
    const QFont defaultFont_ = QApplication::font();
};

namespace {

QString describe(const QWidget* w, const QSize& has, const QSize& needs) {
    QString name = w->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) name += QStringLiteral(" \"") + b->text() + '"';
    if (const auto* l = qobject_cast<const QLabel*>(w)) name += QStringLiteral(" \"") + l->text() + '"';
    return QStringLiteral("%1 %2 is %3x%4, needs %5x%6")
        .arg(QString::fromLatin1(w->metaObject()->className()), name)
        .arg(has.width())
        .arg(has.height())
        .arg(needs.width())
        .arg(needs.height());
}

// The visible controls of window whose caption does not fit them.
QStringList cutCaptions(const QWidget* window) {
    QStringList cut;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisible()) continue;
        const QSize has = w->size();
        QSize needs;
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            // A label that wraps is whole when it is high enough for its lines.
            needs = label->wordWrap() ? QSize(0, label->heightForWidth(has.width())) : label->sizeHint();
        } else if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)) {
            needs = w->sizeHint();
        } else if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
            if (group->title().isEmpty()) continue;
            needs = group->minimumSizeHint();
        } else if (const auto* bar = qobject_cast<const QTabBar*>(w)) {
            // The bar's hint is its tabs' hints side by side; the last tab
            // must end inside the bar.
            if (bar->count() > 0 && bar->tabRect(bar->count() - 1).right() >= bar->width())
                cut << QStringLiteral("tab \"%1\" beyond the bar").arg(bar->tabText(bar->count() - 1));
            needs = QSize(bar->sizeHint().width(), 0);
        } else {
            continue;
        }
        if (has.width() < needs.width() || has.height() < needs.height()) cut << describe(w, has, needs);
    }
    return cut;
}

// A mesh with bones and weights for the bone editor, and materials.
qmc::MeshRecord characterLike() {
    qmc::MeshRecord m;
    m.boneNames = {"Root", "Left Forearm Twist", "Head"};
    for (int i = 0; i < 40; ++i) m.boneWeights.addList({{i % 3, 1.0f}});
    m.positionVertices.resize(m.boneWeights.size());
    return m;
}

// The main window on one tab, with the example character opened on "Edit Meshes".
Opener mainWindowOn(int tab) {
    return [tab](ScriptedDesktop& desktop, qmc::MeshRecord&, qmc::Feedback&) -> std::unique_ptr<QWidget> {
        auto form = std::make_unique<Form1>(desktop);
        form->show();
        QTabWidget* tabs = find<QTabWidget>(form.get(), QStringLiteral("SSTab1"));
        clickTab(tabs, 2);
        desktop.files << examplePath(QStringLiteral("character.wms"));
        click(find<QPushButton>(form.get(), QStringLiteral("cmdBrowseEdit")));
        clickTab(tabs, tab);
        return form;
    };
}

// The scale this run draws at.
double form1Scale() { return qApp->devicePixelRatio(); }

}  // namespace

void WindowSizeTest::everyCaptionIsWholeAtTheSmallestSize_data() {
    QTest::addColumn<int>("points");  // of the program's font; 0 leaves it
    QTest::addColumn<Opener>("open");

    const QList<QPair<QString, Opener>> windows = {
        {"main window, Export Meshes", mainWindowOn(0)},
        {"main window, Import Meshes", mainWindowOn(1)},
        {"main window, Edit Meshes", mainWindowOn(2)},
        {"scaling options",
         [](ScriptedDesktop&, qmc::MeshRecord&, qmc::Feedback&) -> std::unique_ptr<QWidget> {
             return std::make_unique<Form2>();
         }},
        {"bone editor, names",
         [](ScriptedDesktop& desktop, qmc::MeshRecord& mesh, qmc::Feedback& feedback) -> std::unique_ptr<QWidget> {
             return std::make_unique<frmBones>(mesh, feedback, desktop);
         }},
        {"bone editor, weights",
         [](ScriptedDesktop& desktop, qmc::MeshRecord& mesh, qmc::Feedback& feedback) -> std::unique_ptr<QWidget> {
             auto editor = std::make_unique<frmBones>(mesh, feedback, desktop);
             editor->show();
             clickTab(find<QTabWidget>(editor.get(), QStringLiteral("SSTab1")), 1);
             return editor;
         }},
        {"material flags",
         [](ScriptedDesktop&, qmc::MeshRecord&, qmc::Feedback& feedback) -> std::unique_ptr<QWidget> {
             return std::make_unique<frmMatTypes>(feedback);
         }},
    };
    for (const int points : {0, 18})
        for (const auto& [name, open] : windows)
            QTest::addRow("%s, %s", points ? "18 pt" : "default font", qPrintable(name)) << points << open;
}

void WindowSizeTest::everyCaptionIsWholeAtTheSmallestSize() {
    QFETCH(int, points);
    QFETCH(Opener, open);
    if (points > 0) {
        QFont font = defaultFont_;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ScriptedDesktop desktop;
    qmc::MeshRecord mesh = characterLike();
    qmc::SilentFeedback feedback;
    const std::unique_ptr<QWidget> window = open(desktop, mesh, feedback);
    window->show();
    // As small as its minimum lets it be, once what was shown last is laid out.
    QCoreApplication::processEvents();
    window->resize(1, 1);
    QCoreApplication::processEvents();
    QVERIFY(window->width() > 1 && window->height() > 1);
    const QStringList cut = cutCaptions(window.get());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QCOMPARE(desktop.unexpected, QString());
}

void WindowSizeTest::thePreviewTakesTheSpaceThatGrows() {
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    QMC_FIND(QWidget, preview, &form, "previewPanel");
    QMC_FIND(QWidget, tabs, &form, "SSTab1");
    QMC_FIND(QWidget, lower, &form, "lowerArea");
    form.resize(form.minimumSize());
    QCoreApplication::processEvents();
    const QSize previewBefore = preview->size(), tabsBefore = tabs->size(), lowerBefore = lower->size();

    form.resize(form.size() + QSize(300, 200));
    QCoreApplication::processEvents();
    QCOMPARE(preview->width(), previewBefore.width() + 300);
    QCOMPARE(preview->height(), previewBefore.height() + 200);
    QCOMPARE(tabs->size(), tabsBefore);
    QCOMPARE(lower->width(), lowerBefore.width());
    QCOMPARE(lower->height(), lowerBefore.height() + 200);
}

void WindowSizeTest::sizePlaceAndDividersAreRemembered() {
    ScriptedDesktop desktop;
    QRect geometry;
    QList<int> mainSizes, leftSizes;
    {
        Form1 form(desktop);
        form.show();
        form.setGeometry(QRect(QPoint(40, 30), form.minimumSize() + QSize(250, 150)));
        QCoreApplication::processEvents();
        // The user drags the divider beside the preview 60 pixels to the right.
        QMC_FIND(QSplitter, main, &form, "splitMain");
        QMC_FIND(QSplitter, left, &form, "splitLeft");
        const int leftWidth = main->sizes().at(0);
        QSplitterHandle* handle = main->handle(1);
        const QPoint grip = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QMouseEvent drag(QEvent::MouseMove, grip + QPoint(60, 0), handle->mapToGlobal(grip + QPoint(60, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &drag);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(60, 0));
        mainSizes = main->sizes();
        QCOMPARE(mainSizes.at(0), leftWidth + 60);
        leftSizes = left->sizes();
        geometry = form.geometry();
        QVERIFY(form.close());
    }
    Form1 again(desktop);
    again.show();
    QCoreApplication::processEvents();
    QCOMPARE(again.geometry(), geometry);
    QCOMPARE(again.findChild<QSplitter*>(QStringLiteral("splitMain"))->sizes(), mainSizes);
    QCOMPARE(again.findChild<QSplitter*>(QStringLiteral("splitLeft"))->sizes(), leftSizes);
    QCOMPARE(desktop.unexpected, QString());
}

// The same user runs the program at another scale (another screen, or
// QT_SCALE_FACTOR), where the window, in that scale's pixels, may not fit:
// the next run at the usual scale finds its window as it left it.
void WindowSizeTest::aRunAtAnotherScaleKeepsThem() {
    QTemporaryDir store;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    ScriptedDesktop desktop;
    QRect geometry;
    QList<int> mainSizes;
    {
        Form1 form(desktop);
        form.show();
        form.setGeometry(QRect(QPoint(40, 30), form.minimumSize() + QSize(250, 150)));
        QCoreApplication::processEvents();
        geometry = form.geometry();
        mainSizes = form.findChild<QSplitter*>(QStringLiteral("splitMain"))->sizes();
        QVERIFY(form.close());
    }
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"),
                       form1Scale() == 1.0 ? QStringLiteral("2.5") : QStringLiteral("1"));
    environment.insert(QString::fromLatin1(kSharedStore), store.path());
    other.setProcessEnvironment(environment);
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("oneRunAtTheScaleGiven")});
    QVERIFY(other.waitForFinished(60000));
    QVERIFY2(other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0, other.readAll().constData());

    Form1 again(desktop);
    again.show();
    QCoreApplication::processEvents();
    QCOMPARE(again.geometry(), geometry);
    QCOMPARE(again.findChild<QSplitter*>(QStringLiteral("splitMain"))->sizes(), mainSizes);
    QVERIFY(again.close());
    isolateSettings();
    QCOMPARE(desktop.unexpected, QString());
}

// The run at the other scale: opens the window and closes it, as a user
// who looks and leaves.
void WindowSizeTest::oneRunAtTheScaleGiven() {
    if (qEnvironmentVariableIsEmpty(kSharedStore)) QSKIP("run by aRunAtAnotherScaleKeepsThem");
    ScriptedDesktop desktop;
    Form1 form(desktop);
    form.show();
    QCoreApplication::processEvents();
    QVERIFY(form.close());
    QCOMPARE(desktop.unexpected, QString());
}

QTEST_MAIN(WindowSizeTest)
#include "tst_window_size.moc"
