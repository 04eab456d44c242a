/*
 * Keeps, keyed by canonical path, the stamp each completed write left, and compares it with the
 * file's stamp now. The two queries only read that map, so written must follow every write:
 * without it, the next replace treats this run's own output as the modder's.
 */
#include "session_files.h"

#include <QFileInfo>

#include "mesh_text.h"

namespace qmc::gui {
namespace {

// A file that is not there has no canonical path, and nothing to keep.
QString keyOf(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

}  // namespace

Replaced SessionFiles::replacing(std::initializer_list<QString> paths) const {
    for (const QString& path : paths) {
        const QString key = keyOf(path);
        if (key.isEmpty()) continue;
        const auto it = written_.constFind(key);
        // One file of the group is enough for a backup of all. For example, an OBJ file this run
        // wrote and left unchanged, plus an MTL file it never wrote, gives keepAsBackup.
        if (it == written_.constEnd() || *it != stampOf(pathBytes(path))) return Replaced::keepAsBackup;
    }
    return Replaced::discard;
}

QStringList SessionFiles::changedSinceWritten(std::initializer_list<QString> paths) const {
    QStringList changed;
    for (const QString& path : paths) {
        const auto it = written_.constFind(keyOf(path));
        if (it != written_.constEnd() && *it != stampOf(pathBytes(path))) changed << path;
    }
    return changed;
}

void SessionFiles::written(const QString& path) {
    const QString key = keyOf(path);
    if (!key.isEmpty()) written_.insert(key, stampOf(pathBytes(path)));
}

}  // namespace qmc::gui
