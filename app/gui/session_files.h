// The files this run of the program has written, so that every write keeps
// the modder's own file, as it was before the run, as NAME.bak and never the
// run's own output in its place.
//
// The first replacement of a file in a run keeps what it replaces
// (Replaced::keepAsBackup); later ones discard it, since that is what this run
// wrote, and the .bak already holds the file from before. A file that did not
// exist before its first write is counted as written too: that write had
// nothing to keep (an older NAME.bak from an earlier run stays as it is), and
// a backup at the second write would put this run's first output over that
// older NAME.bak, so it gets none either.
//
// Files are told apart by canonical path: the same file reached through
// "..", a second spelling of the folder or a linked folder is one file.
#pragma once

#include <QSet>
#include <QString>
#include <initializer_list>

#include "formats/common/atomic_file.h"

namespace qmc::gui {

class SessionFiles {
public:
    // For one operation that writes all of paths together (an OBJ file and its
    // material library): a backup when one of them is there and has not been
    // written yet in this run.
    Replaced replacing(std::initializer_list<QString> paths) const;
    // After a write to path completed.
    void written(const QString& path);

private:
    QSet<QString> written_;
};

}  // namespace qmc::gui
