// What the main window's pages share (mesh_page.h): the questions before a
// write replaces a file, and the names and filters of the files they open.
#include "mesh_page.h"

#include <QDateTime>
#include <QFileInfo>
#include <optional>

#include "desktop.h"
#include "formats/format_table.h"
#include "mesh_text.h"
#include "model/mesh_paths.h"
#include "program_title.h"
#include "session_files.h"

namespace qmc::gui {

namespace {

// The exchange formats are the format table's entries with the exchange role; looksLikeObj and
// objFilter both go through this test.
bool isExchange(const MeshFormat& format) { return format.role == FormatRole::exchange; }

QString chooserFilterOf(FormatFilter passes, std::string_view label = {}) {
    return QString::fromStdString(chooserFilter(passes, label));
}

// Only the file name is tested, not its folders, and it goes to the core as UTF-8 bytes through
// pathBytes.
bool offered(const QString& path, FormatFilter passes) {
    return chooserOffers(pathBytes(QFileInfo(path).fileName()), passes);
}

QString lastChange(const QString& path) {
    // The fixed-width 24-hour form keeps the questions and the changed-on-disk lines alike for
    // every file they name.
    return QFileInfo(path).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString changedSinceWrittenText(const QString& path) {
    return path + QStringLiteral(" was changed on disk since this program wrote it (last changed ") + lastChange(path) +
           QStringLiteral(").");
}

}  // namespace

QString besideInput(const QString& input, const char* ext) {
    // stripExtension gives nothing for a name without an extension, and then the result is an
    // empty string. Otherwise ext is added to the base exactly as given.
    const std::optional<std::string> base = stripExtension(pathBytes(input));
    return base ? QString::fromStdString(*base + ext) : QString();
}

bool looksLikeGameMesh(const QString& path) { return offered(path, isGameMesh); }

bool looksLikeObj(const QString& path) { return offered(path, isExchange); }

QString gameMeshFilter() { return chooserFilterOf(isGameMesh, "Quorvex Mesh files"); }

QString objFilter() { return chooserFilterOf(isExchange); }

QString sourceMeshFilter() { return chooserFilterOf(isGameMesh); }

MeshPage::MeshPage(PageHost& host, const QString& name) : host_(host), name_(name) {}

bool MeshPage::run(const QString& file, const std::function<void(Feedback&)>& operation) {
    // The page's one feedback takes both the progress and the failures, and a failed or cancelled
    // run both give false.
    return host_.runLong(file, host_.feedback(), host_.feedback(), operation) == Ran::completed;
}

bool MeshPage::mayDropFor(const QString& path, const QString& verb) {
    // When path is the document's own file, the question says "again" instead of naming it. For
    // example, verb "Load" gives "Load it again and drop them?". mayDrop answers true without
    // asking when changesText() is empty.
    const QString action = path == doc_.path ? verb + QStringLiteral(" it again and drop them?")
                                             : verb + QLatin1Char(' ') + path + QStringLiteral(" and drop them?");
    return host_.mayDrop({changesText()}, action);
}

bool MeshPage::writeFiles(const QString& input, std::initializer_list<QString> targets,
                          const std::function<void(Feedback&, Replaced)>& write) {
    SessionFiles& files = host_.files();
    // The backup rule is read before the write runs. If targets were recorded as written first,
    // replacing would already report "written in this session" and no backup would be kept.
    const Replaced replaced = files.replacing(targets);
    if (!run(input, [&](Feedback& fb) { write(fb, replaced); })) return false;
    // Only a completed run records its targets, so a failed or cancelled write leaves them out of
    // the session's files.
    for (const QString& target : targets) files.written(target);
    return true;
}

void MeshPage::leaveNote(const QString& line) {
    // The line goes to the debug box now and stays in the document, so the status bar can show it
    // again when the tab is selected later.
    host_.pText(line);
    doc_.note = line;
}

// Names the file and when it last changed, so that the modder sees whether
// it is the one they think of (or one changed since by another program).
QString MeshPage::replaceQuestion(const QString& target) const {
    const SessionFiles& files = host_.files();
    const bool changed = !files.changedSinceWritten({target}).isEmpty();
    // The backup sentence follows the same rule writeFiles hands to the write, so the question
    // says what the write will actually do.
    const QString backup = files.replacing({target}) == Replaced::keepAsBackup
                               ? QStringLiteral("The old file is kept as ") + target + QStringLiteral(".bak.")
                               : QStringLiteral("It was written in this session already: no new backup is made.");
    const QString what =
        changed ? changedSinceWrittenText(target)
                : target + QStringLiteral(" exists already (last changed ") + lastChange(target) + QStringLiteral(").");
    // The parts are joined with "\r\n", the same line break mayReplaceChanged uses between its
    // lines.
    return what + QStringLiteral("\r\nReplace it? ") + backup;
}

bool MeshPage::mayReplaceChanged(std::initializer_list<QString> targets) {
    const QStringList changed = host_.files().changedSinceWritten(targets);
    // Nothing changed on disk, so the write goes ahead without a question.
    if (changed.isEmpty()) return true;
    QStringList lines;
    for (const QString& path : changed) lines << changedSinceWrittenText(path);
    // A single file names its own .bak. Several files get one general sentence rather than a list
    // of names.
    lines << (changed.size() == 1
                  ? QStringLiteral("Replace it? The changed file is kept as ") + changed.first() +
                        QStringLiteral(".bak.")
                  : QStringLiteral("Replace them? The changed files are kept as NAME.bak beside them."));
    return host_.desktop().ask(this, programTitle(), lines.join(QStringLiteral("\r\n")));
}

}  // namespace qmc::gui
