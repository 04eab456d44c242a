// What the GUI tests share: a Desktop that answers from a script (so that no
// dialog or message box waits for a user), the main window over it, lookup
// of widgets by objectName, clicks and typing on the real widgets, and
// fixtures in temporary folders.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>

#include "desktop.h"
#include "form1.h"

namespace qmc::gui::test {

struct ShownMessage {
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::information;
};

class ScriptedDesktop final : public Desktop {
public:
    // Answers for the file dialog, in order; empty text is a cancel.
    QStringList files;
    // What each modal dialog does while it is shown, in order. A script that
    // leaves the dialog open ends with its close box.
    std::deque<std::function<void(QDialog&)>> dialogScripts;
    // Answers to yes/no questions, in order.
    std::deque<bool> answers;
    // Answers to the question about edits not applied, in order; its text
    // goes into questions.
    std::deque<Unapplied> unappliedAnswers;
    // Answers of the colour dialog, in order; nullopt is a cancel.
    std::deque<std::optional<QColor>> colours;
    // When above 0: memory runs out (std::bad_alloc, in the middle of the
    // operation that sent it) while that message from now is shown, 1 being
    // the next one. The message is recorded first.
    int outOfMemoryAtMessage = 0;
    // Called with each message's text while it is shown: what a user does
    // before pressing OK (an operation that sent it waits meanwhile).
    std::function<void(const QString&)> whileMessageShows;

    QStringList filtersAsked;
    QList<ShownMessage> messages;
    QStringList questions;
    // The colour each colour dialog opened on, and its title.
    QList<QColor> coloursOffered;
    QStringList colourTitles;
    QStringList dialogsRun;
    // Requests nobody scripted; a test expects it empty.
    QString unexpected;

    QString chooseFile(QWidget* owner, const QString& filter) override;
    void showMessage(QWidget* owner, const QString& title, const QString& text, MessageIcon icon) override;
    bool ask(QWidget* owner, const QString& title, const QString& question) override;
    Unapplied askUnapplied(QWidget* owner, const QString& title, const QString& question) override;
    std::optional<QColor> chooseColour(QWidget* owner, const QColor& initial, const QString& title) override;
    void runModal(QDialog& dialog) override;

    QStringList messageTexts() const;
};

// The one widget with this objectName and type inside root's window (the
// dialogs a window owns are windows of their own); nullptr when there is
// none or more than one.
template <class T>
T* find(const QWidget* root, const QString& name) {
    T* match = nullptr;
    for (T* w : root->findChildren<T*>(name)) {
        if (w->window() != root->window()) continue;
        if (match) return nullptr;
        match = w;
    }
    return match;
}

// Declares `var` as the widget and fails the test when it is missing.
#define QMC_FIND(Type, var, root, name)                                     \
    Type* var = ::qmc::gui::test::find<Type>((root), QStringLiteral(name)); \
    QVERIFY2(var, "no unique widget named " name)

void click(QAbstractButton* button);
void clickTab(QTabWidget* tabs, int index);
void clickRow(QListWidget* list, int row);
// The row through the keyboard, as a user picks it in a drop-down list.
void chooseRow(QComboBox* combo, int row);
// Replaces the box's text as a user types it.
void type(QLineEdit* box, const QString& text);

QStringList rowTexts(const QListWidget* list);

// The main window's tabs, in order.
constexpr int kExportTab = 0;
constexpr int kImportTab = 1;
constexpr int kEditTab = 2;

// A main window over a scripted desktop, shown, and a temp folder for one
// test's files.
struct MainWindow {
    QTemporaryDir dir;
    ScriptedDesktop desktop;
    Form1 form{desktop};

    MainWindow() { form.show(); }

    // The window's one widget of that name and type (nullptr: none).
    template <class T = QPushButton>
    T* get(const char* name) {
        return find<T>(&form, QString::fromLatin1(name));
    }
    void tab(int index) { clickTab(get<QTabWidget>("SSTab1"), index); }
    void press(const char* button) { click(get(button)); }
    // A button that asks for a file, answered with file.
    void choose(const char* button, const QString& file) {
        desktop.files << file;
        press(button);
    }
    // The debug box's text, newest line first.
    QString debugBox() { return get<QPlainTextEdit>("Text1")->toPlainText(); }
};

// A button's caption as the user reads it: without the "&" of its mnemonic.
QString shownText(const QAbstractButton* button);
// The same for a tab's or a menu's caption.
QString shownText(QString caption);

// Drags one file over the window and drops it; returns whether the window
// took the drag.
bool dropFile(QWidget* window, const QString& path);

// The lines of a plain text box, newest (top) first, without the empty text
// after the last line break.
QStringList boxLines(const QString& text);

// Which of the main window's buttons and material controls are enabled, in a
// fixed order, so that a failure shows the whole state at once.
QStringList enabledControls(const QWidget* mainWindow);

// A folder for the settings store for the life of the test program, so that
// tests never read or write the user's settings.
void isolateSettings();

QString examplePath(const QString& name);
// Copies an example into folder (created) of dir; returns the copy's path.
QString copyExample(const QTemporaryDir& dir, const QString& folder, const QString& name);
// An OBJ file with its MTL library, made by the core's exporter from the
// sample character in folder of dir; returns the OBJ path.
QString makeObjFixture(const QTemporaryDir& dir, const QString& folder);

}  // namespace qmc::gui::test
