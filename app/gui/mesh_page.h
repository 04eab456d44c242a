// A tab of the main window ("Export Meshes", "Import Meshes", "Edit
// Meshes"): its controls, the MeshDocument it works on for the whole run and
// the rules for which of its controls are enabled. A new tab is one more
// page; the main window around it (PageHost) keeps what the tabs share: the
// running of work off the window's thread, where feedback goes, the material
// panel, the bone editor and the preview, the files written this run.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>

#include "formats/common/atomic_file.h"
#include "mesh_document.h"
#include "model/feedback.h"
#include "model/mesh_record.h"

class QAbstractButton;

namespace qmc::gui {

class Desktop;
class Form2;
class MeshPage;
class SessionFiles;

enum class Ran { completed, failed, cancelled };

// What a page asks of the window around it.
class PageHost {
public:
    virtual Desktop& desktop() = 0;
    // Where debug lines and messages go.
    virtual Feedback& feedback() = 0;
    // One line on top of the debug box, as the program words it.
    virtual void pText(const QString& line) = 0;
    // Runs operation off the window's thread with a Feedback that passes
    // everything on to `to`; a failure is reported to failures, a cancel in
    // the status bar. file: the one the operation works on, for a message
    // that has to name it.
    virtual Ran runLong(const QString& file, Feedback& to, Feedback& failures,
                        const std::function<void(Feedback&)>& operation) = 0;
    // The percentages of "Set Scaling".
    virtual const Form2& scales() const = 0;
    // The files this run wrote, for the backups and the questions before a
    // write.
    virtual SessionFiles& files() = 0;
    // A file was opened or chosen on page: offered again under "Recent Files".
    virtual void fileOpened(const QString& path, const MeshPage& page) = 0;
    // Another mesh took the place of document's: the material panel shows
    // the new one.
    virtual void meshReplaced(MeshDocument& document) = 0;
    virtual void editBones(MeshDocument& document) = 0;
    // What the page shows or holds changed: the window shows it again.
    virtual void pageChanged() = 0;
    // True when nothing would be lost (every text of lost empty), or the user
    // answered the question "lost action" with "Yes".
    virtual bool mayDrop(QStringList lost, const QString& action) = 0;
    // Values typed into the material panel and not applied are applied or
    // dropped as the user answers; false when they cancel.
    virtual bool settleUnapplied() = 0;

protected:
    ~PageHost() = default;
};

class MeshPage : public QWidget {
    Q_OBJECT

public:
    // name: the tab's one word, as "Recent Files" keeps it ("export").
    MeshPage(PageHost& host, const QString& name);

    const QString& name() const { return name_; }

    MeshDocument& document() { return doc_; }
    const MeshDocument& document() const { return doc_; }

    // Sets the page's controls from its document and what the user has done
    // so far; called whenever anything may have changed, never while work
    // runs.
    virtual void updateControls() = 0;
    // Opens path as choosing it on this page would (a drop, a recent file,
    // a name on the command line), asking first when that drops work.
    void open(const QString& path) {
        if (mayOpen(path)) load(path);
    }
    // True when opening path drops no work on the page, or the user agreed.
    virtual bool mayOpen(const QString&) { return true; }
    // Opens path without asking.
    virtual void load(const QString& path) = 0;
    // Whether path is a file this page opens.
    virtual bool opens(const QString& path) const = 0;
    // The material panel in the lower area, or the debug box.
    virtual bool showsMaterials() const { return true; }
    // The preview shows the positions multiplied by this.
    virtual float previewScale() const { return 1.0f; }
    // What is not saved yet, as the questions say it; empty when nothing.
    virtual QString changesText() const { return {}; }
    // The button that Ctrl+O presses on this tab, and the one Ctrl+S presses
    // (nullptr: none).
    virtual QAbstractButton* openButton() const = 0;
    virtual QAbstractButton* saveButton() const { return nullptr; }

protected:
    bool run(const QString& file, const std::function<void(Feedback&)>& operation);
    // A line in the debug box that the status bar shows too, while this is
    // the selected tab.
    void leaveNote(const QString& line);
    // Asks before the mesh read from path takes the place of one with changes
    // not saved: "<verb> it again" or "<verb> PATH", "and drop them?".
    bool mayDropFor(const QString& path, const QString& verb);
    // Writes targets, beside input, off the window's thread: write gets the
    // backup rule for them, and the files written count as this run's own.
    // True when it completed. Asking before a replace is the caller's.
    bool writeFiles(const QString& input, std::initializer_list<QString> targets,
                    const std::function<void(Feedback&, Replaced)>& write);
    // Asks before a write replaces a file this run wrote that has changed on
    // disk since (the modder's work); true when nothing changed or they agree.
    bool mayReplaceChanged(std::initializer_list<QString> targets);
    // Names target and when it last changed, and the backup a replace keeps.
    QString replaceQuestion(const QString& target) const;

    PageHost& host_;
    MeshDocument doc_;

private:
    QString name_;
};

// The file an export writes beside its input: the input's name with ext in
// place of its extension, as the core names it; empty for a name without one
// (which the core refuses).
QString besideInput(const QString& input, const char* ext);
// What the file dialogs offer: a dropped or named file is taken as it would
// be had it been chosen there.
bool looksLikeGameMesh(const QString& path);
// What "Import Meshes" loads: OBJ, or glTF with its bones and UV sets.
bool looksLikeObj(const QString& path);
// The file choosers' filters, from the format table: game meshes for
// "Export Meshes" and "Edit Meshes", the exchange formats (OBJ first) for
// the import, game meshes again as the source of a take-over.
QString gameMeshFilter();
QString objFilter();
QString sourceMeshFilter();

}  // namespace qmc::gui
