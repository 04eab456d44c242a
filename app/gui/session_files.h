// The files this run of the program has written, so that every write keeps
// the modder's own file as NAME.bak and never the run's own output in its
// place.
//
// A file is the modder's when this run did not write it, or when it changed
// on disk since this run wrote it (edited in the 3D editor, say): its stamp
// (device, file number, size, time of last change) is no longer the one the
// write left. Replacing a modder's file keeps it (Replaced::keepAsBackup);
// replacing this run's own output discards it, since the .bak already holds
// what came before. A file that did not exist before its first write is
// this run's too: that write had nothing to keep (an older NAME.bak from an
// earlier run stays as it is).
//
// Files are told apart by canonical path: the same file reached through
// "..", a second spelling of the folder or a linked folder is one file.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <initializer_list>

#include "formats/common/atomic_file.h"
#include "formats/common/input_file.h"

namespace qmc::gui {

class SessionFiles {
public:
    // For one operation that writes all of paths together (an OBJ file and its
    // material library): a backup when one of them is there and is not what
    // this run last wrote there.
    Replaced replacing(std::initializer_list<QString> paths) const;
    // Those of paths that this run wrote and that have changed on disk since:
    // the modder's work, which a replace must ask about.
    QStringList changedSinceWritten(std::initializer_list<QString> paths) const;
    // After a write to path completed.
    void written(const QString& path);

private:
    QHash<QString, FileStamp> written_;  // canonical path -> the stamp the write left
};

}  // namespace qmc::gui
