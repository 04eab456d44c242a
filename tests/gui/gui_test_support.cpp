/*
 * Implements the scripted Desktop and the helpers that GUI tests use to drive real widgets. Each
 * ScriptedDesktop request takes the oldest answer from a queue that the test filled beforehand and
 * records what was asked. A request with no answer queued is appended to `unexpected` and gets a
 * cancel-like result, so a test can check that string to catch unscripted dialogs. The widget
 * helpers send QTest mouse and key events rather than setting values directly. The fixture helpers
 * copy examples into a QTemporaryDir and build an OBJ from one through the core exporter.
 */
#include "gui_test_support.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QSettings>
#include <QTabBar>
#include <QUrl>
#include <memory>
#include <new>

#include "mesh_text.h"
#include "model/feedback.h"
#include "operations/export_operations.h"

namespace qmc::gui::test {

// The filter is recorded even when no file is queued. An empty queue returns an empty string,
// which callers treat as a cancel, just as a queued empty answer would be.
QString ScriptedDesktop::chooseFile(QWidget*, const QString& filter) {
    filtersAsked << filter;
    if (files.isEmpty()) {
        unexpected += QStringLiteral("file dialog for ") + filter + QStringLiteral("; ");
        return {};
    }
    return files.takeFirst();
}

void ScriptedDesktop::showMessage(QWidget*, const QString& title, const QString& text, MessageIcon icon) {
    messages.push_back({title, text, icon});
    if (whileMessageShows) whileMessageShows(text);
    // This is a countdown that is checked only while it is above 0. Set to 2, the first message
    // brings it to 1 without throwing, and the second brings it to 0 and throws. Both messages are
    // recorded, and whileMessageShows has already run. It then stays 0, so there is never a second
    // throw.
    if (outOfMemoryAtMessage > 0 && --outOfMemoryAtMessage == 0) throw std::bad_alloc();
}

bool ScriptedDesktop::ask(QWidget*, const QString&, const QString& question) {
    questions << question;
    if (answers.empty()) {
        unexpected += QStringLiteral("question ") + question + QStringLiteral("; ");
        return false;
    }
    // Answers are used first in, first out, so the test queues them in the order the code asks.
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
}

Desktop::Unapplied ScriptedDesktop::askUnapplied(QWidget*, const QString&, const QString& question) {
    questions << question;
    if (unappliedAnswers.empty()) {
        unexpected += QStringLiteral("question ") + question + QStringLiteral("; ");
        // An unscripted question returns cancel, the answer that changes the least.
        return Unapplied::cancel;
    }
    const Unapplied answer = unappliedAnswers.front();
    unappliedAnswers.pop_front();
    return answer;
}

std::optional<QColor> ScriptedDesktop::chooseColour(QWidget*, const QColor& initial, const QString& title) {
    coloursOffered << initial;
    colourTitles << title;
    if (colours.empty()) {
        unexpected += QStringLiteral("colour dialog ") + title + QStringLiteral("; ");
        return std::nullopt;
    }
    const std::optional<QColor> chosen = colours.front();
    colours.pop_front();
    return chosen;
}

// The dialog is shown rather than exec'd, and the script runs right away on its live widgets.
// There is therefore no nested event loop that would wait for a user. Each dialog uses exactly one
// script, in queue order.
void ScriptedDesktop::runModal(QDialog& dialog) {
    dialogsRun << dialog.objectName();
    if (dialogScripts.empty()) {
        unexpected += QStringLiteral("dialog ") + dialog.objectName() + QStringLiteral("; ");
        return;
    }
    // The script is moved out before pop_front so the std::function is not copied.
    const auto script = std::move(dialogScripts.front());
    dialogScripts.pop_front();
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    script(dialog);
    // A script that left the dialog open is ended as its close box would end it.
    if (dialog.isVisible()) dialog.close();
}

QStringList ScriptedDesktop::messageTexts() const {
    QStringList texts;
    for (const ShownMessage& m : messages) texts << m.text;
    return texts;
}

void click(QAbstractButton* button) {
    // A check box reacts only on its indicator and text, which begin at its
    // left edge; its cell may be much wider.
    if (qobject_cast<QCheckBox*>(button)) {
        // For a 20-pixel-high check box the click lands at (10, 10), next to the indicator. The
        // default click would go to the widget's centre, which can fall outside the indicator and
        // text in a wide cell.
        const int middle = button->height() / 2;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(middle, middle));
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }
}

