// The file-open dialog: a new QFileDialog for every call, taking the
// program's filter texts ("Wavefront .OBJ (*.obj)|*.obj"). Only an existing
// file can be chosen; cancelling gives empty text. The dialog starts in the
// folder of the file chosen last, in this run or an earlier one (the
// program never changes its current directory, so it remembers the folder
// itself, in the settings store).
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qmc::gui {

// The program's filter text as Qt name filters. Every "|" and every ":"
// separates two parts; parts pair up as description and pattern, up to the
// first empty part. "Quorvex Mesh files (*.?ms)|*.?ms" gives
// "Quorvex Mesh files (*.?ms)"; a description that does not end in its
// pattern gets it appended in brackets; ";" between patterns becomes a blank.
QStringList qtNameFilters(const QString& programFilter);

class FileOpenDialog {
public:
    // Starts where the last run's dialog chose a file, if that folder is still there.
    FileOpenDialog();
    QString getOpenFileName(QWidget* owner, const QString& programFilter);
    const QString& lastFolder() const { return lastFolder_; }

private:
    QString lastFolder_;
};

}  // namespace qmc::gui
