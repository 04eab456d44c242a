/*
 * Shows the platform's dialog for opening one existing file. The program's "description|pattern"
 * filter text is turned into Qt name filters. The folder of the last file chosen is kept in the
 * object and in the window settings, so the next dialog starts there, even in a later run.
 */
#include "file_open_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>

#include "window_settings.h"

namespace qmc::gui {

QStringList qtNameFilters(const QString& programFilter) {
    static const QRegularExpression separator(QStringLiteral("[|:]"));
    const QStringList parts = programFilter.split(separator);
    QStringList filters;
    // Parts are taken in pairs, and an odd part left at the end is ignored. Example:
    // "Meshes|*.ams;*.wms" becomes "Meshes (*.ams *.wms)", while "Wavefront .OBJ (*.obj)|*.obj"
    // stays as it is.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        QString pattern = parts[i + 1].trimmed();
        // The platform's list ends at the first empty part.
        if (description.isEmpty() || pattern.isEmpty()) break;
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        if (description.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')')))
            filters << description;
        else
            filters << description + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return filters;
}

FileOpenDialog::FileOpenDialog() {
    const QString stored = window_settings::readText(window_settings::kLastFolder);
    // A stored folder that no longer exists is ignored.
    if (!stored.isEmpty() && QFileInfo(stored).isDir()) lastFolder_ = stored;
}

QString FileOpenDialog::getOpenFileName(QWidget* owner, const QString& programFilter) {
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("fileOpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Game files come from Windows: ".WMS" is as much a game mesh as ".wms".
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const QStringList filters = qtNameFilters(programFilter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!lastFolder_.isEmpty()) dialog.setDirectory(lastFolder_);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QFileInfo chosen(dialog.selectedFiles().constFirst());
    // A choice that is not a file returns empty and leaves lastFolder_ as it was.
    if (!chosen.isFile()) return {};
    lastFolder_ = chosen.absolutePath();
    window_settings::writeText(window_settings::kLastFolder, lastFolder_);
    return chosen.absoluteFilePath();
}

}  // namespace qmc::gui