void clickTab(QTabWidget* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    // tabRect is in the bar's own coordinates, so the click is sent to the bar, not the
    // QTabWidget.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

void clickRow(QListWidget* list, int row) {
    QListWidgetItem* item = list->item(row);
    // Scrolling comes first because visualItemRect of a row that is scrolled out lies outside the
    // viewport, and the click would miss it.
    list->scrollToItem(item);
    // Item views take mouse input on their viewport, so the point is given in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void chooseRow(QComboBox* combo, int row) {
    combo->setFocus();
    // Home moves to row 0, then row Down presses follow. For row 2 that is Home, Down, Down. Each
    // step reaches the combo as key input, as a user's would.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int r = 0; r < row; ++r) QTest::keyClick(combo, Qt::Key_Down);
}

void type(QLineEdit* box, const QString& text) {
    box->setFocus();
    // Select-all plus Backspace clears the old text with key events. An empty text therefore
    // leaves the box empty, again as typed.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, c.toLatin1());
        else  // keys beyond ASCII arrive as text, as a keyboard layout sends them
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QStringList rowTexts(const QListWidget* list) {
    QStringList rows;
    for (int r = 0; r < list->count(); ++r) rows << list->item(r)->text();
    return rows;
}

QString shownText(const QAbstractButton* button) { return shownText(button->text()); }

QString shownText(QString text) {
    // "&&" is a "&" shown as it is.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == QLatin1Char('&')) text.remove(i, 1);
    return text;
}

bool dropFile(QWidget* window, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint centre = window->rect().center();
    // The enter event goes first and must be accepted before a drop is sent, matching a real drag.
    // The mime data lives on the stack across both events.
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Acceptance is reset explicitly so that isAccepted reports only what the window's handler
    // decided.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

QStringList boxLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\nb\n" splits to ["a","b",""], and the trailing empty item is dropped. An empty text gives
    // [""], which becomes an empty list.
    if (!lines.isEmpty() && lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

QStringList enabledControls(const QWidget* mainWindow) {
    static const char* const names[] = {"cmdBrowse",        "cmdConvertObj", "cmdConvertMS",       "cmdLoadObj",
                                        "cmdLoadBones",     "cmdEditBones",  "cmdImportRadiosity", "cmdSaveToAMS",
                                        "cmdEditBonesEdit", "cmdSaveEdit",   "frameMatProps",      "materialList"};
    QStringList enabled;
    for (const char* name : names) {
        const QWidget* w = find<QWidget>(mainWindow, QString::fromLatin1(name));
        // A widget that is missing, or not unique (find gives nullptr for both), appears as
        // "(missing name)" in the list, so the comparison fails and shows which one.
        if (!w)
            enabled << QStringLiteral("(missing ") + QString::fromLatin1(name) + QLatin1Char(')');
        else if (w->isEnabled())
            enabled << QString::fromLatin1(name);
    }
    return enabled;
}

void isolateSettings() {
    // The static folder is created on the first call, reused by later calls, and removed when the
    // program ends.
    static QTemporaryDir store;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
    QCoreApplication::setApplicationName(QStringLiteral("quorvex-mesh-convertor"));
}

// QMC_EXAMPLES_DIR is a string literal joined to "/" at compile time.
QString examplePath(const QString& name) { return QStringLiteral(QMC_EXAMPLES_DIR "/") + name; }

QString copyExample(const QTemporaryDir& dir, const QString& folder, const QString& name) {
    QDir(dir.path()).mkpath(folder);
    const QString copy = dir.filePath(folder + QLatin1Char('/') + name);
    // QFile::copy does not overwrite an existing file, so a copy left by an earlier call is
    // removed first. A failed copy returns an empty path.
    QFile::remove(copy);
    if (!QFile::copy(examplePath(name), copy)) return {};
    return copy;
}

QString makeObjFixture(const QTemporaryDir& dir, const QString& folder) {
    const QString source = copyExample(dir, folder, QStringLiteral("character.wms"));
    SilentFeedback quiet;
    // The exporter's messages go to a SilentFeedback. The returned path comes from the exporter,
    // not from this function.
    return QString::fromStdString(convertToOBJ(pathBytes(source), qmc::Scale("100"), quiet));
}

}  // namespace qmc::gui::test
